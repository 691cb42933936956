#include "mapping/paint_util.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/line_clip.h"
#include "mapping/graph_logic.h"
#include "platform/float_format.h"

namespace mapping_paint {

namespace {

constexpr int coordinate_limit = 100000;
constexpr std::uint32_t white_key = 0xFFFFFF;
constexpr long double screen_dpi = 96;
constexpr long double points_per_inch = 72;

int held(int v) { return std::clamp(v, -coordinate_limit, coordinate_limit); }

bool is_white(const std::uint8_t* bgr) { return bgr[0] == 0xFF && bgr[1] == 0xFF && bgr[2] == 0xFF; }

// blend_bitmap's sum for one byte: the target's kept, the source's weighed.
std::uint8_t mix_byte(int d, int s, long double keep, long double f) {
  const long double v = d * keep + s * f;
  return v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

// Sets the painter's font; that font's measures on the painter's device.
QFontMetrics font_metrics_in(QPainter& p, const QFont& font) {
  p.setFont(font);
  return p.fontMetrics();
}

}  // namespace

int px(long double v) {
  if (!std::isfinite(static_cast<double>(v))) return 0;
  return static_cast<int>(std::clamp<long double>(std::trunc(v), -1e6L, 1e6L));
}

QColor colour(std::uint32_t bgr) { return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                                                  static_cast<int>((bgr >> 16) & 0xFF)); }

QPen solid_pen(std::uint32_t bgr, int width) {
  QPen pen(colour(bgr));
  pen.setWidth(std::max(width, 1));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QPen dotted_pen(std::uint32_t bgr) {
  QPen pen(colour(bgr));
  pen.setWidth(1);
  pen.setStyle(Qt::DotLine);
  return pen;
}

namespace {

// The picture the painter draws straight onto, pixel for pixel, when a
// line from a to b there (bounded by `reach`) may be set in its memory:
// level or upright, wholly on it, no clip, transform, antialiasing or
// blending. Else null.
QImage* straight_onto(QPainter& p, QPoint a, QPoint b, const QRect& reach) {
  QPaintDevice* const device = p.device();
  auto* const picture = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  const bool straight = picture && picture->isDetached() && !p.hasClipping() && p.deviceTransform().isIdentity() &&
                        !p.testRenderHint(QPainter::Antialiasing) && p.opacity() == 1.0 &&
                        p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        (picture->format() == QImage::Format_RGB32 ||
                         picture->format() == QImage::Format_ARGB32_Premultiplied) &&
                        (a.x() == b.x() || a.y() == b.y()) && picture->rect().contains(reach);
  return straight ? picture : nullptr;
}

}  // namespace

void dotted_line(QPainter& p, QPoint a, QPoint b, std::uint32_t bgr) {
  const QRect reach(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  QImage* const picture = straight_onto(p, a, b, reach);
  if (!picture) {
    p.setPen(dotted_pen(bgr));
    p.drawLine(a, b);
    return;
  }
  // The pixels go where the painter draws, in its own memory.
  const QRgb dot = colour(bgr).rgba();
  const int dx = b.x() > a.x() ? 3 : b.x() < a.x() ? -3 : 0;
  const int dy = b.y() > a.y() ? 3 : b.y() < a.y() ? -3 : 0;
  const int length = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
  uchar* const bits = picture->bits();
  const qsizetype row = picture->bytesPerLine();
  QPoint at = a;
  for (int walked = 0; walked <= length; walked += 3, at += QPoint(dx, dy))
    reinterpret_cast<QRgb*>(bits + at.y() * row)[at.x()] = dot;
}

void solid_line(QPainter& p, QPoint a, QPoint b, std::uint32_t bgr, int width) {
  const int w = std::max(width, 1);  // as solid_pen
  const int across = w / 2;
  // Along the line from the lower end to the pixel before the higher one.
  const QRect fill = a.y() == b.y()
                         ? QRect(QPoint(std::min(a.x(), b.x()), a.y() - across), QSize(std::abs(b.x() - a.x()), w))
                         : QRect(QPoint(a.x() - across, std::min(a.y(), b.y())), QSize(w, std::abs(b.y() - a.y())));
  QImage* const picture = a != b ? straight_onto(p, a, b, fill) : nullptr;
  if (!picture) {
    p.setPen(solid_pen(bgr, width));
    p.drawLine(a, b);
    return;
  }
  const QRgb ink = colour(bgr).rgba();
  uchar* const bits = picture->bits();
  const qsizetype row = picture->bytesPerLine();
  for (int y = fill.top(); y <= fill.bottom(); ++y) {
    auto* const line = reinterpret_cast<QRgb*>(bits + y * row);
    std::fill(line + fill.left(), line + fill.right() + 1, ink);
  }
}

QFont sized_font(const QFont& base, long double points) {
  QFont f = base;
  const long double pixels = points * screen_dpi / points_per_inch;
  // Never under 9 pixels: the graphs' scales are read with the engine running.
  f.setPixelSize(std::max(9, static_cast<int>(std::lround(static_cast<double>(pixels)))));
  return f;
}

const QString& font_key(const QFont& f) {
  // Kept past the application's end: a font may not outlive Qt's font caches.
  static auto* known = new std::vector<std::pair<QFont, QString>>;
  auto it = std::find_if(known->begin(), known->end(), [&](const auto& k) { return k.first == f; });
  if (it == known->end()) {
    if (known->size() >= 4) known->pop_back();
    it = known->insert(known->begin(), {f, f.key()});
  }
  return it->second;
}

namespace {

struct figure_key_t {
  const char* picture;
  long double value;
  bool negative;  // -0 apart from 0
  bool operator==(const figure_key_t&) const = default;
  // Through a double: a long double's hash reads its padding too.
  friend size_t qHash(const figure_key_t& k, size_t seed = 0) {
    return qHashMulti(seed, k.picture, static_cast<double>(k.value), k.negative);
  }
};

}  // namespace

QString figure_text(const char* picture, long double v) {
  static QHash<figure_key_t, QString> kept;
  const figure_key_t key{picture, v, std::signbit(v)};
  if (const auto it = kept.constFind(key); it != kept.constEnd()) return *it;
  if (kept.size() >= 1024) kept.clear();
  return *kept.insert(key, QString::fromStdString(platform::format_float(picture, v)));
}

QPoint at(const spoint2d_t& s) { return QPoint(held(s.x()), held(s.y())); }

QPolygon polyline(const plot2d_t& plot, int first, int last) {
  QPolygon poly;
  if (first < 0 || last >= static_cast<int>(plot.point_count()) || first > last) return poly;
  poly.reserve(last - first + 1);
  for (int i = first; i <= last; ++i) poly.append(at(plot.screen_point(i)));
  return poly;
}

void stroke_polyline(QPainter& p, const plot2d_t& plot, int first, int last) {
  stroke_polyline(p, plot, first, last,
                  p.hasClipping() ? p.clipBoundingRect() : QRectF(0, 0, p.device()->width(), p.device()->height()));
}

namespace {

// The n points from a of a line, or of them the stretches whose segments
// can reach `drawn` (all when it is empty), stroked with the painter's pen.
// A segment reaches the pixels its box touches, widened by half the pen (its
// joins and caps reach no further) and the edge shading. Each stretch takes
// one more segment of length at either end: the join there is drawn as the
// whole line draws it, and the cap that stands for the rest lies where
// nothing is drawn again. The raster engine sums each pixel's cover from the
// edges over it and to its left, exactly: edges left out away from a pixel
// change nothing of it.
template <typename Point>
void stroke_reaching(QPainter& p, const Point* a, int n, const QRegion& drawn) {
  if (n < 2) return;
  if (drawn.isEmpty()) {
    p.drawPolyline(a, n);
    return;
  }
  const qreal margin = std::max<qreal>(1, p.pen().widthF()) / 2 + 2;
  const QRect bound = drawn.boundingRect();
  const bool one_rect = drawn.rectCount() == 1;
  const auto reaches = [&](int k) {
    const qreal x0 = std::min<qreal>(a[k].x(), a[k + 1].x()) - margin;
    const qreal x1 = std::max<qreal>(a[k].x(), a[k + 1].x()) + margin;
    const qreal y0 = std::min<qreal>(a[k].y(), a[k + 1].y()) - margin;
    const qreal y1 = std::max<qreal>(a[k].y(), a[k + 1].y()) + margin;
    if (!(x0 <= bound.right() + 1 && x1 >= bound.left() && y0 <= bound.bottom() + 1 && y1 >= bound.top()))
      return false;
    if (one_rect) return true;
    return drawn.intersects(QRect(QPoint(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0))),
                                  QPoint(static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1)))));
  };
  // Shorter ones the strokers may pass over as nothing.
  const auto has_length = [&](int k) {
    return std::abs(a[k + 1].x() - a[k].x()) + std::abs(a[k + 1].y() - a[k].y()) >= 1;
  };
  const int segments = n - 1;
  int k = 0;
  for (;;) {
    while (k < segments && !reaches(k)) ++k;
    if (k == segments) break;
    // Nothing between the last stretch and k reaches: back to the segment
    // of length before k, after that stretch's last.
    int begin = k;
    while (begin > 0 && !has_length(--begin)) {
    }
    int end = k;
    for (;;) {
      while (end + 1 < segments && reaches(end + 1)) ++end;
      // The next segment of length closes the stretch, unless one that
      // reaches comes first, or comes with none of length in between after
      // it (the next stretch would start with it): then one stretch on.
      int pad = end + 1;
      while (pad < segments && !has_length(pad) && !reaches(pad)) ++pad;
      if (pad == segments) {
        end = segments - 1;
        break;
      }
      if (reaches(pad)) {
        end = pad;
        continue;
      }
      int next = pad + 1;
      while (next < segments && !has_length(next) && !reaches(next)) ++next;
      if (next < segments && reaches(next)) {
        end = next;
        continue;
      }
      end = pad;
      break;
    }
    p.drawPolyline(a + begin, end - begin + 2);
    k = end + 1;
  }
}

}  // namespace

