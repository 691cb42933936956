#include "widgets/ab_common.h"

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "widgets/font_lines.h"
#include "widgets/numbered_blend.h"

QFont ab_font_with_height(const QFont& base, int height, const QFont& fallback) {
  QFont f = base;
  if (height == 0) {
    if (fallback.pixelSize() > 0) {
      f.setPixelSize(fallback.pixelSize());
    } else {
      f.setPointSizeF(fallback.pointSizeF());
    }
  } else if (height < 0) {
    f.setPixelSize(-height);
  } else {
    // A positive height is the whole line (ascent + descent); find the
    // character size that gives it.
    QFont probe = base;
    probe.setPixelSize(100);
    const double line = font_lines::line_height(probe);
    const double em = line > 0 ? height * 100.0 / line : height;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
  }
  return f;
}

void ab_blit(QPainter& p, const QRectF& target, const QImage& image, int band_rows) {
  if (image.isNull() || target.isEmpty()) return;
  const qreal dpr = image.devicePixelRatio();
  const QSizeF logical = QSizeF(image.size()) / dpr;
  const double ky = target.height() / logical.height();
  const double kx = target.width() / logical.width();
  // Rows of the source per band: at most band_rows device rows of the target.
  band_rows = std::max(1, band_rows);
  const int rows = image.height();
  const int step = std::max(1, static_cast<int>(band_rows / std::max(1e-9, ky)));
  for (int y = 0; y < rows; y += step) {
    const int h = std::min(step, rows - y);
    const QRectF src(0, y, image.width(), h);
    const QRectF dst(target.left(), target.top() + y / dpr * ky, logical.width() * kx, h / dpr * ky);
    p.drawImage(dst, image, src);
  }
}

bool ab_layer_t::valid(const QWidget& w, const QString& key, qreal dpr) const {
  return !image_.isNull() && image_.devicePixelRatio() == dpr &&
         image_.size() == (QSizeF(w.size()) * dpr).toSize() && key_ == key;
}

bool ab_layer_t::stretch(QPainter& p, QWidget& w, const QString& key) {
  if (image_.isNull() || key_ != key || image_.devicePixelRatio() != w.devicePixelRatioF() ||
      !drawn_.isValid() || drawn_.elapsed() >= pace.recent_ms || w.width() < 1 || w.height() < 1)
    return false;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  ab_blit(p, QRectF(QPointF(0, 0), QSizeF(w.size())), image_);
  p.restore();
  if (!redraw_pending_) {
    redraw_pending_ = true;
    ++pending_;
    QTimer::singleShot(pace.settle_ms, &w, [this, &w] {
      redraw_pending_ = false;
      --pending_;
      w.update();
    });
  }
  return true;
}

QImage& ab_layer_t::begin(const QWidget& w, const QString& key) {
  const qreal dpr = w.devicePixelRatioF();
  // The paint device's own format: drawing it is a plain blend, no conversion.
  image_ = QImage((QSizeF(w.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(dpr);
  image_.setDotsPerMeterX(static_cast<int>(std::lround(w.logicalDpiX() / 0.0254)));
  image_.setDotsPerMeterY(static_cast<int>(std::lround(w.logicalDpiY() / 0.0254)));
  image_.fill(Qt::transparent);
  key_ = key;
  drawn_.start();
  ++renders_;
  return image_;
}

void ab_layer_t::prepare(QPainter& p, const QWidget& w) {
  p.setFont(w.font());
  p.setPen(w.palette().color(w.foregroundRole()));
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

ab_flash_clock_t& ab_flash_clock_t::instance() {
  // Parented to the application so that it lives on the window thread and
  // goes with the application; a lamp destroyed later finds a fresh one.
  static QPointer<ab_flash_clock_t> clock;
  if (!clock) clock = new ab_flash_clock_t();
  return *clock;
}

ab_flash_clock_t::ab_flash_clock_t() : QObject(QCoreApplication::instance()) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ab_flash_clock_t::on_timer);
  since_.start();
}

void ab_flash_clock_t::subscribe() {
  if (listeners_++ == 0) on_timer();
}

void ab_flash_clock_t::unsubscribe() {
  if (listeners_ > 0 && --listeners_ == 0) timer_.stop();
}

void ab_flash_clock_t::step() {
  stepped_.start();
  if (listeners_ == 0) return;
  // Only to take over should the steps stop.
  timer_.start(stepped_lapse_ms);
  phase_ = !phase_;
  emit phase_changed(phase_);
}

void ab_flash_clock_t::on_timer() {
  if (stepped_.isValid() && stepped_.elapsed() < stepped_lapse_ms) {
    timer_.start(static_cast<int>(stepped_lapse_ms - stepped_.elapsed()));
    return;
  }
  // The phase comes from the time since start, so a late tick never drifts
  // the blink rate; the timer only wakes us at the next edge.
  const qint64 now = since_.elapsed();
  timer_.start(instr::flash_ms_to_next_edge(now));
  const bool lit = instr::flash_phase_lit(now);
  if (lit == phase_) return;
  phase_ = lit;
  emit phase_changed(lit);
}

namespace ab_paint {

QColor shade(const QColor& c, double factor) {
  const double k = 1.0 - std::clamp(factor, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(c.redF() * k), static_cast<float>(c.greenF() * k),
                          static_cast<float>(c.blueF() * k), c.alphaF());
}

QColor tint(const QColor& c, double factor) {
  const double k = std::clamp(factor, 0.0, 1.0);
  auto up = [k](float v) { return static_cast<float>(v + (1.0 - v) * k); };
  return QColor::fromRgbF(up(c.redF()), up(c.greenF()), up(c.blueF()), c.alphaF());
}

namespace {

// The part of `polygon` (in device pixels) on `side` (+1: below or right, -1:
// above or left) of the row (the column when `columns`) edge at `limit`. A
// cut point lies on that edge exactly, so the pieces on either side share no
// pixel.
QPolygonF kept_side(const QPolygonF& polygon, double limit, double side, bool columns = false) {
  const auto beyond = [&](const QPointF& q) { return side * ((columns ? q.x() : q.y()) - limit); };
  QPolygonF kept;
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % polygon.size()];
    const double da = beyond(a);
    const double db = beyond(b);
    if (da >= 0) kept << a;
    if ((da >= 0) != (db >= 0)) {
      QPointF cut = a + (b - a) * (da / (da - db));
      (columns ? cut.rx() : cut.ry()) = limit;
      kept << cut;
    }
  }
  return kept;
}

// About how many spans Qt's rasterizer makes of `piece` (cut to its band): a
// run inside the shape in each row, and one for each pixel an edge passes
// through (a pixel on an edge has a coverage of its own).
double spans_of(const QPolygonF& piece, const QRect& band) {
  double spans = band.height();
  for (qsizetype i = 0; i < piece.size(); ++i) {
    const QPointF d = piece[(i + 1) % piece.size()] - piece[i];
    if (d.y() != 0) spans += std::abs(d.x()) + std::abs(d.y()) + 1;
  }
  return spans;
}

// Fills the part of `shape` (device pixels, painter untransformed) that lies
// in `band`. A shape that lies nearly along the rows crosses many pixels in
// each row: its band is halved, across and then along the rows, until each
// part stays clear of the painting threads.
int fill_band(QPainter& p, const QPolygonF& shape, const QRect& band) {
  QPolygonF piece = kept_side(kept_side(shape, band.top(), 1), band.bottom() + 1.0, -1);
  piece = kept_side(kept_side(piece, band.left(), 1, true), band.right() + 1.0, -1, true);
  if (piece.size() < 3) return 0;
  constexpr double k_spans_alone = 80;
  if ((band.height() > 1 || band.width() > 1) && spans_of(piece, band) > k_spans_alone) {
    const bool rows = band.height() > 1;
    const int half = (rows ? band.height() : band.width()) / 2;
    const QRect first = rows ? QRect(band.left(), band.top(), band.width(), half)
                             : QRect(band.left(), band.top(), half, 1);
    const QRect second = rows ? QRect(band.left(), band.top() + half, band.width(), band.height() - half)
                              : QRect(band.left() + half, band.top(), band.width() - half, 1);
    return fill_band(p, piece, first) + fill_band(p, piece, second);
  }
  p.drawPolygon(piece);
  return 1;
}

}  // namespace

int fill_in_bands(QPainter& p, const QPolygonF& polygon, const QBrush& brush) {
  p.save();
  p.setPen(Qt::NoPen);
  const QPaintDevice* dev = p.device();
  if (!dev || dev->devicePixelRatio() != 1) {
    p.setBrush(brush);
    p.drawPolygon(polygon);
    p.restore();
    return 1;
  }
  // Cut and filled in device pixels; the brush keeps its place on the shape.
  const QTransform placed = p.transform();
  const QPolygonF shape = placed.map(polygon);
  QBrush placed_brush = brush;
  placed_brush.setTransform(brush.transform() * placed);
  p.resetTransform();
  p.setBrush(placed_brush);
  constexpr int band_rows = 12;
  // Only the device's own pixels: a shape far outside it (or not a number)
  // costs no bands.
  const QRect rows =
      shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, dev->width(), dev->height()));
  int fills = 0;
  for (int y = rows.top(); y <= rows.bottom(); y += band_rows)
    fills += fill_band(p, shape, QRect(rows.left(), y, rows.width(), std::min(band_rows, rows.bottom() + 1 - y)));
  p.restore();
  return fills;
}

int draw_in_bands(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& draw) {
  const QPaintDevice* dev = p.device();
  const QTransform t = p.transform();
  if (!dev || dev->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy())) {
    draw(p);
    return 1;
  }
  // Eight rows: an ellipse's row makes up to about ten spans (its edges'
  // pixels and the run between), and Qt keeps fewer than a hundred at once
  // on the window thread.
  constexpr int band_rows = 8;
  // Antialiased edges reach a pixel past the bounds.
  const QRect rows = bounds.toAlignedRect().adjusted(-1, -1, 1, 1);
  int runs = 0;
  for (int y = rows.top(); y <= rows.bottom(); y += band_rows) {
    p.save();
    p.setClipRect(QRect(rows.left(), y, rows.width(), std::min(band_rows, rows.bottom() + 1 - y)), Qt::IntersectClip);
    draw(p);
    p.restore();
    ++runs;
  }
  return runs;
}

