#include "mapping/label_pictures.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>

#include "mapping/paint_util.h"

namespace {

// Enough for every label of a graph in both its colours; more are let go
// all at once.
constexpr int most_pictures = 256;

// Where `img` differs from `ground`; empty when nowhere.
QRect differing(const QImage& img, QRgb ground) {
  int left = img.width(), right = -1, top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (row[x] == ground) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool all_white(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if (row[x] != 0xFFFFFFFFu) return false;
  }
  return true;
}

}  // namespace

void label_pictures_t::clear() {
  font_.clear();
  hints_ = -1;
  widths_.clear();
  pictures_.clear();
}

void label_pictures_t::hold_to(QPainter& p) {
  const QString& font = mapping_paint::font_key(p.font());
  const int hints = static_cast<int>(p.renderHints());
  if (hints == hints_ && font == font_) return;
  clear();
  font_ = font;
  hints_ = hints;
}

int label_pictures_t::width(QPainter& p, const QString& s) {
  hold_to(p);
  auto it = widths_.constFind(s);
  if (it == widths_.constEnd()) it = widths_.insert(s, p.fontMetrics().horizontalAdvance(s));
  return *it;
}

label_pictures_t::picture_t label_pictures_t::make(QPainter& p, const QString& s, const QColor& colour) const {
  // A line's height of room on every side for whatever the letters reach.
  const QFontMetrics fm = p.fontMetrics();
  const int room = std::max(fm.height(), 4);
  const QSize size(fm.horizontalAdvance(s) + 2 * room, fm.height() + 2 * room);
  picture_t pic;
  pic.at = QPoint(room, room);
  // On white and on black: a pixel the text touches shows on one of them
  // at least, whatever its colour.
  QImage grounds[2] = {QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
  const QRgb colours[2] = {0xFFFFFFFFu, 0xFF000000u};
  QRect ink;
  for (int i = 0; i < 2; ++i) {
    grounds[i].fill(colours[i]);
    QPainter q(&grounds[i]);
    q.setRenderHints(p.renderHints());
    q.setFont(p.font());
    q.setPen(colour);
    mapping_paint::text_at(q, pic.at.x(), pic.at.y(), s);
    q.end();
    ink |= differing(grounds[i], colours[i]);
  }
  pic.image = grounds[0];
  if (ink.isEmpty()) return pic;
  ink.adjust(-1, -1, 1, 1);
  // Letters reaching out of the room are drawn each time.
  pic.ink = pic.image.rect().contains(ink) ? ink : QRect();
  if (pic.ink.isEmpty()) pic.image = QImage();
  return pic;
}

const label_pictures_t::picture_t& label_pictures_t::picture(QPainter& p, const QString& s, const QColor& colour) {
  hold_to(p);
  const QString key = QString::number(colour.rgba(), 16) + QLatin1Char(' ') + s;
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    if (pictures_.size() >= most_pictures) pictures_.clear();
    it = pictures_.insert(key, make(p, s, colour));
  }
  return *it;
}

QRect label_pictures_t::reach(QPainter& p, int x, int y, const QString& s, const QColor& colour) {
  const picture_t& pic = picture(p, s, colour);
  if (!pic.ink.isEmpty()) return pic.ink.translated(QPoint(x, y) - pic.at);
  if (!pic.image.isNull()) return {};
  const int room = 4 * std::max(p.fontMetrics().height(), 4);
  return QRect(x - room, y - room, width(p, s) + 2 * room, 2 * room + p.fontMetrics().height());
}

void label_pictures_t::draw(QPainter& p, int x, int y, const QString& s, const QColor& colour) {
  p.setPen(colour);
  hold_to(p);
  QPaintDevice* device = p.device();
  // Only a plain copy onto a plain picture is the drawing's twin.
  auto* target = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (target && target->format() == QImage::Format_RGB32 && target->devicePixelRatio() == 1.0 && !p.hasClipping() &&
      p.transform().type() == QTransform::TxNone && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      p.opacity() == 1.0 && p.backgroundMode() == Qt::TransparentMode) {
    const picture_t& pic = picture(p, s, colour);
    // No ink and a picture: the text leaves every pixel as it was.
    if (!pic.image.isNull() && pic.ink.isEmpty()) return;
    if (!pic.ink.isEmpty()) {
      const QRect onto = pic.ink.translated(QPoint(x, y) - pic.at);
      if (target->rect().contains(onto) && all_white(*target, onto)) {
        p.drawImage(onto.topLeft(), pic.image, pic.ink);
        ++copied_;
        return;
      }
    }
  }
  mapping_paint::text_at(p, x, y, s);
}
