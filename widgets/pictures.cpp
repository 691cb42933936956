#include "widgets/pictures.h"

#include "widgets/ab_common.h"

#include "widgets/lanczos.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <mutex>

namespace widgets {
namespace {

constexpr std::array<const char*, page_picture_count> page_files{
    "page_readings.jpg",   "page_parameters.jpg", "page_mapping.jpg", "page_advanced_map.jpg",
    "page_diagnostic.jpg", "page_adaptation.jpg", "page_advanced.jpg",
};

// Scalings made ahead take turns: the window thread keeps a processor to
// itself meanwhile.
std::mutex& scaling_turn() {
  static std::mutex turn;
  return turn;
}

QImage decode_jpeg(const QString& path) {
  QImageReader reader(path, "jpeg");
  return reader.read();
}

}  // namespace

QString page_picture_path(page_picture_t page) {
  return QStringLiteral(":/pictures/") + QLatin1String(page_files[static_cast<std::size_t>(page)]);
}

QString busy_frame_path(int frame) {
  return QStringLiteral(":/pictures/busy_%1.jpg").arg(frame + 1);
}

QImage page_picture(page_picture_t page) {
  // Each picture is shown twice (bar and welcome page): decode it once.
  static std::array<QImage, page_picture_count> cache;
  QImage& img = cache[static_cast<std::size_t>(page)];
  if (img.isNull()) img = decode_jpeg(page_picture_path(page));
  return img;
}

QImage busy_frame(int frame) {
  if (frame < 0 || frame >= busy_frame_count) return {};
  return decode_jpeg(busy_frame_path(frame));
}

picture_control_t::picture_control_t(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  exact_timer_.setSingleShot(true);
  exact_timer_.setInterval(exact_delay_ms);
  connect(&exact_timer_, &QTimer::timeout, this, [this] {
    if (!holds_exact_picture()) update();
  });
}

picture_control_t::~picture_control_t() { settle(); }

void picture_control_t::scale_ahead() {
  settle();
  const QSize target = target_size();
  if (picture_.isNull() || target.isEmpty() || scaled_.size() == target) return;
  coming_ = std::async(std::launch::async, [scaler = &scaler_, target] {
    const std::lock_guard turn(scaling_turn());
    return scaler->scaled(target);
  });
}

void picture_control_t::settle() const {
  if (!coming_.valid()) return;
  QImage done = coming_.get();
  if (done.size() != target_size()) return;
  done.setDevicePixelRatio(devicePixelRatioF());
  scaled_ = std::move(done);
}

const QImage& picture_control_t::kept_picture() const {
  settle();
  return scaled_;
}

std::uint64_t picture_control_t::scalings() const {
  settle();
  return scaler_.scalings();
}

void picture_control_t::set_picture(const QImage& picture) {
  settle();
  picture_ = picture;
  scaler_.set_source(picture);
  scaled_ = QImage();
  update();
}

QSize picture_control_t::target_size() const {
  return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

bool picture_control_t::holds_exact_picture() const {
  settle();
  return !scaled_.isNull() && scaled_.size() == target_size();
}

QImage picture_control_t::scaled_picture() const {
  settle();
  const qreal ratio = devicePixelRatioF();
  const QSize target = target_size();
  if (picture_.isNull() || target.isEmpty()) return {};
  if (scaled_.size() != target) {
    scaled_ = scaler_.scaled(target);
    scaled_.setDevicePixelRatio(ratio);
  }
  return scaled_;
}

void picture_control_t::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a control on screen with a scaled copy can stand in with it; one
  // being shown (its pending resize comes before it is visible) is scaled
  // exactly at once.
  if (!scaled_.isNull() && isVisible()) exact_timer_.start();
}

void picture_control_t::paintEvent(QPaintEvent*) {
  settle();
  QPainter p(this);
  if (exact_timer_.isActive() && !scaled_.isNull() && !holds_exact_picture()) {
    // Mid-resize: the Lanczos filter costs milliseconds per size, so the
    // last exact copy is stretched until the size holds (plainly: the sharp
    // copy follows in a moment, and smooth stretching is what Qt spreads
    // over its thread pool).
    ab_blit(p, QRectF(rect()), scaled_);
    return;
  }
  const QImage img = scaled_picture();
  if (img.isNull()) {
    p.fillRect(rect(), palette().window());
    return;
  }
  ab_blit(p, QRectF(QPointF(0, 0), QSizeF(img.size()) / img.devicePixelRatio()), img);
}

void picture_control_t::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void picture_control_t::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  if (click) emit clicked();
}

}  // namespace widgets