QRectF round_bezel(QPainter& p, const QRectF& r) {
  p.save();
  const double d = std::min(r.width(), r.height());
  const QRectF sq(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
  // Drop shadow.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawEllipse(sq.translated(d * 0.01, d * 0.015));
  // Outer chrome ring.
  QLinearGradient ring(sq.topLeft(), sq.bottomRight());
  ring.setColorAt(0.0, QColor(235, 235, 235));
  ring.setColorAt(0.45, QColor(120, 122, 126));
  ring.setColorAt(0.55, QColor(95, 97, 100));
  ring.setColorAt(1.0, QColor(40, 40, 42));
  p.setBrush(ring);
  p.drawEllipse(sq);
  // Inner ring turned the other way round gives the bevel.
  const double w1 = d * 0.045;
  const QRectF inner = sq.adjusted(w1, w1, -w1, -w1);
  QLinearGradient ring2(inner.bottomRight(), inner.topLeft());
  ring2.setColorAt(0.0, QColor(225, 225, 228));
  ring2.setColorAt(0.5, QColor(110, 112, 116));
  ring2.setColorAt(1.0, QColor(35, 35, 38));
  p.setBrush(ring2);
  p.drawEllipse(inner);
  const double w2 = d * 0.02;
  const QRectF face = inner.adjusted(w2, w2, -w2, -w2);
  p.restore();
  return face;
}

QRectF round_bezel_face(const QRectF& r) {
  const double d = std::min(r.width(), r.height());
  const QRectF sq(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
  const double w1 = d * 0.045;
  const QRectF inner = sq.adjusted(w1, w1, -w1, -w1);
  const double w2 = d * 0.02;
  return inner.adjusted(w2, w2, -w2, -w2);
}

QRectF housing_face(const QRectF& r, double radius) {
  (void)radius;
  const QRectF body = r.adjusted(0, 0, -1, -2);
  const double w = std::max(2.0, std::min(body.width(), body.height()) * 0.04);
  const QRectF inner = body.adjusted(w, w, -w, -w);
  const double w2 = std::max(1.0, w * 0.45);
  return inner.adjusted(w2, w2, -w2, -w2);
}

QRectF housing(QPainter& p, const QRectF& r, double radius) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(r.adjusted(1, 2, 0, 0), radius, radius);
  const QRectF body = r.adjusted(0, 0, -1, -2);
  QLinearGradient g(body.topLeft(), body.bottomLeft());
  g.setColorAt(0.0, QColor(228, 229, 232));
  g.setColorAt(0.5, QColor(128, 130, 135));
  g.setColorAt(1.0, QColor(48, 49, 52));
  p.setBrush(g);
  p.drawRoundedRect(body, radius, radius);
  const double w = std::max(2.0, std::min(body.width(), body.height()) * 0.04);
  const QRectF inner = body.adjusted(w, w, -w, -w);
  QLinearGradient g2(inner.topLeft(), inner.bottomLeft());
  g2.setColorAt(0.0, QColor(40, 41, 44));
  g2.setColorAt(1.0, QColor(205, 206, 210));
  p.setBrush(g2);
  const double r2 = std::max(0.0, radius - w * 0.6);
  p.drawRoundedRect(inner, r2, r2);
  const double w2 = std::max(1.0, w * 0.45);
  const QRectF face = inner.adjusted(w2, w2, -w2, -w2);
  p.restore();
  return face;
}

void sunken(QPainter& p, const QRectF& r, double radius, const QColor& fill) {
  p.save();
  p.setPen(Qt::NoPen);
  QLinearGradient edge(r.topLeft(), r.bottomRight());
  edge.setColorAt(0.0, QColor(70, 70, 72));
  edge.setColorAt(1.0, QColor(250, 250, 250));
  p.setBrush(edge);
  p.drawRoundedRect(r, radius, radius);
  const QRectF in = r.adjusted(1, 1, -1, -1);
  p.setBrush(fill);
  p.drawRoundedRect(in, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
  // Inner shadow along the top edge.
  p.setBrush(sunken_shadow(r));
  p.drawRoundedRect(in, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
  p.restore();
}

QLinearGradient sunken_shadow(const QRectF& r) {
  const QRectF in = r.adjusted(1, 1, -1, -1);
  QLinearGradient sh(in.topLeft(), QPointF(in.left(), in.top() + std::min(6.0, in.height() / 2)));
  sh.setColorAt(0.0, QColor(0, 0, 0, 70));
  sh.setColorAt(1.0, QColor(0, 0, 0, 0));
  return sh;
}

QLinearGradient raised_face(const QRectF& r, const QColor& face, bool down) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  if (down) {
    g.setColorAt(0.0, shade(face, 0.25));
    g.setColorAt(1.0, shade(face, 0.05));
  } else {
    g.setColorAt(0.0, tint(face, 0.55));
    g.setColorAt(0.5, face);
    g.setColorAt(1.0, shade(face, 0.25));
  }
  return g;
}

namespace {

// The 1-pixel line around the pixels of `box` (its outermost rows and
// columns) with corners of `radius`, as a rounded rectangle's outline drawn
// through the pixels' middles. Qt lays a thin line out pixel by pixel and
// blends each one on its own, which cost more than all the rest of a button:
// its straight runs cover their pixels whole, and are filled; the stroke
// draws the corners alone, clipped to them (a clip leaves out pixels, it
// does not move the line).
void thin_outline(QPainter& p, const QRect& box, double radius, const QColor& colour) {
  const int c = static_cast<int>(std::ceil(std::max(0.0, radius))) + 2;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, 1));
  const QRectF line = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  if (radius <= 0 || 2 * c + 8 >= box.width() || 2 * c + 8 >= box.height()) {
    p.drawRoundedRect(line, radius, radius);
    return;
  }
  // The corners as Qt lays a rounded rectangle out (the same curves, run
  // the same way round), each with a short run of the straight lines on
  // either side, whose ends fall outside its clip.
  constexpr double kappa = 0.5522847498;
  const double x1 = line.left(), x2 = line.right(), y1 = line.top(), y2 = line.bottom(), r = radius;
  const double k = (1 - kappa) * r;
  const double run = c + 2;
  struct corner_t {
    QPointF from, start, c1, c2, end, to;
    QRect clip;
  };
  const corner_t corners[] = {
      {{x2 - run, y1}, {x2 - r, y1}, {x2 - k, y1}, {x2, y1 + k}, {x2, y1 + r}, {x2, y1 + run},
       QRect(box.right() + 1 - c, box.top(), c, c)},
      {{x2, y2 - run}, {x2, y2 - r}, {x2, y2 - k}, {x2 - k, y2}, {x2 - r, y2}, {x2 - run, y2},
       QRect(box.right() + 1 - c, box.bottom() + 1 - c, c, c)},
      {{x1 + run, y2}, {x1 + r, y2}, {x1 + k, y2}, {x1, y2 - k}, {x1, y2 - r}, {x1, y2 - run},
       QRect(box.left(), box.bottom() + 1 - c, c, c)},
      {{x1, y1 + run}, {x1, y1 + r}, {x1, y1 + k}, {x1 + k, y1}, {x1 + r, y1}, {x1 + run, y1},
       QRect(box.left(), box.top(), c, c)},
  };
  for (const corner_t& at : corners) {
    QPainterPath path;
    if (&at == &corners[3]) {
      // Where Qt's outline starts and closes: started and closed there too,
      // round a square whose far sides lie outside the clip.
      path.moveTo(at.end);
      path.lineTo(at.to);
      path.lineTo(x1 + run, y1 + run);
      path.lineTo(at.from);
      path.lineTo(at.start);
      path.cubicTo(at.c1, at.c2, at.end);
      path.closeSubpath();
    } else {
      path.moveTo(at.from);
      path.lineTo(at.start);
      path.cubicTo(at.c1, at.c2, at.end);
      path.lineTo(at.to);
    }
    p.save();
    p.setClipRect(at.clip, Qt::IntersectClip);
    p.drawPath(path);
    p.restore();
  }
  const int across = box.width() - 2 * c, down = box.height() - 2 * c;
  p.fillRect(QRect(box.left() + c, box.top(), across, 1), colour);
  p.fillRect(QRect(box.left() + c, box.bottom(), across, 1), colour);
  p.fillRect(QRect(box.left(), box.top() + c, 1, down), colour);
  p.fillRect(QRect(box.right(), box.top() + c, 1, down), colour);
}

}  // namespace

void raised(QPainter& p, const QRectF& r, double radius, const QColor& face, bool down) {
  p.save();
  // The outlines' straight runs cover whole pixels where the face lies on
  // whole pixels of the device, drawn antialiased (the test compares).
  const QTransform t = p.deviceTransform();
  const bool on_pixels = r == QRectF(r.toRect()) && t.type() <= QTransform::TxTranslate &&
                         t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) && r.width() >= 4 &&
                         r.height() >= 4 && p.testRenderHint(QPainter::Antialiasing);
  if (!on_pixels) {
    p.setPen(QPen(QColor(60, 60, 62), 1));
    p.setBrush(raised_face(r, face, down));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (!down) {
      p.setPen(QPen(QColor(255, 255, 255, 150), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, radius - 1),
                        std::max(0.0, radius - 1));
    }
    p.restore();
    return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(raised_face(r, face, down));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  const QRect box = r.toRect();
  thin_outline(p, box, radius, QColor(60, 60, 62));
  if (!down) thin_outline(p, box.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), QColor(255, 255, 255, 150));
  p.restore();
}

QRegion rounded_see_through(const QRect& r, double radius) {
  // The arc, its pixel of antialiasing and the raised face's inner light
  // line, which follows the arc a pixel further in.
  const int c = std::min({static_cast<int>(std::ceil(std::max(0.0, radius))) + 2, r.width(), r.height()});
  QRegion corners;
  for (const QPoint& at : {r.topLeft(), QPoint(r.right() + 1 - c, r.top()), QPoint(r.left(), r.bottom() + 1 - c),
                           QPoint(r.right() + 1 - c, r.bottom() + 1 - c)})
    corners += QRect(at, QSize(c, c));
  return corners;
}

void glass(QPainter& p, const QRectF& face, bool round) {
  p.save();
  p.setPen(Qt::NoPen);
  QPainterPath clip;
  if (round) {
    clip.addEllipse(face);
  } else {
    clip.addRect(face);
  }
  p.setClipPath(clip, Qt::IntersectClip);
  QPainterPath shine;
  const QRectF oval(face.left() - face.width() * 0.25, face.top() - face.height() * 0.55,
                    face.width() * 1.2, face.height() * 1.05);
  shine.addEllipse(oval);
  QLinearGradient g(face.topLeft(), QPointF(face.left(), face.center().y()));
  g.setColorAt(0.0, QColor(255, 255, 255, 90));
  g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(g);
  p.drawPath(shine);
  p.restore();
}

void lamp(QPainter& p, const QRectF& r, const QColor& on, const QColor& off, bool lit,
          bool round) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.save();
  const double rad = round ? std::min(r.width(), r.height()) / 2
                           : std::min(3.0, std::min(r.width(), r.height()) / 4);
  // Black holder ring.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(25, 25, 25));
  p.drawRoundedRect(r, rad, rad);
  const double b = std::max(1.0, std::min(r.width(), r.height()) * 0.1);
  const QRectF lens = r.adjusted(b, b, -b, -b);
  const double lr = std::max(0.0, rad - b);
  const QColor base = lit ? on : off;
  QRadialGradient g(QPointF(lens.center().x() - lens.width() * 0.15,
                            lens.center().y() - lens.height() * 0.2),
                    std::max(lens.width(), lens.height()) * 0.75);
  if (lit) {
    g.setColorAt(0.0, tint(base, 0.85));
    g.setColorAt(0.35, tint(base, 0.25));
    g.setColorAt(1.0, shade(base, 0.15));
  } else {
    g.setColorAt(0.0, tint(base, 0.25));
    g.setColorAt(1.0, shade(base, 0.45));
  }
  p.setBrush(g);
  p.drawRoundedRect(lens, lr, lr);
  // Specular spot on the lens.
  QRectF spot(lens.left() + lens.width() * 0.12, lens.top() + lens.height() * 0.08,
              lens.width() * 0.5, lens.height() * 0.35);
  QLinearGradient sg(spot.topLeft(), spot.bottomLeft());
  sg.setColorAt(0.0, QColor(255, 255, 255, lit ? 170 : 110));
  sg.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setBrush(sg);
  p.drawRoundedRect(spot, lr * 0.6, lr * 0.6);
  p.restore();
}