void stroke_polyline(QPainter& p, const plot2d_t& plot, int first, int last, QRectF shown, const QRegion& drawn) {
  const QPolygon poly = polyline(plot, first, last);
  if (poly.size() < 2) return;
  // The caps and joins of what is cut off stay outside what is shown.
  const qreal reach = std::max<qreal>(1, p.pen().widthF()) + 2;
  shown.adjust(-reach, -reach, reach, reach);
  const clip_box_t box{shown.left(), shown.top(), shown.right(), shown.bottom()};
  std::vector<rpoint2d_t> points;
  points.reserve(static_cast<std::size_t>(poly.size()));
  bool inside = true;
  for (const QPoint& q : poly) {
    points.emplace_back(q.x(), q.y());
    inside = inside && box.contains(points.back());
  }
  // Nothing cut: the very same line as ever.
  if (inside) {
    stroke_reaching(p, poly.constData(), static_cast<int>(poly.size()), drawn);
    return;
  }
  for (const std::vector<rpoint2d_t>& run : clip_polyline(points, box)) {
    QPolygonF part;
    part.reserve(static_cast<qsizetype>(run.size()));
    for (const rpoint2d_t& r : run) part.append(QPointF(static_cast<qreal>(r.x()), static_cast<qreal>(r.y())));
    stroke_reaching(p, part.constData(), static_cast<int>(part.size()), drawn);
  }
}

