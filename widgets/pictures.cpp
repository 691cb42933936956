#include "widgets/pictures.h"

#include "widgets/ab_common.h"

#include "widgets/lanczos.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <jpeglib.h>

namespace widgets {
namespace {

constexpr std::array<const char*, page_picture_count> page_files{
    "page_readings.jpg",   "page_parameters.jpg", "page_mapping.jpg", "page_advanced_map.jpg",
    "page_diagnostic.jpg", "page_adaptation.jpg", "page_advanced.jpg",
};

// The most threads one batch of scalings made ahead uses.
constexpr std::size_t max_scaling_threads = 3;

// The thread of the last scalings made ahead; a new batch waits for it, and
// the program's end too.
std::future<void>& ahead_batch() {
  static std::future<void> batch;
  return batch;
}

QImage decode_jpeg(const QString& path) {
  QImageReader reader(path, "jpeg");
  return reader.read();
}

}  // namespace

int decode_eighths(QSize whole, QSize at_least) {
  if (at_least.isEmpty()) return 8;
  for (int n = 1; n < 8; ++n) {
    // The library's scaled size: rounded up.
    const QSize scaled((whole.width() * n + 7) / 8, (whole.height() * n + 7) / 8);
    if (scaled.width() >= at_least.width() && scaled.height() >= at_least.height()) return n;
  }
  return 8;
}

namespace {

// One decoding with the JPEG library. libjpeg reports a fatal error by
// calling error_exit, which must not return: it jumps back into the step
// that was running, which gives up. The steps hold nothing that a jump
// could skip the destruction of.
struct jpeg_decoder_t {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf back{};

  ~jpeg_decoder_t() { jpeg_destroy_decompress(&info); }

  [[noreturn]] static void jump_back(j_common_ptr common) {
    std::longjmp(static_cast<jpeg_decoder_t*>(common->client_data)->back, 1);
  }

  // A colour or grey picture is set to come out as BGRA bytes, which on a
  // little-endian machine are ARGB32 with every pixel opaque, so
  // premultiplied as well; false for anything else.
  // At least `at_least` (empty: whole): the least of the library's scales
  // n/8 that gives that many pixels each way, the whole picture at most.
  bool start(const uchar* data, std::size_t size, QSize at_least) {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = jump_back;
    errors.output_message = [](j_common_ptr) {};
    if (setjmp(back)) return false;
    jpeg_create_decompress(&info);
    info.client_data = this;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB &&
        info.jpeg_color_space != JCS_GRAYSCALE)
      return false;
    info.scale_num = static_cast<unsigned>(
        decode_eighths({static_cast<int>(info.image_width), static_cast<int>(info.image_height)}, at_least));
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    return info.output_components == 4;
  }