namespace {

// A halo text drawn once, kept as a picture: the outline is the text's own
// coverage grown by the halo's half width, so the glyphs come from the glyph
// cache instead of being turned into paths and stroked on every paint (which
// also sent every fill to Qt's painting thread pool).
//
// A picture is kept packed, its pixels named by their colours' numbers in
// a palette (halo_palette_t) in half the memory of its colour pixels, and
// turned back into its colour pixels to be drawn.
struct halo_picture_t {
  QImage image;                // the colour pixels; null where the picture is packed or empty
  // A colour number (16 bits) for each pixel, in a block of halo_blocks_t.
  struct give_back_t {
    void operator()(const uchar* block) const;
  };
  std::unique_ptr<const uchar, give_back_t> packed;
  std::uint64_t serial = 0;    // of the packed picture, never given twice
  QSize size;                  // of the packed picture, in device pixels
  qreal dpr = 1;
  int dpm_x = 0, dpm_y = 0;    // dots per metre of the picture drawn
  QPointF origin;  // where the text's baseline start sits in the whole picture
  QPoint crop;     // where the kept picture, the whole without its clear rows and columns, sits in it
};

// The key holds its hash, taken once from the style's (kept with the style)
// and the text's: hashing the font's key, a long text, at every lookup cost
// more than the lookup.
struct halo_key_t {
  QString text;
  QString font;
  QRgb color;
  QRgb halo;
  qreal dpr;
  int dpi_x;
  int dpi_y;
  std::size_t hash;
  bool operator==(const halo_key_t& o) const {
    return hash == o.hash && text == o.text && font == o.font && color == o.color && halo == o.halo &&
           dpr == o.dpr && dpi_x == o.dpi_x && dpi_y == o.dpi_y;
  }
};

size_t qHash(const halo_key_t& k, size_t seed = 0) { return k.hash ^ seed; }

// A picture of `w` x `h` in `f` over one of two buffers kept from text to
// text (`slot`; pictures are made on the window thread only): a fresh
// picture at each text cost more in the allocator than drawing the text.
// It lies in the buffer until the next call for the slot.
struct scratch_room_t {
  QImage room;
  std::unique_ptr<QPainter> painter;  // see scratch_painter()
};

scratch_room_t& scratch_room(std::size_t slot) {
  // Kept past the application's end: a painter may not outlive Qt's caches.
  static auto* rooms = new std::array<scratch_room_t, 2>;
  return rooms->at(slot);
}

QImage scratch_picture(std::size_t slot, int w, int h, QImage::Format f) {
  scratch_room_t& r = scratch_room(slot);
  if (r.room.width() < w || r.room.height() < h || r.room.format() != f) {
    r.painter.reset();
    r.room = QImage(std::max(w, r.room.width()), std::max(h, r.room.height()), f);
  }
  return QImage(r.room.bits(), w, h, r.room.bytesPerLine(), f);
}

// A painter on the buffer of `slot` at the device pixel ratio `dpr`, kept
// open from text to text: opening one on each new text's picture cost
// about as much as drawing its glyphs. It draws on every picture the slot
// gives, until the buffer grows.
QPainter& scratch_painter(std::size_t slot, qreal dpr) {
  scratch_room_t& r = scratch_room(slot);
  if (!r.painter || r.room.devicePixelRatio() != dpr) {
    r.painter.reset();
    r.room.setDevicePixelRatio(dpr);
    r.painter = std::make_unique<QPainter>(&r.room);
    r.painter->setRenderHint(QPainter::TextAntialiasing);
  }
  return *r.painter;
}

// The halo's levels for one reach and one halo colour. A pixel's halo is the
// strongest of its neighbours' coverage times their weight by distance, and
// that product takes few values: a handful of weights times 255 coverage
// levels. So each value is numbered once in the order of its size, with the
// halo pixel it gives, and a picture takes the greatest of the numbers
// instead: the same product, hence the same pixel, as working each out in
// full, at a fraction of the cost (that was most of drawing a new text).
struct halo_levels_t {
  double reach = 0;
  QRgb halo = 0;
  int k = 0;  // the farthest neighbour along a row or a column
  // Neighbours of one weight.
  struct ring_t {
    std::array<std::uint32_t, 256> number{};  // by coverage level; 0 for none
    std::vector<QPoint> taps;
  };
  std::vector<ring_t> rings;
  std::vector<QRgb> pixel;  // by number
  std::uint32_t shown = 0;  // the first number whose pixel is not clear
  // By number: the pixel's number in the palette of packed pictures, -1
  // until asked for (see compose_halo_picture).
  mutable std::vector<std::int32_t> palette;
  mutable bool linear = false;  // palette[n] is palette[0] + n
  // The palette numbers of text pixels over the halo, by halo number and
  // the text's coverage, for the text colour `text`: a few thousand, met
  // again and again (see compose_halo_picture). Learnt from the text as
  // Qt draws it, so that once a font's pixels are known a new text is not
  // drawn at all. By halo number, where its row of 256 numbers (by
  // coverage) starts in text_pool: 0 until one is learnt, a row of none
  // known (-1), so that a look-up needs no test.
  mutable QRgb text = 0;
  mutable std::vector<std::int32_t> text_row;
  mutable std::vector<std::int32_t> text_pool;
  // The palette number of a text pixel of coverage `c` (1-255) over halo
  // number `n`, -1 until learnt; a row is made for `n` where there is none.
  std::int32_t& text_number(std::uint32_t n, std::uint8_t c) const {
    std::int32_t& row = text_row[n];
    if (row == 0) {
      row = static_cast<std::int32_t>(text_pool.size());
      text_pool.resize(text_pool.size() + 256, -1);
    }
    return text_pool[static_cast<std::size_t>(row) + c];
  }
  // Where two glyphs met the text is blended twice: the palette numbers of
  // such pixels by halo number << 16 | the first glyph's coverage << 8 |
  // the second's, learnt as the others are.
  mutable QHash<std::uint32_t, std::uint16_t> met_pixels;
  // Forgets the text pixels where the text's colour changes, or they grow
  // past a few megabytes (a row for every halo number, or as many pixels
  // where glyphs met).
  void text_for(QRgb colour) const {
    if (text == colour && !text_row.empty() && text_pool.size() < (std::size_t(1) << 20) &&
        met_pixels.size() < 65536)
      return;
    text = colour;
    text_row.assign(pixel.size(), 0);
    text_pool.assign(256, -1);
    met_pixels.clear();
  }
};

halo_levels_t make_halo_levels(double reach, QRgb halo) {
  halo_levels_t l;
  l.reach = reach;
  l.halo = halo;
  l.k = static_cast<int>(std::ceil(reach + 0.5));
  std::vector<double> weights;
  for (int dy = -l.k; dy <= l.k; ++dy)
    for (int dx = -l.k; dx <= l.k; ++dx) {
      const double weight = std::clamp(reach + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
      if (weight <= 0) continue;
      const auto ring = static_cast<std::size_t>(std::find(weights.begin(), weights.end(), weight) - weights.begin());
      if (ring == weights.size()) {
        weights.push_back(weight);
        l.rings.emplace_back();
      }
      l.rings[ring].taps.push_back(QPoint(dx, dy));
    }
  std::vector<double> values{0.0};
  for (const double weight : weights)
    for (int alpha = 1; alpha < 256; ++alpha) {
      const double m = alpha / 255.0;
      values.push_back(m * weight);
    }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  for (std::size_t r = 0; r < weights.size(); ++r)
    for (int alpha = 1; alpha < 256; ++alpha) {
      const double m = alpha / 255.0;
      l.rings[r].number[static_cast<std::size_t>(alpha)] =
          static_cast<std::uint32_t>(std::lower_bound(values.begin(), values.end(), m * weights[r]) - values.begin());
    }
  const QRgb hp = qPremultiply(halo);
  l.pixel.reserve(values.size());
  for (const double a : values) {
    // A channel of 0 stays 0 (the halo is mostly black): no rounding for it.
    const auto sc = [a](int c) { return c == 0 ? 0 : static_cast<int>(std::lround(c * a)); };
    l.pixel.push_back(a <= 0 ? 0 : qRgba(sc(qRed(hp)), sc(qGreen(hp)), sc(qBlue(hp)), sc(qAlpha(hp))));
  }
  while (l.shown < l.pixel.size() && qAlpha(l.pixel[l.shown]) == 0) ++l.shown;
  l.palette.assign(l.pixel.size(), -1);
  return l;
}

// The levels of the last few reaches and colours (a few fonts and one halo
// colour in the running program).
const halo_levels_t& halo_levels(double reach, QRgb halo) {
  static auto* kept = new std::vector<halo_levels_t>;
  const auto known =
      std::find_if(kept->begin(), kept->end(), [&](const halo_levels_t& l) { return l.reach == reach && l.halo == halo; });
  if (known != kept->end()) return *known;
  if (kept->size() >= 8) kept->pop_back();
  return *kept->insert(kept->begin(), make_halo_levels(reach, halo));
}

// Grows the coverage of `mask` (its alpha) by the halo's reach into `cover`:
// a buffer of the mask's size with a border of the farthest neighbour's
// width (levels.k) all round, which no pixel needs checking for, holding
// each pixel's halo number. Spread from the covered pixels only, which are
// few in a line of text.
void spread_halo(const QImage& mask, const halo_levels_t& levels, std::vector<std::uint32_t>& cover) {
  const int k = levels.k;
  const int iw = mask.width();
  const int ih = mask.height();
  const std::ptrdiff_t line = iw + 2 * k;
  cover.assign(static_cast<std::size_t>(line) * static_cast<std::size_t>(ih + 2 * k), 0);
  static std::vector<std::vector<std::ptrdiff_t>> offsets;
  offsets.resize(levels.rings.size());
  for (std::size_t r = 0; r < levels.rings.size(); ++r) {
    offsets[r].clear();
    for (const QPoint& d : levels.rings[r].taps) offsets[r].push_back(-(d.y() * line + d.x()));
  }
  for (int sy = 0; sy < ih; ++sy) {
    const auto* src = reinterpret_cast<const QRgb*>(mask.constScanLine(sy));
    std::uint32_t* row = cover.data() + (sy + k) * line + k;
    for (int sx = 0; sx < iw; ++sx) {
      const int alpha = qAlpha(src[sx]);
      if (alpha == 0) continue;
      std::uint32_t* at = row + sx;
      for (std::size_t r = 0; r < offsets.size(); ++r) {
        const std::uint32_t n = levels.rings[r].number[static_cast<std::size_t>(alpha)];
        for (const std::ptrdiff_t off : offsets[r]) at[off] = std::max(at[off], n);
      }
    }
  }
}

// A halo text's picture and its part with something in it.
struct halo_drawing_t {
  QImage whole;  // in a scratch buffer until the next call: what is kept is copied out of it
  QRect part;    // empty where nothing shows
  QPoint crop;   // where `part` sits in the whole text's picture, logical pixels
  bool packed = false;  // the picture is kept packed already
};

halo_drawing_t make_halo_picture(const QString& text, const QFont& font, const QColor& color,
                                 const QColor& halo, double halo_w, int dpi_x, int dpi_y, qreal dpr,
                                 QPointF& origin) {
  const QFontMetricsF fm(font);
  const int pad = static_cast<int>(std::ceil(halo_w / 2)) + 1;
  // As wide as the ink: the advance past it (a trailing space) would only
  // add clear columns, and asking for it laid the text out once more.
  const QRectF tight = fm.boundingRect(text);
  const int w = static_cast<int>(std::ceil(tight.right() - std::min(0.0, tight.left()))) + 2 * pad + 1;
  const int h = static_cast<int>(std::ceil(fm.height())) + 2 * pad + 1;
  origin = QPointF(pad - std::min(0.0, tight.left()), pad + fm.ascent());

  const auto picture = [&](std::size_t slot) {
    QImage img = scratch_picture(slot, static_cast<int>(std::ceil(w * dpr)), static_cast<int>(std::ceil(h * dpr)),
                                 QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.setDotsPerMeterX(static_cast<int>(std::lround(dpi_x / 0.0254)));
    img.setDotsPerMeterY(static_cast<int>(std::lround(dpi_y / 0.0254)));
    return img;
  };
  QImage mask = picture(0);
  mask.fill(Qt::transparent);
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::TextAntialiasing);
    mp.setFont(font);
    mp.setPen(Qt::white);
    mp.drawText(origin, text);
  }
  // Grow the coverage by the halo's half width (antialiased edge of half a
  // pixel), in device pixels: each pixel takes the strongest of its
  // neighbours' coverage, weighted by their distance.
  const halo_levels_t& levels = halo_levels(halo_w / 2 * dpr, halo.rgba());
  const int k = levels.k;
  const int iw = mask.width();
  const int ih = mask.height();
  const std::ptrdiff_t line = iw + 2 * k;
  // One buffer for every picture (they are made on the window thread only): a
  // new one each time took fresh pages from the system at every reading.
  static std::vector<std::uint32_t> cover;
  spread_halo(mask, levels, cover);
  // Every pixel of the picture is written: no fill first. The drawn part is
  // where the halo or the text shows (the text covers what the mask covers).
  QImage out = picture(1);
  int top = ih, bottom = -1, left = iw, right = -1;
  for (int y = 0; y < ih; ++y) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* src = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    const std::uint32_t* row = cover.data() + (y + k) * line + k;
    int first = -1, last = -1;
    for (int x = 0; x < iw; ++x) {
      const QRgb v = levels.pixel[row[x]];
      dst[x] = v;
      if ((v | src[x]) >> 24 == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  {
    QPainter op(&out);
    op.setRenderHint(QPainter::TextAntialiasing);
    op.setFont(font);
    op.setPen(color);
    op.drawText(origin, text);
  }
  // At a device pixel ratio of 1 only the drawn part is kept, where a
  // picture's pixels are whole logical pixels.
  QRect part;
  if (dpr != 1)
    part = out.rect();
  else if (bottom >= 0)
    part = QRect(QPoint(left, top), QPoint(right, bottom));
  return {out, part, part.topLeft()};
}

// The kept halo pictures' pixels, in blocks of a few sizes that go back to
// a free list of their size when their picture goes: a moving reading makes
// a picture or so at each poll and the cache lets an old one go, and the
// allocator took longer over each such picture than drawing it (it gave the
// freed memory back to the system and faulted fresh pages in again). The
// blocks stay within what the cache holds; the lists live past the cache's
// end (its pictures give their blocks back as the program ends).
class halo_blocks_t {
 public:
  static halo_blocks_t& instance() {
    static auto* blocks = new halo_blocks_t;
    return *blocks;
  }
  // A block of at least `bytes`, 16-byte aligned; null where `bytes` is too
  // large for a block. Given back through give_back().
  uchar* take(qsizetype bytes) {
    const std::size_t size_class = static_cast<std::size_t>((bytes + step - 1) / step);
    if (bytes <= 0 || size_class >= free_.size()) return nullptr;
    out_bytes_ += std::size_t(size_class) * std::size_t(step);
    std::vector<uchar*>& list = free_[size_class];
    uchar* block = nullptr;
    if (list.empty()) {
      block = static_cast<uchar*>(::operator new(header + size_class * step, std::align_val_t(16)));
      *reinterpret_cast<std::size_t*>(block) = size_class;
    } else {
      block = list.back();
      list.pop_back();
    }
    return block + header;
  }
  static void give_back(void* taken) {
    auto* b = static_cast<uchar*>(taken) - header;
    const std::size_t size_class = *reinterpret_cast<std::size_t*>(b);
    instance().out_bytes_ -= size_class * std::size_t(step);
    instance().free_[size_class].push_back(b);
  }
  // The bytes of the blocks taken and not given back.
  std::size_t out_bytes() const { return out_bytes_; }
  // `source`'s `part` in a block of its own (null where `part` is too large
  // for a block: the caller copies it the usual way).
  QImage copy(const QImage& source, const QRect& part) {
    const qsizetype line = qsizetype(part.width()) * qsizetype(sizeof(QRgb));
    if (source.depth() != 32) return {};
    uchar* pixels = take(line * part.height());
    if (!pixels) return {};
    for (int y = 0; y < part.height(); ++y)
      std::memcpy(pixels + y * line, source.constScanLine(part.top() + y) + qsizetype(part.left()) * qsizetype(sizeof(QRgb)),
                  static_cast<std::size_t>(line));
    QImage image(pixels, part.width(), part.height(), line, source.format(), &halo_blocks_t::give_back, pixels);
    image.setDevicePixelRatio(source.devicePixelRatio());
    image.setDotsPerMeterX(source.dotsPerMeterX());
    image.setDotsPerMeterY(source.dotsPerMeterY());
    return image;
  }

 private:
  static constexpr qsizetype step = 64;
  static constexpr std::size_t header = 16;
  // By size in steps: up to 16 kilobytes, a line of text several times the
  // size the bars show.
  std::array<std::vector<uchar*>, 257> free_;
  std::size_t out_bytes_ = 0;
};

// The colours of every packed picture, numbered in the order they were first
// met. The pictures' texts have one colour and their halos another, blended
// at a few hundred levels, and the bars all draw theirs in the same two
// colours: a few thousand colours serve every picture, so a pixel is named
// by its colour's number in two bytes instead of four. Never shrinks; at
// most 65536 colours (then a new colour's picture keeps its colour pixels).
// Pictures are made on the window thread only.
class halo_palette_t {
 public:
  static halo_palette_t& instance() {
    static auto* palette = new halo_palette_t;
    return *palette;
  }
  const QRgb* colours() const { return colours_.data(); }
  // A halo's levels' pixels (`pixels`, of reach `reach` and colour `halo`)
  // numbered one after the other from the number returned, -1 where there
  // is no room: a halo pixel's number is then its halo number plus that,
  // found without a look-up. Levels made again are given the same numbers.
  int range(double reach, QRgb halo, const std::vector<QRgb>& pixels) {
    for (const range_t& r : ranges_)
      if (r.reach == reach && r.halo == halo && r.size == pixels.size()) return r.base;
    if (colours_.size() + pixels.size() > 65536) return -1;
    const int base = static_cast<int>(colours_.size());
    colours_.insert(colours_.end(), pixels.begin(), pixels.end());
    ranges_.push_back({reach, halo, pixels.size(), base});
    return base;
  }
  // The number of `c`, given it when new; false when there is no room.
  bool number(QRgb c, std::uint16_t& n) {
    std::size_t at = slot_of(c);
    if (numbers_[at] == 0) {
      if (colours_.size() == 65536) return false;
      colours_.push_back(c);
      numbers_[at] = static_cast<std::uint32_t>(colours_.size());
      if (2 * colours_.size() > numbers_.size()) grow();
      at = slot_of(c);
    }
    n = static_cast<std::uint16_t>(numbers_[at] - 1);
    return true;
  }

 private:
  halo_palette_t() : numbers_(std::size_t(1) << bits_, 0) {}
  // Where `c` is, or the empty slot where it would go.
  std::size_t slot_of(QRgb c) const {
    const std::size_t mask = numbers_.size() - 1;
    // The product's high bits, which every bit of the colour reaches.
    std::size_t at = static_cast<std::size_t>((std::uint64_t(c) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    while (numbers_[at] != 0 && colours_[numbers_[at] - 1] != c) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    ++bits_;
    std::vector<std::uint32_t>(std::size_t(1) << bits_, 0).swap(numbers_);
    for (std::size_t k = 0; k < colours_.size(); ++k) numbers_[slot_of(colours_[k])] = static_cast<std::uint32_t>(k + 1);
  }
  struct range_t {
    double reach;
    QRgb halo;
    std::size_t size;
    int base;
  };
  std::vector<range_t> ranges_;
  std::vector<QRgb> colours_;
  int bits_ = 10;  // of a slot's index
  std::vector<std::uint32_t> numbers_;  // by slot: a colour's number + 1, 0 for an empty slot
};

void halo_picture_t::give_back_t::operator()(const uchar* block) const {
  halo_blocks_t::give_back(const_cast<uchar*>(block));
}

// A packed picture's serial, never given twice.
std::uint64_t next_serial() {
  static std::uint64_t serials = 0;
  return ++serials;
}

// A picture of `size` packed as `numbers` (colour numbers in the palette)
// into a block of its own, of the resolution of `source`. False where the
// picture is too large for a block.
bool keep_packed(const std::vector<std::uint16_t>& numbers, QSize size, const QImage& source,
                 halo_picture_t& picture) {
  const auto bytes = static_cast<qsizetype>(numbers.size() * sizeof(std::uint16_t));
  uchar* block = halo_blocks_t::instance().take(bytes);
  if (!block) return false;
  std::memcpy(block, numbers.data(), static_cast<std::size_t>(bytes));
  picture.packed.reset(block);
  picture.serial = next_serial();
  picture.size = size;
  picture.dpr = source.devicePixelRatio();
  picture.dpm_x = source.dotsPerMeterX();
  picture.dpm_y = source.dotsPerMeterY();
  return true;
}

// `part` of `source` (colour pixels) packed: its colours' numbers in the
// palette, in a block of its own. False where a colour finds no room in the
// palette or the picture is too large for a block.
bool pack_halo_picture(const QImage& source, const QRect& part, halo_picture_t& picture) {
  const int w = part.width();
  const int h = part.height();
  static std::vector<std::uint16_t> numbers;
  numbers.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  halo_palette_t& palette = halo_palette_t::instance();
  QRgb last = 0;
  std::uint16_t last_number = 0;
  bool known = false;
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(part.top() + y)) + part.left();
    std::uint16_t* dst = numbers.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      const QRgb c = src[x];
      if (!known || c != last) {
        if (!palette.number(c, last_number)) return false;
        last = c;
        known = true;
      }
      dst[x] = last_number;
    }
  }
  return keep_packed(numbers, part.size(), source, picture);
}

// A reading shows a new number at nearly every poll, and growing a new
// text's coverage into its halo over the whole picture, with the text laid
// out and drawn twice, cost ten times drawing the text plainly. A glyph's
// coverage is the same wherever it stands, for the same place within a
// device pixel, and so is the halo it gives: each glyph's is made once, and
// a new text's halo is the greatest of its glyphs' halo numbers laid at
// their places. Where no two glyphs cover one pixel that is the whole
// text's halo, pixel for pixel: a pixel's coverage is then one glyph's, and
// the strongest of its neighbours' is the strongest over the glyphs. A text
// whose glyphs share a pixel (a mark over its letter, a tight pair) is made
// the whole way.

// A glyph's coverage and halo numbers, in device pixels from the pixel its
// position falls in.
struct glyph_piece_t {
  QRect ink;                           // empty for a glyph that draws nothing
  std::vector<std::uint8_t> cover;     // over `ink`, in rows of cover_line
  QRect halo;                          // `ink` grown by the halo's reach
  std::vector<std::uint16_t> numbers;  // over `halo`, in rows of numbers_line
  // Rows padded with clear pixels to whole steps of the row passes, and the
  // halo's a step further: a row is laid in whole steps, at any place.
  int cover_line = 0;
  int numbers_line = 0;
  bool whole = true;                   // false where the drawing reached the edge of its room
};

struct glyph_piece_key_t {
  int font = 0;  // in kept_raw_fonts()
  quint32 glyph = 0;
  int fx = 0, fy = 0;  // where the position falls in its device pixel, in 64ths
  int dpr = 1;
  double reach = 0;
  bool operator==(const glyph_piece_key_t&) const = default;
};

size_t qHash(const glyph_piece_key_t& k, size_t seed = 0) {
  return qHashMulti(seed, k.font, k.glyph, k.fx, k.fy, k.dpr, k.reach);
}

// The fonts the pieces were drawn in (a few sizes of the bars' typeface and
// the fallbacks of their names' scripts). Kept past the application's end,
// with the pieces: a font may not outlive Qt's font caches.
std::vector<QRawFont>& kept_raw_fonts() {
  static auto* fonts = new std::vector<QRawFont>;
  return *fonts;
}

QHash<glyph_piece_key_t, glyph_piece_t>& glyph_pieces() {
  static auto* pieces = new QHash<glyph_piece_key_t, glyph_piece_t>;
  return *pieces;
}

// The left edge of each glyph's box in its font, logical pixels from its
// position, by font and glyph.
QHash<quint64, double>& glyph_lefts() {
  static auto* lefts = new QHash<quint64, double>;
  return *lefts;
}

int raw_font_number(const QRawFont& raw) {
  std::vector<QRawFont>& fonts = kept_raw_fonts();
  const auto known = std::find(fonts.begin(), fonts.end(), raw);
  if (known != fonts.end()) return static_cast<int>(known - fonts.begin());
  fonts.push_back(raw);
  return static_cast<int>(fonts.size() - 1);
}

glyph_piece_t make_glyph_piece(const QRawFont& raw, quint32 glyph, int fx, int fy, int dpr,
                               const halo_levels_t& levels) {
  glyph_piece_t piece;
  const QRectF bound = raw.boundingRect(glyph);
  // Room past the font's box for what hinting and antialiasing add.
  constexpr int room = 3;
  const int left = static_cast<int>(std::floor(bound.left() * dpr)) - room;
  const int top = static_cast<int>(std::floor(bound.top() * dpr)) - room;
  const int w = static_cast<int>(std::ceil(bound.right() * dpr)) + room + 1 - left;
  const int h = static_cast<int>(std::ceil(bound.bottom() * dpr)) + room + 1 - top;
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) {
    piece.whole = false;
    return piece;
  }
  QImage mask = scratch_picture(0, w, h, QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(dpr);
  mask.fill(Qt::transparent);
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::TextAntialiasing);
    mp.setPen(Qt::white);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    mp.drawGlyphRun(QPointF((fx / 64.0 - left) / dpr, (fy / 64.0 - top) / dpr), run);
  }
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(row[x]) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  if (x1 < 0) return piece;
  piece.whole = x0 > 0 && y0 > 0 && x1 < w - 1 && y1 < h - 1;
  piece.ink = QRect(QPoint(x0 + left, y0 + top), QPoint(x1 + left, y1 + top));
  const int iw = x1 - x0 + 1;
  const int ih = y1 - y0 + 1;
  piece.cover_line = (iw + 15) / 16 * 16;
  piece.cover.assign(static_cast<std::size_t>(piece.cover_line) * static_cast<std::size_t>(ih), 0);
  for (int y = 0; y < ih; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y0 + y)) + x0;
    for (int x = 0; x < iw; ++x)
      piece.cover[static_cast<std::size_t>(y * piece.cover_line + x)] = static_cast<std::uint8_t>(qAlpha(row[x]));
  }
  const QImage ink(mask.constScanLine(y0) + static_cast<qsizetype>(x0) * 4, iw, ih, mask.bytesPerLine(),
                   QImage::Format_ARGB32_Premultiplied);
  static std::vector<std::uint32_t> spread;
  spread_halo(ink, levels, spread);
  const int k = levels.k;
  piece.halo = piece.ink.adjusted(-k, -k, k, k);
  const int hw = piece.halo.width();
  piece.numbers_line = (hw + 7) / 8 * 8 + 8;
  piece.numbers.assign(static_cast<std::size_t>(piece.numbers_line) * static_cast<std::size_t>(piece.halo.height()), 0);
  for (int y = 0; y < piece.halo.height(); ++y)
    std::copy_n(spread.begin() + static_cast<std::ptrdiff_t>(y) * hw, hw,
                piece.numbers.begin() + static_cast<std::ptrdiff_t>(y) * piece.numbers_line);
  return piece;
}

