#include "mapping/label_pictures.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cstring>

#include "mapping/paint_util.h"

namespace {

// Enough for every label of a graph in both its colours; more are let go
// all at once.
constexpr int most_pictures = 256;
// Grounds other than white kept for each picture: the few places a label
// stands over the same frame or line poll after poll.
constexpr std::size_t most_grounds = 4;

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

// The pixels of `img` in `r` are those of `kept` (of r's size).
bool same_pixels(const QImage& img, const QRect& r, const QImage& kept) {
  const auto bytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
  for (int y = 0; y < r.height(); ++y)
    if (std::memcmp(img.constScanLine(r.top() + y) + r.left() * qsizetype(sizeof(QRgb)), kept.constScanLine(y), bytes) != 0)
      return false;
  return true;
}

bool all_white(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if (row[x] != 0xFFFFFFFFu) return false;
  }
  return true;
}

// The pixels of `from` in `part` onto `target` at `at`: what drawing an
// opaque picture there draws, without a painter's set-up for a few rows.
void copy_rows(QImage& target, QPoint at, const QImage& from, const QRect& part) {
  uchar* const bits = target.bits();
  const qsizetype row = target.bytesPerLine();
  const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
  for (int y = 0; y < part.height(); ++y)
    std::memcpy(bits + (at.y() + y) * row + at.x() * qsizetype(sizeof(QRgb)),
                from.constScanLine(part.top() + y) + part.left() * qsizetype(sizeof(QRgb)), bytes);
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

void label_pictures_t::write(QPainter& q, int x, int y, const texts_t& t, int gap) {
  q.setPen(QColor::fromRgba(t.colour));
  mapping_paint::text_at(q, x, y, t.s);
  if (t.after.isEmpty()) return;
  q.setPen(QColor::fromRgba(t.after_colour));
  mapping_paint::text_at(q, x + gap, y, t.after);
}

label_pictures_t::picture_t label_pictures_t::make(QPainter& p, const texts_t& t) {
  // A line's height of room on every side for whatever the letters reach.
  const QFontMetrics fm = p.fontMetrics();
  const int room = std::max(fm.height(), 4);
  const int gap = t.after.isEmpty() ? 0 : width(p, t.s);
  const QSize size(gap + fm.horizontalAdvance(t.after.isEmpty() ? t.s : t.after) + 2 * room, fm.height() + 2 * room);
  picture_t pic;
  pic.at = QPoint(room, room);
  // On white and on black: a pixel the text touches shows on one of them
  // at least, whatever its colour (a step of coverage moves each channel
  // half a step at least on one ground or the other).
  QImage grounds[2] = {QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
  const QRgb colours[2] = {0xFFFFFFFFu, 0xFF000000u};
  QRect ink;
  for (int i = 0; i < 2; ++i) {
    grounds[i].fill(colours[i]);
    QPainter q(&grounds[i]);
    q.setRenderHints(p.renderHints());
    q.setFont(p.font());
    write(q, pic.at.x(), pic.at.y(), t, gap);
    q.end();
    ink |= differing(grounds[i], colours[i]);
  }
  pic.image = grounds[0];
  if (ink.isEmpty()) return pic;
  // Letters reaching the room's edge (and maybe past it) are drawn each time.
  pic.ink = pic.image.rect().adjusted(1, 1, -1, -1).contains(ink) ? ink : QRect();
  if (pic.ink.isEmpty()) pic.image = QImage();
  return pic;
}

label_pictures_t::picture_t& label_pictures_t::picture(QPainter& p, const texts_t& t) {
  hold_to(p);
  auto it = pictures_.find(t);
  if (it == pictures_.end()) {
    if (pictures_.size() >= most_pictures) pictures_.clear();
    it = pictures_.insert(t, make(p, t));
  }
  return *it;
}

QRect label_pictures_t::reach(QPainter& p, int x, int y, const QString& s, const QColor& colour) {
  const picture_t& pic = picture(p, texts_t{s, QString(), colour.rgba(), colour.rgba()});
  if (!pic.ink.isEmpty()) return pic.ink.translated(QPoint(x, y) - pic.at);
  if (!pic.image.isNull()) return {};
  const int room = 4 * std::max(p.fontMetrics().height(), 4);
  return QRect(x - room, y - room, width(p, s) + 2 * room, 2 * room + p.fontMetrics().height());
}

void label_pictures_t::draw(QPainter& p, int x, int y, const QString& s, const QColor& colour) {
  draw(p, x, y, s, colour, QString(), colour);
}

void label_pictures_t::draw(QPainter& p, int x, int y, const QString& s, const QColor& colour, const QString& after,
                            const QColor& after_colour) {
  hold_to(p);
  const texts_t t{s, after, colour.rgba(), after_colour.rgba()};
  QPaintDevice* device = p.device();
  // Only a plain copy onto a plain picture is the drawing's twin.
  auto* target = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (target && target->format() == QImage::Format_RGB32 && target->devicePixelRatio() == 1.0 && !p.hasClipping() &&
      p.transform().type() == QTransform::TxNone && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      p.opacity() == 1.0 && p.backgroundMode() == Qt::TransparentMode) {
    picture_t& pic = picture(p, t);
    p.setPen(after.isEmpty() ? colour : after_colour);
    // No ink and a picture: the text leaves every pixel as it was.
    if (!pic.image.isNull() && pic.ink.isEmpty()) return;
    if (!pic.ink.isEmpty()) {
      // Past the picture's edges the text leaves nothing: only the part on
      // the picture counts, and is copied.
      const QPoint shift = QPoint(x, y) - pic.at;
      const QRect onto = pic.ink.translated(shift) & target->rect();
      if (onto.isEmpty()) return;
      if (all_white(*target, onto)) {
        copy_rows(*target, onto.topLeft(), pic.image, onto.translated(-shift));
        ++copied_;
        return;
      }
      // Over a ground met before (a frame's edge, a line), what the text
      // left there then.
      const QRect part = onto.translated(-shift);
      for (const ground_t& g : pic.grounds) {
        if (g.part == part && same_pixels(*target, onto, g.under)) {
          copy_rows(*target, onto.topLeft(), g.over, g.over.rect());
          ++copied_;
          return;
        }
      }
      if (pic.grounds.size() < most_grounds) {
        ground_t g{part, target->copy(onto), {}};
        write(p, x, y, t, after.isEmpty() ? 0 : width(p, s));
        g.over = target->copy(onto);
        pic.grounds.push_back(std::move(g));
        return;
      }
    }
  }
  write(p, x, y, t, after.isEmpty() ? 0 : width(p, s));
}