namespace {

// Each sample's marker of half size r through `draw`, but those wholly
// outside the painter's clip: a drive learns hundreds, and the raster engine
// strokes a marker in full before its clip leaves nothing of it.
template <typename Draw>
void each_marker(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot, Draw draw) {
  const QRegion clip = p.hasClipping() ? p.clipRegion() : QRegion();
  const int reach = r + p.pen().width() + 2;
  for (const measure_t& m : table.samples) {
    const QPoint s = at(plot.to_screen(rpoint2d_t(m.y, m.x)));
    if (p.hasClipping() && !clip.intersects(QRect(s.x() - reach, s.y() - reach, 2 * reach + 1, 2 * reach + 1)))
      continue;
    draw(QRect(QPoint(s.x() - r, s.y() - r), QPoint(s.x() + r, s.y() + r)));
  }
}

}  // namespace

void draw_circles(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot) {
  each_marker(p, table, r, plot, [&](const QRect& box) { p.drawEllipse(box); });
}

void draw_squares(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot) {
  each_marker(p, table, r, plot, [&](const QRect& box) { p.drawRect(box); });
}

void draw_fuel_samples(QPainter& p, const map_2d_t& d, bool gas_mode, int marker, int pen_width,
                       const plot2d_t& plot) {
  const mapping_colors_t& col = d.colors;
  if (gas_mode) {
    p.setPen(solid_pen(col.gas_pen_color, pen_width));
    p.setBrush(colour(col.gas_brush_color));
    draw_circles(p, d.gas_table, marker, plot);
  } else {
    p.setPen(solid_pen(col.petrol_pen_color, pen_width));
    p.setBrush(colour(col.petrol_brush_color));
    draw_squares(p, d.petrol_table, marker, plot);
  }
  p.setBrush(Qt::NoBrush);
}