// A text's glyphs as Qt lays them out, and the line's ascent.
struct shaped_text_t {
  QList<QGlyphRun> runs;
  double line_ascent = 0;
};

std::optional<shaped_text_t> shape_text(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return std::nullopt;
  return shaped_text_t{layout.glyphRuns(), line.ascent()};
}

// A reading's texts differ from one poll to the next in their digits only,
// and laying a text out (shaping it) cost more than the rest of making its
// picture. Where each of a font's digits is one glyph of its own, and a
// glyph's place follows from the pairs before it (its advance, kerned by
// the glyph after it), a number's glyphs are those of its pattern, every
// digit a nought, laid out once: the digits' own glyphs are put in, and the
// glyphs after a digit moved by what its pairs' advances differ from the
// nought's. What the font does is checked once, by laying out texts that
// set every digit beside every other, and beside each other character met.
struct beside_t {
  bool usable = false;
  std::array<std::int64_t, 10> digit_then{};  // advance of each digit followed by the character, 64ths
  std::array<std::int64_t, 10> then_digit{};  // advance of the character followed by each digit
};

struct digit_font_t {
  QRawFont raw;
  std::array<quint32, 10> glyph{};
  std::array<std::array<std::int64_t, 10>, 10> pair{};  // advance of a digit followed by a digit
  QHash<char16_t, beside_t> beside;
};

