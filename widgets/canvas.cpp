/*
 * Turns drawing calls given in whole pixels into QPainter calls, using a pen, brush and font that
 * outlast any one painter. The painter is only borrowed between begin and end; outside that,
 * shapes draw nothing, while text measuring and the pen position go on working. Text first tries a
 * kept picture of its box and falls back to laying the glyphs out. One-pixel lines are walked
 * pixel by pixel so that the dash pattern is counted exactly, while wider ones go to Qt's own
 * stroking.
 */
#include "widgets/canvas.h"

#include "widgets/line_walk.h"
#include "widgets/text_fit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Dash patterns of one-pixel pens, in pixels on and off.
constexpr int dot_on = 3, dot_off = 3;
constexpr int dash_on = 18, dash_off = 6;

}  // namespace

TCanvas::TCanvas() = default;

void TCanvas::begin(QPainter* p) {
  painter_ = p;
  if (p) p->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::end() { painter_ = nullptr; }

void TCanvas::setPenWidth(int w) {
  if (w >= 0) pen_width_ = w;
}

void TCanvas::setFontPixelSize(int px) { font_.setPixelSize(std::max(1, px)); }

// Pixels are points times 96 / 72, and the added 36, half the divisor, rounds to the nearest: 8
// points give (768 + 36) / 72 = 11, 10 points give 996 / 72 = 13.
void TCanvas::setFontSize(int points) { setFontPixelSize((points * 96 + 36) / 72); }

int TCanvas::textWidth(const QString& text) const {
  // The font setters don't touch the kept widths, so a changed font is noticed here, by
  // comparison, before the lookup. The size limit empties the whole table, which keeps
  // ever-changing texts from growing it without end.
  if (!(widths_font_ == font_) || widths_.size() >= 1024) {
    widths_.clear();
    widths_font_ = font_;
  }
  auto it = widths_.constFind(text);
  if (it == widths_.constEnd()) it = widths_.insert(text, QFontMetrics(font_).horizontalAdvance(text));
  return *it;
}

// The text plays no part: this is the font's line height, the same height textOut gives its box.
int TCanvas::textHeight(const QString&) const { return QFontMetrics(font_).height(); }

QString TCanvas::fittingText(const QString& text, int width) const {
  return text_fit::value_or_mark(text, width, [this](const QString& t) { return textWidth(t); });
}

void TCanvas::textOut(int x, int y, const QString& text) {
  // On success copy_text has also moved the pen position, so nothing is left to do.
  if (copy_text(x, y, text)) return;
  textOut(x, y, text, [](QPainter& p, QPoint baseline, const QString& t, const QFont&) { p.drawText(baseline, t); });
}

bool TCanvas::copy_text(int x, int y, const QString& text) {
  // A kept picture has the brush colour under its glyphs, so with a clear brush it would cover
  // what is already on the surface.
  if (!drawing() || brush_style_ != TBrushStyle::bsSolid) return false;
  QPainter& p = *painter_;
  const QPaintDevice* device = p.device();
  const QTransform& t = p.worldTransform();
  // Only a plain copy at whole pixels is the drawing's twin.
  if (!device || device->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
      t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0 ||
      p.backgroundMode() != Qt::TransparentMode)
    return false;
  const int hints = static_cast<int>(p.renderHints());
  // All of these shape the glyphs but are not in the key, so a change in any one drops every
  // picture. Colours are in the key, and texts in several colours can be kept side by side.
  if (!(pictures_font_ == font_) || pictures_hints_ != hints || pictures_dpi_x_ != device->logicalDpiX() ||
      pictures_dpi_y_ != device->logicalDpiY() || pictures_.size() >= 512) {
    pictures_.clear();
    pictures_font_ = font_;
    pictures_hints_ = hints;
    pictures_dpi_x_ = device->logicalDpiX();
    pictures_dpi_y_ = device->logicalDpiY();
  }
  // Looked up at every cell of every repaint: by the colours and the text
  // as they are, and the box is the picture's own size.
  text_key_t key{font_color_, brush_color_, text};
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    const QFontMetrics fm(font_);
    const QSize box(textWidth(text), fm.height());
    // The box on the brush amid white, and amid black: a pixel the text
    // touches outside the box shows on one of them at least.
    const int room = std::max(fm.height(), 4);
    const QRect inside(room, room, box.width(), box.height());
    text_picture_t pic;
    for (const QRgb ground : {0xFFFFFFFFu, 0xFF000000u}) {
      QImage img(box + QSize(2 * room, 2 * room), QImage::Format_RGB32);
      // Gives the picture the target's resolution, so that the font is laid out alike in both: 96
      // dpi becomes 96 / 0.0254, rounded to 3780 dots per metre.
      img.setDotsPerMeterX(qRound(pictures_dpi_x_ / 0.0254));
      img.setDotsPerMeterY(qRound(pictures_dpi_y_ / 0.0254));
      img.fill(ground);
      {
        QPainter q(&img);
        q.setRenderHints(p.renderHints());
        q.fillRect(inside, to_qcolor(brush_color_));
        q.setFont(font_);
        q.setPen(to_qcolor(font_color_));
        q.drawText(QPoint(room, room + fm.ascent()), text);
      }
      // Rows above and below the box whole, beside it its two sides: a
      // new picture is made for each text at each size a resize gives the
      // font, and a look at every pixel's place was most of the making.
      bool outside = false;
      const int width = img.width(), height = img.height();
      const auto differs = [ground](const QRgb* from, const QRgb* to) {
        return std::any_of(from, to, [ground](QRgb v) { return v != ground; });
      };
      for (int row = 0; row < height && !outside; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(row));
        // An empty box has no sides to look beside, so its rows are compared whole.
        if (row < inside.top() || row > inside.bottom() || inside.isEmpty())
          outside = differs(line, line + width);
        else
          outside = differs(line, line + inside.left()) || differs(line + inside.right() + 1, line + width);
      }
      if (outside) {
        // The null picture is stored as well, so the next call with this text goes straight to
        // drawing without repeating the trial.
        pic.image = QImage();
        break;
      }
      pic.image = img.copy(inside);
    }
    it = pictures_.insert(std::move(key), pic);
  }
  if (it->image.isNull()) return false;
  // The copy itself needs neither font nor pen; setting them leaves the painter as the drawn route
  // would.
  p.setFont(font_);
  p.setPen(to_qcolor(font_color_));
  p.drawImage(QPoint(x, y), it->image);
  pen_pos_ = QPoint(x + it->image.width(), y);
  return true;
}