void draw_fitted_curves(QPainter& p, const map_2d_t& d, const plot2d_t& plot, int width) {
  draw_fitted_curves(p, d, plot, width,
                     p.hasClipping() ? p.clipBoundingRect() : QRectF(0, 0, p.device()->width(), p.device()->height()));
}

void draw_fitted_curves(QPainter& p, const map_2d_t& d, const plot2d_t& plot, int width, const QRectF& shown,
                        const QRegion& drawn) {
  const auto curve = [&](bool ok, const measure_table_t& table, int offset, std::uint32_t c) {
    if (!ok) return;
    const auto span = curve_span(table.y_low(), table.y_high());
    if (!span) return;
    p.setPen(solid_pen(c, width));
    stroke_polyline(p, plot, offset + span->first, offset + span->last, shown, drawn);
  };
  curve(d.petrol_fit_ok, d.petrol_table, 0, d.colors.petrol_curve_color);
  curve(d.gas_fit_ok, d.gas_table, curve_points, d.colors.gas_curve_color);
}

void text_at(QPainter& p, int x, int y, const QString& s) { p.drawText(x, y + p.fontMetrics().ascent(), s); }

graph_canvas_t::graph_canvas_t(QPainter& p, const graph_metrics_t& settings, const mapping_colors_t& col,
                               const QFont& font, QSize size, label_pictures_t* labels)
    : p(p),
      settings(settings),
      col(col),
      text_font(sized_font(font, settings.hk(2))),
      fm(font_metrics_in(p, text_font)),
      th(fm.height()),
      tick(px(settings.hk(11))),
      W(size.width()),
      labels(labels) {}

void graph_canvas_t::label(int x, int y, const QString& s, std::uint32_t c) {
  if (labels) {
    labels->draw(p, x, y, s, colour(c));
    return;
  }
  p.setPen(colour(c));
  text_at(p, x, y, s);
}

void graph_canvas_t::label_pair(int x, int y, const QString& s, std::uint32_t c, const QString& after,
                                std::uint32_t after_c) {
  if (labels) {
    labels->draw(p, x, y, s, colour(c), after, colour(after_c));
    return;
  }
  label(x, y, s, c);
  label(x + text_width(s), y, after, after_c);
}

int graph_canvas_t::text_width(const QString& s) { return labels ? labels->width(p, s) : fm.horizontalAdvance(s); }

void frame_rect(QPainter& p, const QRect& r, std::uint32_t bgr) {
  const QTransform t = p.transform();
  if (!r.isValid() || p.testRenderHint(QPainter::Antialiasing) || t.type() > QTransform::TxTranslate ||
      t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) {
    p.save();
    p.setPen(solid_pen(bgr, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
    return;
  }
  const QColor ink = colour(bgr);
  p.fillRect(QRect(r.left(), r.top(), r.width() + 1, 1), ink);
  p.fillRect(QRect(r.left(), r.bottom() + 1, r.width() + 1, 1), ink);
  p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), ink);
  p.fillRect(QRect(r.right() + 1, r.top() + 1, 1, r.height() - 1), ink);
}