struct pattern_t {
  bool usable = false;
  shaped_text_t shaped;
  std::vector<std::pair<int, int>> chars;  // each character's glyph: run, glyph
};

struct number_font_t {
  QString font_key;
  QFont font;
  bool checked = false;
  bool usable = false;
  digit_font_t digits;
  QHash<QString, pattern_t> patterns;
};

// `text` laid out in `font` as one glyph of `raw` for each character, in
// their order, on the baseline: the glyphs, and the advance from each to
// the next (64ths of a pixel). False where it is not laid out so.
bool plain_glyphs(const QString& text, const QFont& font, const QRawFont& raw, QList<quint32>& glyphs,
                  std::vector<std::int64_t>& advance) {
  const std::optional<shaped_text_t> shaped = shape_text(text, font);
  if (!shaped || shaped->runs.size() != 1) return false;
  const QGlyphRun& run = shaped->runs.front();
  if (run.rawFont() != raw || run.isRightToLeft()) return false;
  glyphs = run.glyphIndexes();
  const QList<QPointF> at = run.positions();
  if (glyphs.size() != text.size() || at.size() != glyphs.size()) return false;
  advance.clear();
  for (qsizetype i = 0; i < at.size(); ++i) {
    if (at[i].y() != shaped->line_ascent) return false;
    if (i > 0) advance.push_back(std::llround((at[i].x() - at[i - 1].x()) * 64));
  }
  return true;
}

void check_digits(number_font_t& f) {
  f.checked = true;
  const std::optional<shaped_text_t> zero = shape_text(QStringLiteral("0"), f.font);
  if (!zero || zero->runs.size() != 1) return;
  f.digits.raw = zero->runs.front().rawFont();
  // Every digit followed by every other and by itself, in pairs "00" "01"
  // ... "99": a pair's advance is the same where the pairs meet.
  QString all;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) {
      all += QChar(u'0' + a);
      all += QChar(u'0' + b);
    }
  QList<quint32> glyphs;
  std::vector<std::int64_t> advance;
  if (!plain_glyphs(all, f.font, f.digits.raw, glyphs, advance)) return;
  for (qsizetype i = 0; i < 20; i += 2) f.digits.glyph[static_cast<std::size_t>(i / 2)] = glyphs[i + 1];
  for (qsizetype i = 0; i < all.size(); ++i)
    if (glyphs[i] != f.digits.glyph[static_cast<std::size_t>(all[i].unicode() - u'0')]) return;
  for (std::size_t k = 0; k < 100; ++k) f.digits.pair[k / 10][k % 10] = advance[2 * k];
  for (std::size_t k = 0; k + 1 < 100; ++k)
    if (advance[2 * k + 1] != f.digits.pair[k % 10][(k + 1) / 10]) return;
  f.usable = true;
}

// How the digits stand beside `c`, before it and after it.
const beside_t& digits_beside(number_font_t& f, QChar c) {
  const auto known = f.digits.beside.constFind(c.unicode());
  if (known != f.digits.beside.constEnd()) return *known;
  // "0c1c2c ... 9c0": every digit before c and after it.
  QString text;
  for (int d = 0; d < 10; ++d) {
    text += QChar(u'0' + d);
    text += c;
  }
  text += QChar(u'0');
  beside_t b;
  QList<quint32> glyphs;
  std::vector<std::int64_t> advance;
  b.usable = plain_glyphs(text, f.font, f.digits.raw, glyphs, advance);
  for (qsizetype i = 0; b.usable && i < text.size(); ++i)
    b.usable = i % 2 == 0 ? glyphs[i] == f.digits.glyph[static_cast<std::size_t>(text[i].unicode() - u'0')]
                          : glyphs[i] == glyphs[1];
  for (std::size_t d = 0; b.usable && d < 10; ++d) {
    b.digit_then[d] = advance[2 * d];
    b.then_digit[(d + 1) % 10] = advance[2 * d + 1];
  }
  return *f.digits.beside.insert(c.unicode(), b);
}

number_font_t& number_font(const halo_style_t& style) {
  // Kept past the application's end: a font may not outlive Qt's caches.
  static auto* fonts = new std::vector<number_font_t>;
  auto known = std::find_if(fonts->begin(), fonts->end(),
                            [&](const number_font_t& f) { return f.font_key == style.font_key; });
  if (known != fonts->end()) return *known;
  if (fonts->size() >= 8) fonts->pop_back();
  number_font_t f;
  f.font_key = style.font_key;
  f.font = style.font;
  return *fonts->insert(fonts->begin(), std::move(f));
}

const pattern_t& number_pattern(number_font_t& f, const QString& pattern) {
  const auto known = f.patterns.constFind(pattern);
  if (known != f.patterns.constEnd()) return *known;
  if (f.patterns.size() >= 256) f.patterns.clear();
  pattern_t p;
  bool usable = true;
  for (qsizetype i = 0; usable && i < pattern.size(); ++i) {
    if (pattern[i] != u'0') continue;
    if (i > 0 && pattern[i - 1] != u'0') usable = digits_beside(f, pattern[i - 1]).usable;
    if (usable && i + 1 < pattern.size() && pattern[i + 1] != u'0')
      usable = digits_beside(f, pattern[i + 1]).usable;
  }
  std::optional<shaped_text_t> shaped = usable ? shape_text(pattern, f.font) : std::nullopt;
  // In the digits' font alone: a text that falls back to another font for
  // some of its characters is laid out the whole way.
  if (shaped && shaped->runs.size() == 1) {
    for (qsizetype r = 0; usable && r < shaped->runs.size(); ++r) {
      const QGlyphRun& run = shaped->runs[r];
      usable = !run.isRightToLeft();
      const QList<quint32> glyphs = run.glyphIndexes();
      for (qsizetype g = 0; usable && g < glyphs.size(); ++g) {
        const qsizetype k = static_cast<qsizetype>(p.chars.size());
        // One glyph for each character, in their order; the noughts the
        // digits' font's.
        usable = k < pattern.size() && (pattern[k] != u'0' || (run.rawFont() == f.digits.raw &&
                                                                glyphs[g] == f.digits.glyph[0]));
        p.chars.emplace_back(static_cast<int>(r), static_cast<int>(g));
      }
    }
    p.usable = usable && static_cast<qsizetype>(p.chars.size()) == pattern.size();
    p.shaped = *shaped;
  }
  return *f.patterns.insert(pattern, std::move(p));
}

// `text` laid out in the style's font: from its pattern where it is a
// number the font lets be laid out so, else the whole way.
std::optional<shaped_text_t> shape_halo_text(const QString& text, const halo_style_t& style) {
  QString pattern = text;
  bool digits = false;
  for (QChar& c : pattern)
    if (c >= u'0' && c <= u'9') {
      c = u'0';
      digits = true;
    }
  if (!digits) return shape_text(text, style.font);
  number_font_t& f = number_font(style);
  if (!f.checked) check_digits(f);
  if (!f.usable) return shape_text(text, style.font);
  const pattern_t& p = number_pattern(f, pattern);
  if (!p.usable) return shape_text(text, style.font);
  const auto digit = [](QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; };
  // How much further the pair (a, b) advances than the pattern's pair.
  const auto moved = [&](QChar a, QChar b) -> std::int64_t {
    const int da = digit(a);
    const int db = digit(b);
    if (da >= 0 && db >= 0) return f.digits.pair[std::size_t(da)][std::size_t(db)] - f.digits.pair[0][0];
    if (da >= 0) {
      const beside_t& c = digits_beside(f, b);
      return c.digit_then[std::size_t(da)] - c.digit_then[0];
    }
    if (db >= 0) {
      const beside_t& c = digits_beside(f, a);
      return c.then_digit[std::size_t(db)] - c.then_digit[0];
    }
    return 0;
  };
  shaped_text_t shaped = p.shaped;
  static std::vector<QList<quint32>> glyphs;
  static std::vector<QList<QPointF>> places;
  glyphs.assign(static_cast<std::size_t>(shaped.runs.size()), {});
  places.assign(static_cast<std::size_t>(shaped.runs.size()), {});
  for (qsizetype r = 0; r < shaped.runs.size(); ++r) {
    glyphs[std::size_t(r)] = shaped.runs[r].glyphIndexes();
    places[std::size_t(r)] = shaped.runs[r].positions();
  }
  std::int64_t shift = 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    const auto [r, g] = p.chars[static_cast<std::size_t>(k)];
    if (shift != 0) places[std::size_t(r)][g].rx() += static_cast<double>(shift) / 64;
    if (const int d = digit(text[k]); d >= 0) glyphs[std::size_t(r)][g] = f.digits.glyph[std::size_t(d)];
    if (k + 1 < text.size()) shift += moved(text[k], text[k + 1]);
  }
  for (qsizetype r = 0; r < shaped.runs.size(); ++r) {
    shaped.runs[r].setGlyphIndexes(glyphs[std::size_t(r)]);
    shaped.runs[r].setPositions(places[std::size_t(r)]);
  }
  return shaped;
}

// Whether some pixel of a row is covered in both `a` and `b`.
bool both_cover(const std::uint8_t* a, const std::uint8_t* b, int n) {
  int i = 0;
  bool both = false;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i either_clear = _mm_set1_epi8(-1);
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    either_clear = _mm_and_si128(either_clear, _mm_or_si128(_mm_cmpeq_epi8(va, zero), _mm_cmpeq_epi8(vb, zero)));
  }
  both = _mm_movemask_epi8(either_clear) != 0xFFFF;
#endif
  for (; i < n; ++i) both |= (a[i] != 0) & (b[i] != 0);
  return both;
}