// The pen position advances even without a painter, by the same width the box is filled with. The
// box is filled before `draw` runs, or it would cover the glyphs; adding the ascent turns the
// top-left corner into the baseline.
void TCanvas::textOut(int x, int y, const QString& text, const text_drawer_t& draw) {
  const QFontMetrics fm(font_);
  const int w = textWidth(text);
  if (drawing()) {
    if (brush_style_ == TBrushStyle::bsSolid) painter_->fillRect(QRect(x, y, w, fm.height()), to_qcolor(brush_color_));
    painter_->setFont(font_);
    painter_->setPen(to_qcolor(font_color_));
    draw(*painter_, QPoint(x, y + fm.ascent()), text, font_);
  }
  pen_pos_ = QPoint(x + w, y);
}

void TCanvas::fillRect(const TRect& r) {
  if (!drawing() || r.empty() || brush_style_ != TBrushStyle::bsSolid) return;
  painter_->fillRect(r.to_qrect(), to_qcolor(brush_color_));
}

void TCanvas::rectangle(int left, int top, int right, int bottom) {
  if (!drawing() || right <= left || bottom <= top) return;
  fillRect(left, top, right, bottom);
  if (pen_style_ == TPenStyle::psClear) return;
  const int w = std::max(pen_width_, 1);
  if (pen_style_ != TPenStyle::psSolid && w == 1) {
    // The first corner is repeated because polyline leaves out its last point: each side then
    // draws its starting corner, and the pattern runs on round all four.
    const QPoint pts[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    polyline(pts, 5);
    return;
  }
  // Bands centred on the outline pixels.
  const int lo = (w - 1) / 2;
  const int hi = w / 2;
  const QColor c = to_qcolor(pen_color_);
  const int x0 = left - lo, x1 = right - 1 + hi;
  const int y0 = top - lo, y1 = bottom - 1 + hi;
  painter_->fillRect(QRect(x0, y0, x1 - x0 + 1, w), c);                   // top
  painter_->fillRect(QRect(x0, bottom - 1 - lo, x1 - x0 + 1, w), c);      // bottom
  painter_->fillRect(QRect(x0, y0, w, y1 - y0 + 1), c);                   // left
  painter_->fillRect(QRect(right - 1 - lo, y0, w, y1 - y0 + 1), c);       // right
}

void TCanvas::ellipse(int left, int top, int right, int bottom) {
  if (!drawing() || right <= left || bottom <= top) return;
  const int w = std::max(pen_width_, 1);
  QPen pen(to_qcolor(pen_color_), w);
  if (pen_style_ == TPenStyle::psClear) pen = QPen(Qt::NoPen);
  painter_->setPen(pen);
  painter_->setBrush(brush_style_ == TBrushStyle::bsSolid ? QBrush(to_qcolor(brush_color_)) : QBrush(Qt::NoBrush));
  // Half a pixel in moves the outline to pixel centres: left 0 and right 10 give 0.5 .. 9.5, the
  // centres of the first and last columns inside.
  painter_->drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
}

// Starts at the pen position, which polyline then moves to (x, y), so chained calls join up: the
// end pixel one leaves out is the first of the next. The dash pattern starts afresh at each call.
void TCanvas::lineTo(int x, int y) {
  const QPoint pts[2] = {pen_pos_, QPoint(x, y)};
  polyline(pts, 2);
}

void TCanvas::polyline(const QPoint* points, int count) {
  if (count <= 0) return;
  // Set before the early return, so that the position also moves with a clear pen or without a
  // painter.
  pen_pos_ = points[count - 1];
  if (!drawing() || pen_style_ == TPenStyle::psClear) return;
  const int w = std::max(pen_width_, 1);
  if (w == 1) {
    // Reset once per polyline, not per segment, so that dashes carry on round the corners.
    pattern_phase_ = 0;
    for (int i = 1; i < count; ++i) thin_line(points[i - 1], points[i]);
    return;
  }
  QPen pen(to_qcolor(pen_color_), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  std::vector<QPointF> pts(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pts[static_cast<std::size_t>(i)] = QPointF(points[i].x() + 0.5, points[i].y() + 0.5);
  painter_->drawPolyline(pts.data(), count);
}

// Dotted and dashed styles are outlined solid here, and the pen position stays where it was.
void TCanvas::polygon(const std::vector<QPoint>& points) {
  if (!drawing() || points.empty()) return;
  const int w = std::max(pen_width_, 1);
  QPen pen(to_qcolor(pen_color_), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (pen_style_ == TPenStyle::psClear) pen = QPen(Qt::NoPen);
  painter_->setPen(pen);
  painter_->setBrush(brush_style_ == TBrushStyle::bsSolid ? QBrush(to_qcolor(brush_color_)) : QBrush(Qt::NoBrush));
  QPolygonF poly;
  for (const QPoint& p : points) poly << QPointF(p.x() + 0.5, p.y() + 0.5);
  painter_->drawPolygon(poly);
}

void TCanvas::draw(int x, int y, const QImage& image) {
  if (drawing()) painter_->drawImage(x, y, image);
}

void TCanvas::thin_line(QPoint a, QPoint b) {
  std::vector<QPoint> pixels;
  // Room for one pixel per step along the longer axis: (0, 0) to (5, 2) takes 5.
  pixels.reserve(static_cast<std::size_t>(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()))));
  widgets::walk_line(a.x(), a.y(), b.x(), b.y(), [&](int x, int y) { pixels.emplace_back(x, y); });
  plot_pattern(pixels);
}

// Expects a painter and a pen that isn't clear, both checked by polyline. The phase lives in the
// canvas between calls: after a dotted segment of 4 pixels (phases 0 to 3) the next begins at 4,
// finishes the gap with two pixels, then lights three.
void TCanvas::plot_pattern(const std::vector<QPoint>& pixels) {
  if (pixels.empty()) return;
  if (pen_style_ == TPenStyle::psSolid) {
    painter_->setPen(QPen(to_qcolor(pen_color_), 1));
    painter_->drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    return;
  }
  const int on = pen_style_ == TPenStyle::psDot ? dot_on : dash_on;
  const int period = on + (pen_style_ == TPenStyle::psDot ? dot_off : dash_off);
  // Sorted into two groups first, so that each colour needs one pen change and one call instead of
  // one per dash.
  QPolygon lit, gaps;
  for (const QPoint& p : pixels) {
    (pattern_phase_ < on ? lit : gaps) << p;
    pattern_phase_ = (pattern_phase_ + 1) % period;
  }
  // With a clear brush the gaps are left untouched and show what lies beneath.
  if (brush_style_ == TBrushStyle::bsSolid && !gaps.isEmpty()) {
    painter_->setPen(QPen(to_qcolor(brush_color_), 1));
    painter_->drawPoints(gaps);
  }
  if (!lit.isEmpty()) {
    painter_->setPen(QPen(to_qcolor(pen_color_), 1));
    painter_->drawPoints(lit);
  }
}