void draw_in_rows(QPainter& p, const QRect& reach, const std::function<void()>& draw) {
  const QPaintDevice* dev = p.device();
  const QTransform t = p.transform();
  if (!dev || dev->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy())) {
    draw();
    return;
  }
  // Eight rows: a row of an antialiased ring makes a dozen spans or fewer,
  // and a blend of under a hundred stays on this thread.
  constexpr int band_rows = 8;
  const QRect rows = reach.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()))
                         .intersected(QRect(0, 0, dev->width(), dev->height()))
                         .translated(-static_cast<int>(t.dx()), -static_cast<int>(t.dy()));
  for (int y = rows.top(); y <= rows.bottom(); y += band_rows) {
    p.save();
    p.setClipRect(QRect(rows.left(), y, rows.width(), std::min(band_rows, rows.bottom() + 1 - y)), Qt::IntersectClip);
    draw();
    p.restore();
  }
}

void keep_live_marker(QImage& picture, drawn_from_t& from, int side, int pad, int far, int pen_width,
                      std::uint32_t pen, std::uint32_t brush) {
  const std::vector<long double> figures{static_cast<long double>(side), static_cast<long double>(pad),
                                         static_cast<long double>(far), static_cast<long double>(pen_width),
                                         static_cast<long double>(pen), static_cast<long double>(brush)};
  if (picture.size() == QSize(side, side) && from.same(figures, {})) return;
  if (picture.size() != QSize(side, side)) picture = QImage(side, side, QImage::Format_BGR888);
  picture.fill(Qt::white);
  {
    QPainter m(&picture);
    m.setRenderHint(QPainter::Antialiasing, true);
    m.setPen(solid_pen(pen, pen_width));
    m.setBrush(colour(brush));
    // The pen's half and the antialiased edge's pixel reach past the box.
    const QRect box(QPoint(pad, pad), QPoint(far, far));
    const int out = pen_width / 2 + 2;
    draw_in_rows(m, box.adjusted(-out, -out, out, out), [&] { m.drawEllipse(box); });
  }
  from.figures = figures;
}

void copy_pixels(QImage& target, const QImage& kept) {
  if (target.bytesPerLine() == kept.bytesPerLine()) {
    std::memcpy(target.bits(), kept.constBits(), static_cast<std::size_t>(target.sizeInBytes()));
    return;
  }
  // Pictures kept in memory of different widths: row by row.
  const std::size_t row = static_cast<std::size_t>(target.width()) * sizeof(QRgb);
  for (int y = 0; y < target.height(); ++y) std::memcpy(target.scanLine(y), kept.constScanLine(y), row);
}

void fit_picture(QImage& picture, QImage& store, QSize size) {
  if (picture.size() == size && !picture.isNull() && picture.format() == QImage::Format_RGB32) return;
  // The old picture first lets go of the store, so that the store is not copied below.
  picture = QImage();
  const qint64 need = static_cast<qint64>(std::max(0, size.width())) * std::max(0, size.height());
  if (need == 0) return;
  const qint64 held = static_cast<qint64>(store.width()) * store.height();
  if (store.isNull() || store.width() < size.width() || store.height() < size.height() || held / 2 >= need) {
    // A quarter more each way: the next steps of a drag fit.
    store = QImage(size.width() + size.width() / 4, size.height() + size.height() / 4, QImage::Format_RGB32);
    if (store.isNull()) {
      picture = QImage(size, QImage::Format_RGB32);
      return;
    }
  }
  uchar* const bits = store.bits();
  // The picture holds a reference to the store for as long as it (or a copy of it) lives.
  auto* hold = new QImage(store);
  picture = QImage(bits, size.width(), size.height(), store.bytesPerLine(), QImage::Format_RGB32,
                   [](void* kept) { delete static_cast<QImage*>(kept); }, hold);
}