  bool read(uchar* bits, qsizetype stride) {
    if (setjmp(back)) return false;
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = bits + static_cast<qsizetype>(info.output_scanline) * stride;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
  }
};

// A JPEG in memory decoded with the JPEG reader's settings (the library's
// defaults) and its resolution; null when it is not a colour or grey
// picture or does not decode, which the reader is then left to.
QImage decode_opaque_jpeg(const uchar* data, std::size_t size, QSize at_least) {
  if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return {};
  jpeg_decoder_t d;
  if (!d.start(data, size, at_least)) return {};
  QImage img(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height),
             QImage::Format_ARGB32_Premultiplied);
  if (img.isNull() || !d.read(img.bits(), img.bytesPerLine())) return {};
  if (d.info.density_unit == 1) {
    img.setDotsPerMeterX(int(100. * d.info.X_density / 2.54));
    img.setDotsPerMeterY(int(100. * d.info.Y_density / 2.54));
  } else if (d.info.density_unit == 2) {
    img.setDotsPerMeterX(int(100. * d.info.X_density));
    img.setDotsPerMeterY(int(100. * d.info.Y_density));
  }
  return img;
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

QImage decode_page_picture(page_picture_t page, QSize at_least) {
  const QResource res(page_picture_path(page));
  if (res.isValid() && res.compressionAlgorithm() == QResource::NoCompression) {
    QImage img = decode_opaque_jpeg(res.data(), static_cast<std::size_t>(res.size()), at_least);
    if (!img.isNull()) return img;
  }
  QImageReader reader(page_picture_path(page), "jpeg");
  if (!at_least.isEmpty()) {
    const int n = decode_eighths(page_picture_size, at_least);
    reader.setScaledSize(QSize((page_picture_size.width() * n + 7) / 8, (page_picture_size.height() * n + 7) / 8));
  }
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage page_picture_at(page_picture_t page, QSize at_least) {
  // Each page's picture is shown twice (bar and welcome page), mostly at
  // sizes one scale serves: decoded once per scale, from any thread. A scale
  // that no control holds any more (the window changed size) is let go: the
  // copies handed out are only ever made here, under the lock, so one held
  // by nobody else stays so. The decoding itself runs outside the lock, so
  // that threads scaling other pictures decode theirs meanwhile; one asking
  // for a scale being decoded waits for that decoding.
  struct kept_t {
    QImage img;
    bool decoding = false;
  };
  static std::mutex mu;
  static std::condition_variable decoded;
  static std::map<std::pair<int, int>, std::shared_ptr<kept_t>> kept;
  const std::pair key(static_cast<int>(page), decode_eighths(page_picture_size, at_least));
  std::unique_lock lock(mu);
  std::erase_if(kept, [&key](const auto& k) {
    return k.first != key && !k.second->decoding && k.second->img.isDetached();
  });
  std::shared_ptr<kept_t>& slot = kept[key];
  if (!slot) slot = std::make_shared<kept_t>();
  // Held here too: another key's caller may let it go while this one waits.
  const std::shared_ptr<kept_t> entry = slot;
  decoded.wait(lock, [&entry] { return !entry->decoding; });
  if (entry->img.isNull()) {
    entry->decoding = true;
    lock.unlock();
    QImage img;
    try {
      img = decode_page_picture(page, at_least);
    } catch (...) {
      lock.lock();
      entry->decoding = false;
      decoded.notify_all();
      throw;
    }
    lock.lock();
    entry->img = std::move(img);
    entry->decoding = false;
    decoded.notify_all();
  }
  return entry->img;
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

void picture_control_t::scale_ahead(const std::vector<picture_control_t*>& controls) {
  struct job_t {
    lanczos_scaler_t* scaler;
    QImage* picture;
    std::optional<page_picture_t> page;
    QSize target;
    std::promise<QImage> done;
  };
  std::vector<job_t> jobs;
  for (picture_control_t* c : controls) {
    c->settle();
    const QSize target = c->target_size();
    if (!c->has_picture() || target.isEmpty() || c->scaled_.size() == target) continue;
    jobs.push_back({&c->scaler_, &c->picture_, c->page_, target, {}});
    c->coming_ = jobs.back().done.get_future();
  }
  if (jobs.empty()) return;
  // A few threads, each taking every n-th job in the order the controls were
  // given (the order they are painted in), so that the first to be painted
  // are ready first; one processor is left to the window thread. A control
  // waits for its own job before it is gone, and no later job touches it;
  // until then the job alone uses its picture and scaler.
  const std::size_t threads =
      std::min({jobs.size(), static_cast<std::size_t>(std::max(1, QThread::idealThreadCount() - 1)),
                max_scaling_threads});
  std::future<void>& batch = ahead_batch();
  if (batch.valid()) batch.wait();
  batch = std::async(std::launch::async, [jobs = std::move(jobs), threads]() mutable {
    const auto run_every = [&jobs, threads](std::size_t first) {
      for (std::size_t i = first; i < jobs.size(); i += threads) {
        job_t& j = jobs[i];
        try {
          fit_source(*j.picture, *j.scaler, j.page, j.target);
          j.done.set_value(j.scaler->scaled(j.target));
        } catch (...) {
          j.done.set_exception(std::current_exception());  // met where the paint would have met it
        }
      }
    };
    std::vector<std::future<void>> others;
    for (std::size_t t = 1; t < threads; ++t) others.push_back(std::async(std::launch::async, run_every, t));
    run_every(0);
    for (std::future<void>& o : others) o.wait();
  });
}

void picture_control_t::fit_source(QImage& picture, lanczos_scaler_t& scaler, std::optional<page_picture_t> page,
                                   QSize target) {
  if (!page) return;
  const QImage wanted = page_picture_at(*page, target);
  if (wanted.cacheKey() == picture.cacheKey()) return;
  picture = wanted;
  scaler.set_source(wanted);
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

bool picture_control_t::holds_passes() const {
  settle();
  return scaler_.holds_passes();
}

const QImage& picture_control_t::picture() const {
  settle();
  return picture_;
}

void picture_control_t::set_page_picture(page_picture_t page) {
  settle();
  page_ = page;
  picture_ = QImage();
  scaler_.set_source(QImage());
  scaled_ = QImage();
  update();
}

void picture_control_t::set_picture(const QImage& picture) {
  settle();
  page_.reset();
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
  if (!has_picture() || target.isEmpty()) return {};
  if (scaled_.size() != target) {
    fit_source(picture_, scaler_, page_, target);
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

void picture_control_t::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The first passes serve the next size while the control is on screen
  // (several times the picture's own memory, in floats); a hidden one is
  // shown again mostly at the size its copy has. A scaling still running
  // on the other thread keeps its scaler.
  if (coming_.valid() && coming_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  settle();
  scaler_.release_passes();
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