// dst = the greater of dst and src, along a row: coverages.
void greater_of(std::uint8_t* dst, const std::uint8_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_max_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
#endif
  for (; i < n; ++i) dst[i] = std::max(dst[i], src[i]);
}

// The same for halo numbers, which stay below 32768.
void greater_of(std::uint16_t* dst, const std::uint16_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
#endif
  for (; i < n; ++i) dst[i] = std::max(dst[i], src[i]);
}

// Packed numbers of `count` pixels from their halo numbers `n` and text
// coverage `c`: the halo's palette number where the text does not cover
// the pixel, the text pixel's learnt one where it does. False where a text
// pixel's number is not known yet.
bool pack_row_plain(const std::uint16_t* n, const std::uint8_t* c, const halo_levels_t& levels, std::uint16_t* out,
                    std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t v = c[i] == 0 ? levels.palette[n[i]]
                                     : levels.text_pool[static_cast<std::size_t>(levels.text_row[n[i]]) + c[i]];
    if (v < 0) return false;
    out[i] = static_cast<std::uint16_t>(v);
  }
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time, eight clear ones at once.
__attribute__((target("avx2"))) bool pack_row_by_eight(const std::uint16_t* n, const std::uint8_t* c,
                                                       const halo_levels_t& levels, std::uint16_t* out,
                                                       std::size_t count) {
  const int* halo = levels.palette.data();
  const int* row = levels.text_row.data();
  const int* pool = levels.text_pool.data();
  const __m128i clear = _mm_set1_epi16(static_cast<short>(levels.palette[0]));
  // The halo's numbers one after the other (see halo_palette_t::range).
  const bool linear = levels.linear;
  const __m256i base = _mm256_set1_epi32(levels.palette.front());
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i n8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
    const __m128i c8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + i));
    auto* to = reinterpret_cast<__m128i*>(out + i);
    if (_mm_testz_si128(_mm_or_si128(n8, c8), _mm_or_si128(n8, c8))) {
      _mm_storeu_si128(to, clear);
      continue;
    }
    const __m256i nn = _mm256_cvtepu16_epi32(n8);
    __m256i v = linear ? _mm256_add_epi32(nn, base) : _mm256_i32gather_epi32(halo, nn, 4);
    if (!_mm_testz_si128(c8, c8)) {
      const __m256i cc = _mm256_cvtepu8_epi32(c8);
      const __m256i text = _mm256_cmpgt_epi32(cc, zero);
      // Under a stroke the halo is mostly at its full: where every text
      // pixel of the eight has the same, their numbers lie in one row,
      // looked up once.
      const int text_bits = _mm_movemask_epi8(_mm_cmpeq_epi8(c8, _mm_setzero_si128())) ^ 0xffff;
      const std::uint16_t first = n[i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(text_bits)))];
      const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(n8, _mm_set1_epi16(static_cast<short>(first))));
      // Each text pixel's two bytes among the same ones.
      const int text_pairs = _mm_movemask_epi8(_mm_unpacklo_epi8(_mm_cmpeq_epi8(c8, _mm_setzero_si128()),
                                                                 _mm_cmpeq_epi8(c8, _mm_setzero_si128()))) ^ 0xffff;
      const bool one_row = (text_pairs & ~same) == 0;
      // Loads one by one: a gather cost more here. Every pixel's is read
      // (a clear one's lies in its row too) and the halo's kept for those.
      const std::uint8_t* k = c + i;
      __m256i t;
      if (one_row) {
        const int* r = pool + row[first];
        t = _mm256_setr_epi32(r[k[0]], r[k[1]], r[k[2]], r[k[3]], r[k[4]], r[k[5]], r[k[6]], r[k[7]]);
      } else {
        const std::uint16_t* h = n + i;
        t = _mm256_setr_epi32(pool[row[h[0]] + k[0]], pool[row[h[1]] + k[1]], pool[row[h[2]] + k[2]],
                              pool[row[h[3]] + k[3]], pool[row[h[4]] + k[4]], pool[row[h[5]] + k[5]],
                              pool[row[h[6]] + k[6]], pool[row[h[7]] + k[7]]);
      }
      v = _mm256_blendv_epi8(v, t, text);
    }
    if (_mm256_movemask_ps(_mm256_castsi256_ps(v)) != 0) return false;
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
    _mm_storeu_si128(to, _mm256_castsi256_si128(packed));
  }
  return pack_row_plain(n + i, c + i, levels, out + i, count - i);
}
#endif

// `part` of a composed text's halo numbers (rows of `ns`) and coverage (rows
// of `cs`) packed into `picture` where every pixel's number is known and
// the picture fits a block; false (nothing kept) otherwise.
bool pack_known(const std::uint16_t* numbers, std::size_t ns, const std::uint8_t* cover, std::size_t cs,
                const QRect& part, const halo_levels_t& levels, double dpr, int dpm_x, int dpm_y,
                halo_picture_t& picture) {
  const auto pw = static_cast<std::size_t>(part.width());
  const auto bytes = static_cast<qsizetype>(pw * static_cast<std::size_t>(part.height()) * sizeof(std::uint16_t));
  uchar* block = halo_blocks_t::instance().take(bytes);
  if (!block) return false;
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool by_eight = __builtin_cpu_supports("avx2");
  const auto row = by_eight ? pack_row_by_eight : pack_row_plain;
#else
  const auto row = pack_row_plain;
#endif
  auto* to = reinterpret_cast<std::uint16_t*>(block);
  for (int y = part.top(); y <= part.bottom(); ++y, to += pw) {
    const std::size_t from = static_cast<std::size_t>(part.left());
    if (!row(numbers + static_cast<std::size_t>(y) * ns + from, cover + static_cast<std::size_t>(y) * cs + from,
             levels, to, pw)) {
      halo_blocks_t::give_back(block);
      return false;
    }
  }
  picture.packed.reset(block);
  picture.serial = next_serial();
  picture.size = part.size();
  picture.dpr = dpr;
  picture.dpm_x = dpm_x;
  picture.dpm_y = dpm_y;
  return true;
}

// The picture make_halo_picture makes, from the text's glyphs' kept pieces,
// and packed into `picture` where it can be (its origin set either way);
// nothing where the text cannot be made so (see above), or the device's
// pixels are not whole multiples of logical ones.
std::optional<halo_drawing_t> compose_halo_picture(const QString& text, const halo_style_t& style,
                                                   halo_picture_t& picture) {
  QPointF& origin = picture.origin;
  if (style.dpr < 1 || style.dpr > 4 || style.dpr != std::floor(style.dpr)) return std::nullopt;
  const int dpr = static_cast<int>(style.dpr);
  const double reach = style.halo_w / 2 * dpr;
  const halo_levels_t& levels = halo_levels(reach, style.halo.rgba());
  // Halo numbers are kept in 16 bits, compared as signed.
  if (levels.pixel.size() > 32767) return std::nullopt;
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
      return std::nullopt;
  // A handful of fonts and a few thousand pieces in the running program:
  // past that, all begin anew (before a text, whose pieces stay put).
  if (kept_raw_fonts().size() >= 32 || glyph_pieces().size() > 2048) {
    kept_raw_fonts().clear();
    glyph_pieces().clear();
    glyph_lefts().clear();
  }
  const std::optional<shaped_text_t> shaped = shape_halo_text(text, style);
  // In one font: where some characters fall back to another, drawing the
  // whole text places the fallback's glyphs a little otherwise.
  if (!shaped || shaped->runs.size() != 1) return std::nullopt;
  const QList<QGlyphRun>& runs = shaped->runs;
  const double line_ascent = shaped->line_ascent;

  // Placed as make_halo_picture places the text: the picture's rows, and
  // the baseline's start, which moves right past a glyph reaching left of it.
  const int pad = static_cast<int>(std::ceil(style.halo_w / 2)) + 1;
  const int rows = static_cast<int>(std::ceil((std::ceil(style.height) + 2 * pad + 1) * dpr));
  origin = QPointF(pad, pad + style.ascent);
  struct placed_t {
    int font;
    quint32 glyph;
    QPointF at;  // from the baseline's start
  };
  static std::vector<placed_t> placed;
  placed.clear();
  double ink_left = 0;
  for (const QGlyphRun& run : runs) {
    const QRawFont raw = run.rawFont();
    // Glyphs this large are filled as shapes, the whole text's at once, not
    // drawn one by one from Qt's glyph cache.
    if (raw.pixelSize() * dpr >= 64) return std::nullopt;
    const int font = raw_font_number(raw);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
      const quint64 left_key = (quint64(unsigned(font)) << 32) | glyphs[i];
      auto left = glyph_lefts().constFind(left_key);
      if (left == glyph_lefts().constEnd()) left = glyph_lefts().insert(left_key, raw.boundingRect(glyphs[i]).left());
      ink_left = std::min(ink_left, at[i].x() + *left);
      placed.push_back({font, glyphs[i], at[i] - QPointF(0, line_ascent)});
    }
  }
  // The glyphs' boxes give the text's box as the font measures it: that is
  // asked for only where it reaches left of the baseline's start.
  if (ink_left < 0) origin.rx() = pad - std::min(0.0, QFontMetricsF(style.font).boundingRect(text).left());

  struct laid_t {
    const glyph_piece_t* piece;
    QPoint at;  // the device pixel the glyph's position falls in
  };
  static std::vector<laid_t> laid;
  laid.clear();
  static std::vector<glyph_piece_key_t> keys;
  keys.clear();
  QHash<glyph_piece_key_t, glyph_piece_t>& pieces = glyph_pieces();
  // The pieces first: a piece added may move the others.
  for (const placed_t& g : placed) {
    const auto x64 = static_cast<std::int64_t>(std::llround(64.0 * dpr * (origin.x() + g.at.x())));
    const auto y64 = static_cast<std::int64_t>(std::llround(64.0 * dpr * (origin.y() + g.at.y())));
    keys.push_back({g.font, g.glyph, static_cast<int>(x64 & 63), static_cast<int>(y64 & 63), dpr, reach});
    laid.push_back({nullptr, QPoint(static_cast<int>(x64 >> 6), static_cast<int>(y64 >> 6))});
    if (!pieces.contains(keys.back()))
      pieces.insert(keys.back(), make_glyph_piece(kept_raw_fonts()[static_cast<std::size_t>(g.font)], g.glyph,
                                                  keys.back().fx, keys.back().fy, dpr, levels));
  }
  QRect box;
  std::size_t inked = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const glyph_piece_t& piece = *pieces.constFind(keys[i]);
    const QPoint at = laid[i].at;
    if (!piece.whole) return std::nullopt;
    if (piece.ink.isEmpty()) continue;
    // Ink the whole picture would have cut off gives it no halo there.
    const QRect ink = piece.ink.translated(at);
    if (ink.left() < 0 || ink.top() < 0 || ink.bottom() >= rows) return std::nullopt;
    laid[inked++] = {&piece, at};
    box |= piece.halo.translated(at);
  }
  laid.resize(inked);
  if (laid.empty()) return halo_drawing_t{};
  // The picture's own edges; at a ratio above 1 on whole logical pixels.
  box = box.intersected(QRect(0, 0, box.right() + 1, rows));
  const auto down = [dpr](int v) { return v / dpr * dpr; };
  const auto up = [dpr](int v) { return (v + dpr - 1) / dpr * dpr; };
  box = QRect(QPoint(down(box.left()), down(box.top())), QPoint(up(box.right() + 1) - 1, up(box.bottom() + 1) - 1));
  const int bw = box.width();
  const int bh = box.height();
  // Rows with room for a piece's padded row laid at their last pixel.
  const auto cs = static_cast<std::size_t>((bw + 15) / 16 * 16 + 16);
  const auto ns = static_cast<std::size_t>((bw + 7) / 8 * 8 + 8);
  static std::vector<std::uint16_t> numbers;
  static std::vector<std::uint8_t> cover;
  numbers.resize(ns * static_cast<std::size_t>(bh));
  cover.resize(cs * static_cast<std::size_t>(bh));
  std::memset(numbers.data(), 0, numbers.size() * sizeof(std::uint16_t));
  std::memset(cover.data(), 0, cover.size());
  // Pixels two glyphs cover: their coverage is the glyphs' blended, not
  // either one's. The blend of two coverages, as Qt's drawing of the whole
  // text gives it, is learnt from drawings of the glyphs that met: after a
  // few texts of a font, the pairs its glyphs make are known.
  struct blends_t {
    std::array<std::uint8_t, 65536> value{};  // by the first coverage, then the second
    std::array<bool, 65536> known{};
  };
  static auto* blends = new blends_t;
  struct met_t {
    QPoint at;
    std::uint8_t under, over;
  };
  static std::vector<met_t> met;
  met.clear();
  bool unknown = false;
  for (const laid_t& g : laid) {
    const glyph_piece_t& piece = *g.piece;
    const QRect ink = piece.ink.translated(g.at - box.topLeft());
    for (int y = 0; y < ink.height(); ++y) {
      const std::uint8_t* src =
          piece.cover.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(piece.cover_line);
      std::uint8_t* dst = cover.data() + static_cast<std::size_t>(ink.top() + y) * cs + static_cast<std::size_t>(ink.left());
      // Without a branch on each pixel's coverage, which has no pattern to
      // predict; a row where two glyphs meet is looked at again.
      const std::size_t first_met = met.size();
      if (both_cover(dst, src, piece.cover_line))
        for (int x = 0; x < ink.width(); ++x)
          if (src[x] != 0 && dst[x] != 0) met.push_back({QPoint(ink.left() + x, ink.top() + y), dst[x], src[x]});
      greater_of(dst, src, piece.cover_line);
      for (std::size_t i = first_met; i < met.size(); ++i) {
        const std::size_t pair = std::size_t(met[i].under) << 8 | met[i].over;
        if (blends->known[pair])
          cover[static_cast<std::size_t>(met[i].at.y()) * cs + static_cast<std::size_t>(met[i].at.x())] =
              blends->value[pair];
        else
          unknown = true;
      }
    }
    const QRect halo = piece.halo.translated(g.at - box.topLeft());
    const QRect kept = halo.intersected(QRect(0, 0, bw, bh));
    for (int y = kept.top(); y <= kept.bottom(); ++y) {
      const std::uint16_t* src = piece.numbers.data() +
                                 static_cast<std::size_t>(y - halo.top()) * static_cast<std::size_t>(piece.numbers_line) +
                                 static_cast<std::size_t>(kept.left() - halo.left());
      std::uint16_t* dst = numbers.data() + static_cast<std::size_t>(y) * ns + static_cast<std::size_t>(kept.left());
      greater_of(dst, src, (kept.width() + 7) / 8 * 8);
    }
  }
  // Where the text lies in the picture, logical pixels.
  const QPointF text_at = origin - QPointF(0, line_ascent) - QPointF(box.topLeft()) / dpr;
  const auto cover_at = [&](const QPoint& at) -> std::uint8_t& {
    return cover[static_cast<std::size_t>(at.y()) * cs + static_cast<std::size_t>(at.x())];
  };
  if (unknown) {
    QImage mask = scratch_picture(0, bw, bh, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter& mp = scratch_painter(0, dpr);
    mp.setPen(Qt::white);
    for (const QGlyphRun& run : runs) mp.drawGlyphRun(text_at, run);
    for (const met_t& m : met) {
      const auto alpha = static_cast<std::uint8_t>(qAlpha(mask.pixel(m.at)));
      cover_at(m.at) = alpha;
      // Learnt where only two glyphs met.
      if (std::count_if(met.begin(), met.end(), [&](const met_t& o) { return o.at == m.at; }) != 1) continue;
      const std::size_t pair = std::size_t(m.under) << 8 | m.over;
      blends->value[pair] = alpha;
      blends->known[pair] = true;
    }
  }
  // Grown as the whole text's coverage is: a few pixels, each giving at
  // least the halo its glyphs gave it.
  for (const met_t& m : met) {
    const std::size_t alpha = cover_at(m.at);
    for (const halo_levels_t::ring_t& ring : levels.rings) {
      const auto n = static_cast<std::uint16_t>(ring.number[alpha]);
      for (const QPoint& d : ring.taps) {
        const QPoint to = m.at - d;
        if (to.x() < 0 || to.y() < 0 || to.x() >= bw || to.y() >= bh) continue;
        std::uint16_t& v =
            numbers[static_cast<std::size_t>(to.y()) * ns + static_cast<std::size_t>(to.x())];
        v = std::max(v, n);
      }
    }
  }
  // The drawn part: where the halo or the text shows.
  int top = bh, bottom = -1, left = bw, right = -1;
  for (int y = 0; y < bh; ++y) {
    const std::uint16_t* n = numbers.data() + static_cast<std::size_t>(y) * ns;
    const std::uint8_t* c = cover.data() + static_cast<std::size_t>(y) * cs;
    int first = -1, last = -1;
#if defined(__SSE2__)
    // Eight at a time (the rows' padding is clear): two bits a pixel shown.
    const __m128i below = _mm_set1_epi16(static_cast<short>(levels.shown - 1));
    const __m128i none = _mm_setzero_si128();
    for (int x = 0; x < bw; x += 8) {
      const __m128i nn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + x));
      const __m128i cc = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + x)), none);
      const auto bits = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(nn, below), _mm_cmpgt_epi16(cc, none))));
      if (bits == 0) continue;
      if (first < 0) first = x + __builtin_ctz(bits) / 2;
      last = x + (31 - __builtin_clz(bits)) / 2;
    }