void blend_onto(QImage& target, const QImage& source, float factor, int x, int y) {
  const QRect clip = QRect(x, y, source.width(), source.height()).intersected(target.rect());
  if (clip.isEmpty()) return;
  if (target.format() == QImage::Format_RGB32 && source.format() == QImage::Format_BGR888) {
    // Straight on the target's pixels, channel by channel with blend_bitmap's
    // sums (its 24-bit copy of them held the same three bytes): no copy of
    // the region, no conversions. The source's bytes run blue, green, red.
    const long double f = factor;
    const long double keep = 1.0L - f;
    const auto mix = [&](int d, int s) {
      const long double v = d * keep + s * f;
      return v >= 255 ? 255 : static_cast<int>(static_cast<std::uint8_t>(v));
    };
    for (int ty = clip.top(); ty <= clip.bottom(); ++ty) {
      const std::uint8_t* s = source.constScanLine(ty - y) + 3 * (clip.left() - x);
      QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(ty)) + clip.left();
      int left = clip.width();
      while (left > 0) {
        // Eight white pixels (24 bytes of 0xFF) at a time: a legend is
        // mostly white ground.
        if (left >= 8) {
          std::uint64_t w[3];
          std::memcpy(w, s, sizeof w);
          if ((w[0] & w[1] & w[2]) == ~std::uint64_t{0}) {
            s += 24;
            d += 8;
            left -= 8;
            continue;
          }
        }
        const int run = std::min(left, 8);
        for (int k = 0; k < run; ++k, s += 3, ++d) {
          const std::uint32_t colour = s[0] | (s[1] << 8) | (static_cast<std::uint32_t>(s[2]) << 16);
          if (colour == white_key) continue;
          *d = qRgb(mix(qRed(*d), s[2]), mix(qGreen(*d), s[1]), mix(qBlue(*d), s[0]));
        }
        left -= run;
      }
    }
    return;
  }
  QImage dst = target.copy(clip).convertToFormat(QImage::Format_BGR888);
  const bitmap24_t src_view{const_cast<std::uint8_t*>(source.constBits()), source.width(), source.height(),
                            source.bytesPerLine()};
  const bitmap24_t dst_view{dst.bits(), dst.width(), dst.height(), dst.bytesPerLine()};
  blend_bitmap(src_view, dst_view, white_key, factor, x - clip.x(), y - clip.y());
  QPainter p(&target);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(clip.topLeft(), dst);
}

void blend_onto(QImage& target, const QImage& source, blend_runs_t& runs, float factor, int x, int y) {
  if (target.format() != QImage::Format_RGB32 || source.format() != QImage::Format_BGR888) {
    blend_onto(target, source, factor, x, y);
    return;
  }
  if (runs.source_key != source.cacheKey()) {
    runs.runs.clear();
    for (int row = 0; row < source.height(); ++row) {
      const std::uint8_t* s = source.constScanLine(row);
      int column = 0;
      while (column < source.width()) {
        while (column < source.width() && is_white(s + 3 * column)) ++column;
        const int start = column;
        while (column < source.width() && !is_white(s + 3 * column)) ++column;
        if (column > start) runs.runs.push_back({row, start, column - start});
      }
    }
    runs.source_key = source.cacheKey();
  }
  if (runs.factor != factor || runs.mixed.empty()) {
    // The same sums as the whole-picture path, once for every pair of bytes.
    runs.mixed.resize(256 * 256);
    const long double f = factor;
    const long double keep = 1.0L - f;
    for (int d = 0; d < 256; ++d)
      for (int sv = 0; sv < 256; ++sv) runs.mixed[static_cast<std::size_t>(d * 256 + sv)] = mix_byte(d, sv, keep, f);
    runs.factor = factor;
  }
  const std::uint8_t* mixed = runs.mixed.data();
  const auto mix = [mixed](int d, int sv) { return static_cast<int>(mixed[d * 256 + sv]); };
  const QRect area = target.rect();
  for (const blend_runs_t::run_t& r : runs.runs) {
    const int ty = y + r.row;
    if (ty < area.top() || ty > area.bottom()) continue;
    const int first = std::max(x + r.column, area.left());
    const int last = std::min(x + r.column + r.length - 1, area.right());
    if (first > last) continue;
    const std::uint8_t* s = source.constScanLine(r.row) + 3 * (first - x);
    QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(ty)) + first;
    for (int k = first; k <= last; ++k, s += 3, ++d)
      *d = qRgb(mix(qRed(*d), s[2]), mix(qGreen(*d), s[1]), mix(qBlue(*d), s[0]));
  }
}

}  // namespace mapping_paint