#else
    for (int x = 0; x < bw; ++x)
      if (n[x] >= levels.shown || c[x] != 0) {
        if (first < 0) first = x;
        last = x;
      }
#endif
    if (first < 0) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return halo_drawing_t{};
  const auto down_l = [dpr](int v) { return v / dpr * dpr; };
  const QRect part(QPoint(down_l(left), down_l(top)), QPoint(up(right + 1) - 1, up(bottom + 1) - 1));
  // Every halo pixel's number in the palette, found once for the levels.
  halo_palette_t& palette = halo_palette_t::instance();
  bool fits = true;
  if (levels.palette.front() < 0)
    if (const int base = palette.range(levels.reach, levels.halo, levels.pixel); base >= 0)
    {
      for (std::size_t v = 0; v < levels.pixel.size(); ++v) levels.palette[v] = base + static_cast<int>(v);
      levels.linear = true;
    }
  if (levels.palette.front() < 0)
    for (std::size_t v = 0; fits && v < levels.pixel.size(); ++v) {
      std::uint16_t given = 0;
      fits = palette.number(levels.pixel[v], given);
      if (fits) levels.palette[v] = given;
    }
  if (!fits) {
    std::fill(levels.palette.begin(), levels.palette.end(), -1);
    levels.linear = false;
  }
  levels.text_for(style.color.rgba());
  const QPoint crop = (box.topLeft() + part.topLeft()) / dpr;
  const int dpm_x = static_cast<int>(std::lround(style.dpi_x / 0.0254));
  const int dpm_y = static_cast<int>(std::lround(style.dpi_y / 0.0254));
  // Where every pixel's number is known (no glyphs met, the text's pixels
  // over these halo pixels met before), the picture is packed straight from
  // the numbers, the text not drawn.
  const auto met_key = [&](const met_t& m) {
    const std::uint16_t n = numbers[static_cast<std::size_t>(m.at.y()) * ns + static_cast<std::size_t>(m.at.x())];
    return std::uint32_t(n) << 16 | std::uint32_t(m.under) << 8 | m.over;
  };
  const auto met_once = [&](const met_t& m) {
    return std::count_if(met.begin(), met.end(), [&](const met_t& o) { return o.at == m.at; }) == 1;
  };
  const auto cover_of = [&](const QPoint& at) -> std::uint8_t& {
    return cover[static_cast<std::size_t>(at.y()) * cs + static_cast<std::size_t>(at.x())];
  };
  // Where glyphs met, their pixels' numbers are looked up apart and put in
  // last, the halo's packed under them meanwhile.
  static std::vector<std::uint16_t> met_numbers;
  met_numbers.clear();
  bool known = fits;
  for (std::size_t i = 0; known && i < met.size(); ++i) {
    const auto found = met_once(met[i]) ? levels.met_pixels.constFind(met_key(met[i])) : levels.met_pixels.constEnd();
    known = found != levels.met_pixels.constEnd();
    if (known) met_numbers.push_back(*found);
  }
  if (known) {
    static std::vector<std::uint8_t> met_cover;
    met_cover.clear();
    for (const met_t& m : met) met_cover.push_back(std::exchange(cover_of(m.at), 0));
    if (pack_known(numbers.data(), ns, cover.data(), cs, part, levels, double(dpr), dpm_x, dpm_y, picture)) {
      auto* packed = reinterpret_cast<std::uint16_t*>(const_cast<uchar*>(picture.packed.get()));
      for (std::size_t i = 0; i < met.size(); ++i)
        packed[static_cast<std::size_t>(met[i].at.y() - part.top()) * static_cast<std::size_t>(part.width()) +
               static_cast<std::size_t>(met[i].at.x() - part.left())] = met_numbers[i];
      return halo_drawing_t{QImage(), part, crop, true};
    }
    // Not known after all: the coverage where glyphs met back for the
    // whole way below.
    for (std::size_t i = met.size(); i-- > 0;) cover_of(met[i].at) = met_cover[i];
  }
  QImage out = scratch_picture(1, bw, bh, QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(dpr);
  out.setDotsPerMeterX(dpm_x);
  out.setDotsPerMeterY(dpm_y);
  // The halo's colour pixels, and its pixels packed straight from their
  // numbers; the text's, where the glyphs lie, from their colours below.
  static std::vector<std::uint16_t> packed;
  const auto pw = static_cast<std::size_t>(part.width());
  packed.resize(pw * static_cast<std::size_t>(part.height()));
  std::uint16_t* to = packed.data();
  for (int y = part.top(); y <= part.bottom(); ++y) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    const std::uint16_t* n = numbers.data() + static_cast<std::size_t>(y) * ns;
    if (!fits) {
      for (int x = part.left(); x <= part.right(); ++x) dst[x] = levels.pixel[n[x]];
      continue;
    }
    for (int x = part.left(); x <= part.right(); ++x) {
      dst[x] = levels.pixel[n[x]];
      *to++ = static_cast<std::uint16_t>(levels.palette[n[x]]);
    }
  }
  // The text over its halo, in the glyphs already laid out.
  QPainter& op = scratch_painter(1, dpr);
  op.setPen(style.color);
  for (const QGlyphRun& run : runs) op.drawGlyphRun(text_at, run);

  // A text pixel's colour is the text's blend over its halo pixel, so the
  // same for the same halo number and coverage: its palette number is kept
  // by the two, in a table of the levels for the text's colour. Where two
  // glyphs met the blend is two, and the colour is looked up itself (their
  // coverage is not needed past here).
  // Where glyphs met first, looked up by colour; then left out of the rest.
  for (const met_t& m : met) {
    std::uint8_t& c = cover[static_cast<std::size_t>(m.at.y()) * cs + static_cast<std::size_t>(m.at.x())];
    if (!fits || c == 0 || !part.contains(m.at)) continue;
    std::uint16_t number = 0;
    fits = palette.number(reinterpret_cast<const QRgb*>(out.constScanLine(m.at.y()))[m.at.x()], number);
    if (fits && met_once(m)) levels.met_pixels.insert(met_key(m), number);
    packed[static_cast<std::size_t>(m.at.y() - part.top()) * pw + static_cast<std::size_t>(m.at.x() - part.left())] =
        number;
    c = 0;
  }
  for (std::size_t i = 0; fits && i < laid.size(); ++i) {
    const QRect ink = laid[i].piece->ink.translated(laid[i].at - box.topLeft()).intersected(part);
    for (int y = ink.top(); fits && y <= ink.bottom(); ++y) {
      const auto* src = reinterpret_cast<const QRgb*>(out.constScanLine(y));
      const std::uint8_t* c = cover.data() + static_cast<std::size_t>(y) * cs;
      const std::uint16_t* n = numbers.data() + static_cast<std::size_t>(y) * ns;
      std::uint16_t* dst = packed.data() + static_cast<std::size_t>(y - part.top()) * pw;
      for (int x = ink.left(); x <= ink.right(); ++x) {
        if (c[x] == 0) continue;
        std::int32_t& kept = levels.text_number(n[x], c[x]);
        if (kept < 0) {
          std::uint16_t number = 0;
          if (!(fits = palette.number(src[x], number))) break;
          kept = number;
        }
        dst[x - part.left()] = static_cast<std::uint16_t>(kept);
      }
    }
  }
  if (fits && keep_packed(packed, part.size(), out, picture)) return halo_drawing_t{out, part, crop, true};
  return halo_drawing_t{out, part, crop, false};
}

// Colours by number: out[i] = colours[number[i]].
#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels in one gather where the processor has one: a reading's
// picture is unpacked at each poll it is drawn at.
__attribute__((target("avx2"))) void unpack_by_eight(const QRgb* colours, const std::uint16_t* number, QRgb* out,
                                                     std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i at = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(number + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), at, 4));
  }
  for (; i < count; ++i) out[i] = colours[number[i]];
}
#endif

void unpack(const QRgb* colours, const std::uint16_t* number, QRgb* out, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool by_eight = __builtin_cpu_supports("avx2");
  if (by_eight) {
    unpack_by_eight(colours, number, out, count);
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) out[i] = colours[number[i]];
}

// A packed picture's colour pixels. A bar draws its name's picture at every
// paint and a reading's picture often a few times running: a picture drawn
// again soon after is kept unpacked in one of a few slots, so that it is not
// unpacked at each paint, while a picture drawn once (a reading gone at the
// next poll) is unpacked into a buffer of its own and left there. Pictures
// are drawn on the window thread only.
class unpacked_pictures_t {
 public:
  // The picture's colour pixels, valid until the next call.
  static const QImage& of(const halo_picture_t& picture) {
    static auto* kept = new unpacked_pictures_t;
    return kept->find(picture);
  }

 private:
  struct slot_t {
    std::uint64_t serial = 0;
    std::vector<QRgb> pixels;
    QImage image;  // over `pixels`
    // What `image` was made with.
    const QRgb* image_over = nullptr;
    QSize image_size;
    qreal image_dpr = 0;
    int image_dpm_x = 0, image_dpm_y = 0;
  };
  static constexpr std::size_t slot_count = 128;
  static constexpr std::size_t seen_count = 1024;
  // Pictures of more pixels than this are not kept in a slot.
  static constexpr std::size_t slot_pixels = 2048;

  const QImage& find(const halo_picture_t& picture) {
    slot_t& slot = slots_[picture.serial % slot_count];
    if (slot.serial == picture.serial) return slot.image;
    const std::size_t count = std::size_t(picture.size.width()) * std::size_t(picture.size.height());
    std::uint64_t& seen = seen_[picture.serial % seen_count];
    const bool again = seen == picture.serial;
    seen = picture.serial;
    if (!again || count > slot_pixels) {
      fill(once_, picture, count);
      return once_.image;
    }
    // A slot that held a larger picture gives its room back.
    if (slot.pixels.capacity() > 2 * count) std::vector<QRgb>().swap(slot.pixels);
    fill(slot, picture, count);
    return slot.image;
  }

  static void fill(slot_t& slot, const halo_picture_t& picture, std::size_t count) {
    slot.serial = picture.serial;
    // Grown only (a shorter size would write the grown part again next time).
    if (slot.pixels.size() < count) slot.pixels.resize(count);
    QRgb* out = slot.pixels.data();
    unpack(halo_palette_t::instance().colours(), reinterpret_cast<const std::uint16_t*>(picture.packed.get()), out,
           count);
    // The picture over the pixels is made anew only where they moved or
    // it differs in size or resolution: the buffer of pictures drawn once
    // holds one of the same size time after time.
    if (out == slot.image_over && picture.size == slot.image_size && picture.dpr == slot.image_dpr &&
        picture.dpm_x == slot.image_dpm_x && picture.dpm_y == slot.image_dpm_y)
      return;
    const int w = picture.size.width();
    slot.image = QImage(reinterpret_cast<const uchar*>(out), w, picture.size.height(),
                        qsizetype(w) * qsizetype(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied);
    slot.image.setDevicePixelRatio(picture.dpr);
    slot.image.setDotsPerMeterX(picture.dpm_x);
    slot.image.setDotsPerMeterY(picture.dpm_y);
    slot.image_over = out;
    slot.image_size = picture.size;
    slot.image_dpr = picture.dpr;
    slot.image_dpm_x = picture.dpm_x;
    slot.image_dpm_y = picture.dpm_y;
  }

  std::array<slot_t, slot_count> slots_;
  std::array<std::uint64_t, seen_count> seen_{};
  slot_t once_;
};

// Whole pixels: a picture drawn at a fraction would be resampled. Placed as
// the whole picture would be, then moved to its drawn part.
void draw_halo_picture(QPainter& p, const halo_style_t& style, const QRectF& at, const halo_picture_t& picture) {
  if (picture.image.isNull() && !picture.packed) return;
  const QPointF baseline(at.left(), at.top() + style.ascent);
  const QPoint topleft = (baseline - picture.origin).toPoint() + picture.crop;
  // On a plain picture (a bar's frame) the numbers are blended straight
  // over it: the same pixels, without unpacking them first.
  QPoint move;
  int scale = 1;
  if (picture.packed) {
    QImage* target = widgets::plain_raster_target(p, move, scale);
    if (target && picture.dpr == scale) {
      widgets::blend_numbered(*target, topleft * scale + move, halo_palette_t::instance().colours(),
                              reinterpret_cast<const std::uint16_t*>(picture.packed.get()), picture.size);
      return;
    }
  }
  if (picture.packed)
    p.drawImage(topleft, unpacked_pictures_t::of(picture));
  else
    p.drawImage(topleft, picture.image);
}

halo_made_t made;

// The kept pictures, by the bytes of their colour pixels (see halo_text_at).
QCache<halo_key_t, halo_picture_t>& halo_pictures() {
  static QCache<halo_key_t, halo_picture_t> cache(10 << 20);
  return cache;
}

}  // namespace

halo_made_t halo_pictures_made() { return made; }

halo_memory_t halo_pictures_memory() {
  halo_memory_t m;
  m.colour_bytes = static_cast<std::size_t>(halo_pictures().totalCost());
  // A picture too large for a block (a text far larger than a bar's) holds
  // colour pixels of its own, not counted here.
  m.kept_bytes = halo_blocks_t::instance().out_bytes();
  return m;
}

halo_style_t halo_style(const QPainter& p, const QColor& color, const QColor& halo) {
  const QPaintDevice* dev = p.device();
  halo_style_t s;
  s.font = p.font();
  s.dpr = dev ? dev->devicePixelRatioF() : 1.0;
  s.dpi_x = dev ? dev->logicalDpiX() : 96;
  s.dpi_y = dev ? dev->logicalDpiY() : 96;
  // A font's key is spelled out only when it is not one of the last few
  // fonts, and its metrics are kept with it: asking for them again on every
  // text cost a fifth of drawing it. Kept past the application's end: a font
  // may not outlive Qt's font caches.
  struct font_key_t {
    QFont font;
    QString key;
    double height = 0;
    double ascent = 0;
  };
  static auto* fonts = new std::vector<font_key_t>;
  auto known = std::find_if(fonts->begin(), fonts->end(), [&](const font_key_t& f) { return f.font == s.font; });
  if (known == fonts->end()) {
    if (fonts->size() >= 8) fonts->pop_back();
    const QFontMetricsF fm(s.font);
    known = fonts->insert(fonts->begin(), {s.font, s.font.key(), fm.height(), fm.ascent()});
  }
  s.font_key = known->key;
  s.ascent = known->ascent;
  s.height = known->height;
  s.halo_w = std::max(1.5, known->height / 9.0);
  s.color = color;
  s.halo = halo;
  s.hash = qHashMulti(0, s.font_key, color.rgba(), halo.rgba(), s.dpr, s.dpi_x, s.dpi_y);
  return s;
}

void halo_text_at(QPainter& p, const QRectF& at, const QString& text, const QColor& color,
                  const QColor& halo) {
  if (text.isEmpty()) return;
  halo_text_at(p, halo_style(p, color, halo), at, text);
}

namespace {

halo_key_t halo_key(const halo_style_t& style, const QString& text) {
  return {text,        style.font_key, style.color.rgba(), style.halo.rgba(), style.dpr,
          style.dpi_x, style.dpi_y,    qHash(text, style.hash)};
}

// A new text's picture, not yet kept, and what the cache weighs it at.
halo_picture_t* make_kept_picture(const halo_style_t& style, const QString& text, qsizetype& cost) {
  auto* picture = new halo_picture_t;
  std::optional<halo_drawing_t> composed = compose_halo_picture(text, style, *picture);
  ++(composed ? made.from_glyphs : made.whole);
  if (!composed)
    composed = make_halo_picture(text, style.font, style.color, style.halo, style.halo_w, style.dpi_x, style.dpi_y,
                                 style.dpr, picture->origin);
  const auto& [whole, part, crop, packed] = *composed;
  // Where nothing shows, nothing is kept (copy() of an empty rectangle
  // would copy it all).
  if (!part.isEmpty() && !packed && !pack_halo_picture(whole, part, *picture)) {
    const QImage blocked = halo_blocks_t::instance().copy(whole, part);
    picture->image = blocked.isNull() ? whole.copy(part) : blocked;  // out of the scratch buffer
  }
  picture->crop = crop;
  // The cache weighs a picture by its colour pixels, packed or not: it
  // keeps as many texts as it did before they were packed, so as few are
  // drawn anew, in half the memory. At least one: the empty
  // picture of a text of spaces is kept too.
  cost = std::max<qsizetype>(1, qsizetype(part.width()) * part.height() * qsizetype(sizeof(QRgb)));
  return picture;
}

// The pixels draw_halo_picture covers, in logical pixels.
QRect picture_reach(const halo_style_t& style, const QRectF& at, const halo_picture_t& picture) {
  if (picture.image.isNull() && !picture.packed) return {};
  const QPointF baseline(at.left(), at.top() + style.ascent);
  const QPoint topleft = (baseline - picture.origin).toPoint() + picture.crop;
  const QSize device = picture.packed ? picture.size : picture.image.size();
  const qreal dpr = picture.packed ? picture.dpr : picture.image.devicePixelRatio();
  return {topleft, QSize(static_cast<int>(std::ceil(device.width() / dpr)),
                         static_cast<int>(std::ceil(device.height() / dpr)))};
}

}  // namespace

QRect halo_text_reach(const halo_style_t& style, const QRectF& at, const QString& text) {
  if (text.isEmpty()) return {};
  QCache<halo_key_t, halo_picture_t>& cache = halo_pictures();
  const halo_key_t key = halo_key(style, text);
  if (const halo_picture_t* kept = cache.object(key)) return picture_reach(style, at, *kept);
  qsizetype cost = 0;
  halo_picture_t* picture = make_kept_picture(style, text, cost);
  const QRect reach = picture_reach(style, at, *picture);
  cache.insert(key, picture, cost);
  return reach;
}

void halo_text_at(QPainter& p, const halo_style_t& style, const QRectF& at, const QString& text) {
  if (text.isEmpty()) return;
  // An even outline round every glyph: a plain offset shadow turns points
  // into commas at small sizes.

  // The bars show their readings' texts again and again: a moving reading
  // soon comes back to a value it showed before, and drawing a text's halo
  // anew costs far more than keeping it. What the status panel and the
  // readings page showed through six minutes of the simulator's engine took
  // about 2700 pictures, 8.7 MB (3.2 kilobytes each, their clear rows and
  // columns left out): with room for half of them, a third of the texts were
  // drawn anew at every poll. The room is also what a long drive adds to the
  // program's memory; the readings page alone holds about 7.7 MB through a
  // minute of the engine model, and with room for 2 MB it drew 25 times
  // as many pictures anew, however cheap a new one became.
  QCache<halo_key_t, halo_picture_t>& cache = halo_pictures();
  const halo_key_t key = halo_key(style, text);
  const halo_picture_t* kept = cache.object(key);
  if (!kept) {
    qsizetype cost = 0;
    halo_picture_t* picture = make_kept_picture(style, text, cost);
    // Drawn before it is kept: a cache may let go of what it is given at once.
    draw_halo_picture(p, style, at, *picture);
    cache.insert(key, picture, cost);
    return;
  }
  draw_halo_picture(p, style, at, *kept);
}

}  // namespace ab_paint
