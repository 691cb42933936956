// The advanced map graph: a zoomed window on the sample graph that follows
// the live point, with grid lines every 1 ms and every pressure step, the
// live band and cell marked, the fitted curves, the samples of the fuel in
// use and a half-transparent live dot.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/axis_walk.h"
#include "mapping/graph_logic.h"
#include "mapping/mapping_paint.h"
#include "mapping/paint_util.h"

using namespace mapping_paint;

namespace {

constexpr std::uint32_t frame_color = 0x000080;  // maroon
constexpr int marker_pad = 8;
constexpr int marker_shift = 6;
constexpr long double label_drop = 1.2L;  // time labels stand this many tick lengths below the axis

QString fmt(const char* picture, long double v) { return figure_text(picture, v); }

// The window's corners, and the full range's lower corner.
struct adv_window_t {
  rpoint2d_t low, wmin, wmax;
};

// Where the scales' lines and marks fall on the picture, in whole pixels:
// everything of the scales the window's place decides. A window moved by
// less than it takes to move any of them draws the very same pixels.
struct scale_line_t {
  std::int32_t n;  // the pressure step or the whole ms
  QPoint at_edge;  // where it meets its edge
  bool live;
};
struct scales_plan_t {
  std::vector<scale_line_t> rows;  // pressure lines, bottom up
  std::vector<scale_line_t> cols;  // whole-ms lines, left to right
  std::array<std::int32_t, 8> edges{};
  // The live band's and the live cell's marks on the edges, where the window shows them.
  std::optional<std::pair<QPoint, QPoint>> band_mark, cell_mark;
};

// The full range the window moves over; nothing when it is empty.
std::optional<std::pair<rpoint2d_t, rpoint2d_t>> full_range(const map_2d_t& d, long double axis_end, bool turbo) {
  const rpoint2d_t low = d.samples_plot.point_count() > 0 ? const_cast<plot2d_t&>(d.samples_plot).world_min()
                                                          : rpoint2d_t(0, 0.05L);
  const rpoint2d_t high(axis_end, samples_top(turbo));
  if (!(high.x() > low.x()) || !(high.y() > low.y())) return std::nullopt;
  return std::pair{low, high};
}

// 2-4. The window over the full range, following the live trace; nothing
// when there is nothing to map.
std::optional<adv_window_t> follow_window(map_23d_t& a, const map_2d_t& d, const mapping_view_t& view,
                                          const graph_metrics_t& settings) {
  const auto range = full_range(d, view.inj_axis[17], view.turbo);
  if (!range || !(settings.hk(1) > 0) || !(settings.vk(1) > 0)) return std::nullopt;
  const view_window_t win = follow_live_point(a.live_trace, range->first, range->second, a.view_fraction, a.live_mark);
  return adv_window_t{range->first, win.world_min, win.world_max};
}

// The point spans of the plot draw_fitted_curves strokes: each fit's curve
// over its table's time range.
std::vector<std::pair<int, int>> drawn_spans(const map_2d_t& d) {
  std::vector<std::pair<int, int>> spans;
  const auto add = [&](bool ok, const measure_table_t& table, int offset) {
    if (!ok) return;
    if (const auto span = curve_span(table.y_low(), table.y_high()))
      spans.emplace_back(offset + span->first, offset + span->last);
  };
  add(d.petrol_fit_ok, d.petrol_table, 0);
  add(d.gas_fit_ok, d.gas_table, curve_points);
  return spans;
}

// 5. The plot and the fitted curves.
void place_plot(map_23d_t& a, const map_2d_t& d, const graph_metrics_t& settings, const adv_window_t& w) {
  plot2d_t& plot = a.adv_plot;
  if (plot.point_count() < 2 * curve_points) {
    plot.resize(2 * curve_points);
    for (int i = 0; i < curve_points; ++i) {
      plot.set_x(i, i * 0.1L);
      plot.set_x(i + curve_points, i * 0.1L);
    }
  }
  plot.set_screen_origin(rpoint2d_t(settings.hk(0), settings.vk(0)));
  plot.set_screen_size(rpoint2d_t(settings.hk(1), settings.vk(1)));
  plot.set_world_min(w.wmin);
  plot.set_world_max(w.wmax);
  plot.compute_transform();
  const auto place = [&](bool ok, curve_values_t& values, const fit_coeffs_t& coeffs, std::uint32_t terms,
                         int offset) {
    if (!ok) return;
    const std::vector<long double>& y = values.of(coeffs, terms);
    for (int i = 0; i < curve_points; ++i)
      plot.set_y(static_cast<std::size_t>(offset + i), y[static_cast<std::size_t>(i)]);
  };
  place(d.petrol_fit_ok, a.curve_values[0], d.petrol_coeffs, d.petrol_table.fit_term_count, 0);
  place(d.gas_fit_ok, a.curve_values[1], d.gas_coeffs, d.gas_table.fit_term_count, curve_points);
  // Only the points of the spans the curves are drawn over are read: the
  // window moves at almost every poll, and each point costs two long double
  // truncations.
  for (const auto& [first, last] : drawn_spans(d)) {
    for (int i = first; i <= last; ++i) {
      const auto k = static_cast<std::size_t>(i);
      plot.screen_pts[k] = plot.to_screen(plot.world_points[k]);
    }
  }
}

}  // namespace

void follow_live_trace(map_23d_t& a, const map_2d_t& d, long double axis_end, bool turbo) {
  if (const auto range = full_range(d, axis_end, turbo))
    follow_live_point(a.live_trace, range->first, range->second, a.view_fraction, a.live_mark);
}

namespace {

// Steps 7 to 14, in order, with the painter of the frame until the plot is
// done; then the live dot is laid over it.
class adv_drawing_t : graph_canvas_t {
 public:
  // 7. Texts.
  adv_drawing_t(QPainter& p, map_23d_t& a, const map_2d_t& d, const mapping_view_t& view,
                const graph_metrics_t& settings, const mapping_texts_t& texts, const adv_window_t& w,
                const live_band_t& band, const QFont& font, QSize size)
      : graph_canvas_t(p, settings, d.colors, font, size, &a.scale_labels),
        a(a),
        d(d),
        view(view),
        texts(texts),
        band(band),
        plot(a.adv_plot),
        wmin(w.wmin),
        wmax(w.wmax),
        size(size),
        s0(at(plot.to_screen(wmin))),
        s1(at(plot.to_screen(wmax))),
        axis_w(px(h(3))),
        cell(std::clamp<std::int32_t>(view.live_inj_cell, 1, 17)),
        cell_lo(view.inj_axis[cell - 1]),
        cell_hi(view.inj_axis[cell]) {}

  // Where steps 8 to 11 draw.
  scales_plan_t plan();
  void pressure_lines(const scales_plan_t& plan);
  void ms_lines(const scales_plan_t& plan);
  void edges(const scales_plan_t& plan);
  void live_marks(const scales_plan_t& plan);
  void samples_and_curves();
  // The window's corners on the picture.
  QPoint low_corner() const { return s0; }
  QPoint high_corner() const { return s1; }
  // The live dot's picture made ready, and where it lies on the graph
  // (nothing when it has no size).
  QRect live_dot_at();

 private:
  map_23d_t& a;
  const map_2d_t& d;
  const mapping_view_t& view;
  const mapping_texts_t& texts;
  const live_band_t& band;
  const plot2d_t& plot;
  const rpoint2d_t wmin, wmax;
  const QSize size;
  const QPoint s0;
  const QPoint s1;
  const int axis_w;  // of the edges
  // The live cell and the breakpoints bounding it.
  const std::int32_t cell;
  const long double cell_lo, cell_hi;
};

scales_plan_t adv_drawing_t::plan() {
  scales_plan_t plan;
  for (const std::int32_t n : band_lines(wmin.y(), wmax.y(), band.step)) {
    const long double y = 0.1L + band.step * n;
    plan.rows.push_back({n, at(plot.to_screen(rpoint2d_t(wmax.x(), y))), bounds_band(y, band)});
  }
  // As many labels as the plot's width holds side by side.
  const int label_room = text_width(fmt("#0", std::floor(wmax.x())) + " ");
  const std::size_t ms_labels =
      static_cast<std::size_t>(std::clamp(px(h(1)) / std::max(1, label_room), 2, static_cast<int>(max_axis_marks)));
  for (const std::int32_t k : whole_ms_lines(wmin.x(), wmax.x(), ms_labels))
    plan.cols.push_back({k, at(plot.to_screen(rpoint2d_t(k, wmin.y()))), in_live_cell(k, cell_lo, cell_hi)});
  plan.edges = plot.axis_segments(wmin, rpoint2d_t(wmax.x(), wmin.y()), wmax);
  const long double band_lo = std::max(wmin.y(), band.low()), band_hi = std::min(wmax.y(), band.high());
  if (band_lo < band_hi)
    plan.band_mark.emplace(at(plot.to_screen(rpoint2d_t(wmax.x(), band_lo))),
                           at(plot.to_screen(rpoint2d_t(wmax.x(), band_hi))));
  const long double mark_lo = std::max(wmin.x(), cell_lo), mark_hi = std::min(wmax.x(), cell_hi);
  if (mark_lo < mark_hi)
    plan.cell_mark.emplace(at(plot.to_screen(rpoint2d_t(mark_lo, wmin.y()))),
                           at(plot.to_screen(rpoint2d_t(mark_hi, wmin.y()))));
  return plan;
}

// 8. Pressure lines with labels on the right edge.
void adv_drawing_t::pressure_lines(const scales_plan_t& plan) {
  const std::vector<scale_line_t>& rows = plan.rows;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const QString s = fmt("#0.0", 0.1L + band.step * rows[n].n);
    const QPoint at_edge = rows[n].at_edge;
    const bool live = rows[n].live;
    solid_line(p, at_edge, at_edge + QPoint(tick, 0), live ? col.current_axis_color : col.axis_color, px(h(4)));
    int x = at_edge.x() + 2 * tick;
    // The line at the window's top edge keeps its label inside the picture.
    const int ty = std::clamp(at_edge.y() - th / 2, 1, std::max(1, size.height() - th));
    if (n + 1 == rows.size()) {
      // The unit follows the top label; kept inside the picture as one piece.
      const QString unit = " [" + texts.bar + "]";
      x = std::min(x, W - text_width(s + unit) - 1);
      label_pair(x, ty, s, live ? col.current_label_color : col.label_color, unit, col.label_color);
    } else {
      label(x, ty, s, live ? col.current_label_color : col.label_color);
    }
    dotted_line(p, QPoint(s0.x(), at_edge.y()), QPoint(s1.x(), at_edge.y()), col.grid_line_color);
  }
}

// 9. Whole-ms lines with labels under the bottom edge.
void adv_drawing_t::ms_lines(const scales_plan_t& plan) {
  const std::vector<scale_line_t>& cols = plan.cols;
  for (std::size_t n = 0; n < cols.size(); ++n) {
    const QString s = fmt("#0", cols[n].n);
    const int tw = text_width(s);
    const QPoint at_edge = cols[n].at_edge;
    const bool live = cols[n].live;
    solid_line(p, at_edge, at_edge + QPoint(0, tick), live ? col.current_axis_color : col.axis_color, px(h(4)));
    const int ty = at_edge.y() + px(label_drop * h(11));
    const int lx = at_edge.x() - tw / 2;
    const std::uint32_t c = live ? col.current_label_color : col.label_color;
    if (n + 1 < cols.size()) {
      label(lx, ty, s, c);
    } else {
      // The unit follows the last label, held inside the picture.
      const QString unit = " [" + texts.ms + "]";
      const int ux = std::min(lx + tw, W - text_width(unit) - 1);
      if (ux == lx + tw) {
        label_pair(lx, ty, s, c, unit, col.label_color);
      } else {
        label(lx, ty, s, c);
        label(ux, ty, unit, col.label_color);
      }
    }
    dotted_line(p, QPoint(at_edge.x(), s0.y()), QPoint(at_edge.x(), s1.y()), col.grid_line_color);
  }
}

// 10. The right and bottom edges.
void adv_drawing_t::edges(const scales_plan_t& plan) {
  const auto& seg = plan.edges;
  solid_line(p, QPoint(seg[0], seg[1]), QPoint(seg[2], seg[3]), col.axis_color, axis_w);
  solid_line(p, QPoint(seg[4], seg[5]), QPoint(seg[6], seg[7]), col.axis_color, axis_w);
}

// 11. The live band and cell on those edges, within the window.
void adv_drawing_t::live_marks(const scales_plan_t& plan) {
  for (const auto& mark : {plan.band_mark, plan.cell_mark})
    if (mark) solid_line(p, mark->first, mark->second, col.current_axis_color, axis_w);
}

// The plot's area on the picture, between the window's corners.
QRect plot_area(QPoint s0, QPoint s1) { return QRect(s0.x(), s1.y(), s1.x() - s0.x() + 1, s0.y() - s1.y() + 1); }

// 12-13. Samples of the fuel in use and the fitted curves, inside the plot
// area; the plot is done.
void adv_drawing_t::samples_and_curves() {
  p.save();
  p.setClipRect(plot_area(s0, s1));
  p.setRenderHint(QPainter::Antialiasing, true);
  draw_fuel_samples(p, d, view.gas_mode, std::max(2, px(h(8))), px(h(13)), plot);
  // Held to the curve's own 301 points, as on the mapping graph.
  draw_fitted_curves(p, d, plot, px(h(7)));
  p.restore();
  p.end();
}

// 14. The live dot, half transparent; offline at the window's lower-left
// corner. Its picture changes only with its size, pen and colours: kept, it
// is only laid over the graph again.
QRect adv_drawing_t::live_dot_at() {
  const int side = px(h(9) + 2 * marker_pad);
  if (side <= 0) return {};
  const int far = px(h(9) + marker_pad);
  keep_live_marker(a.live_marker_bitmap, a.live_marker_from, side, marker_pad, far, px(h(14)), col.live_pen_color,
                   col.live_brush_color);
  // Held inside the window, whatever the readings say.
  const spoint2d_t q = view.live ? plot.to_screen(rpoint2d_t(clip_to(view.ref_inj_time, wmin.x(), wmax.x()),
                                                             clip_to(view.manifold_pressure, wmin.y(), wmax.y())))
                                 : plot.to_screen(wmin);
  const long double shift = h(9) * 0.5L + marker_shift;
  return QRect(QPoint(px(q.x() - shift), px(q.y() - shift)), a.live_marker_bitmap.size());
}

// The dot's picture laid over the graph at `at`.
void lay_live_dot(map_23d_t& a, const map_2d_t& d, const QRect& at) {
  if (at.isEmpty()) return;
  blend_onto(a.graph_bitmap, a.live_marker_bitmap, a.live_marker_runs, d.colors.live_blend, at.x(), at.y());
}

// Everything the samples and the curves are drawn from besides the scales'
// figures: the fuel shown and its samples, the curves' spans and points on
// the screen, their colours, and the live dot's blend.
void add_plots_figures(std::vector<long double>& n, const map_2d_t& d, const mapping_view_t& view,
                       const plot2d_t& plot, const QRect& plot_area, int marker, int pen_width) {
  const measure_table_t& shown = view.gas_mode ? d.gas_table : d.petrol_table;
  n.reserve(n.size() + 32 + 2 * (shown.samples.size() + plot.point_count()));
  n.insert(n.end(), {static_cast<long double>(view.gas_mode), static_cast<long double>(shown.samples.size())});
  // Each sample's marker stands on its whole pixel, and only those that
  // reach the plot are drawn.
  const int reach = marker + std::max(pen_width, 1) + 2;
  for (const measure_t& m : shown.samples) {
    const QPoint s = at(plot.to_screen(rpoint2d_t(m.y, m.x)));
    if (!plot_area.intersects(QRect(s.x() - reach, s.y() - reach, 2 * reach + 1, 2 * reach + 1))) continue;
    n.insert(n.end(), {static_cast<long double>(s.x()), static_cast<long double>(s.y())});
  }
  for (const measure_table_t* t : {&d.petrol_table, &d.gas_table})
    n.insert(n.end(), {static_cast<long double>(t->y_low()), static_cast<long double>(t->y_high())});
  n.insert(n.end(), {static_cast<long double>(d.petrol_fit_ok), static_cast<long double>(d.gas_fit_ok)});
  for (const auto& [first, last] : drawn_spans(d)) {
    n.insert(n.end(), {static_cast<long double>(first), static_cast<long double>(last)});
    for (int i = first; i <= last; ++i) {
      const spoint2d_t p = plot.screen_point(static_cast<std::size_t>(i));
      n.insert(n.end(), {static_cast<long double>(p.x()), static_cast<long double>(p.y())});
    }
  }
  const mapping_colors_t& c = d.colors;
  for (std::uint32_t colour : {c.petrol_pen_color, c.petrol_brush_color, c.petrol_curve_color, c.gas_pen_color,
                               c.gas_brush_color, c.gas_curve_color})
    n.push_back(colour);
  n.push_back(static_cast<long double>(c.live_blend));
}

// The graph's pixels in `at` kept in `under`, and put back from there.
void keep_under(const QImage& graph, const QRect& at, std::vector<QRgb>& under) {
  under.resize(static_cast<std::size_t>(at.width()) * static_cast<std::size_t>(std::max(0, at.height())));
  QRgb* to = under.data();
  for (int y = at.top(); y <= at.bottom(); ++y, to += at.width())
    std::memcpy(to, reinterpret_cast<const QRgb*>(graph.constScanLine(y)) + at.left(),
                static_cast<std::size_t>(at.width()) * sizeof(QRgb));
}

void put_back(QImage& graph, const QRect& at, const std::vector<QRgb>& under) {
  const QRgb* from = under.data();
  for (int y = at.top(); y <= at.bottom(); ++y, from += at.width())
    std::memcpy(reinterpret_cast<QRgb*>(graph.scanLine(y)) + at.left(), from,
                static_cast<std::size_t>(at.width()) * sizeof(QRgb));
}

// Every figure steps 1 and 8 to 11 read: the picture's size, the metrics,
// the colours, the live band and cell, and where on the picture the window's
// corners and the scales' lines fall. Not the window itself: a move of less
// than a pixel leaves every one of them where it was.
std::vector<long double> scales_figures(const map_2d_t& d, const mapping_view_t& view,
                                        const graph_metrics_t& settings, const adv_window_t& w,
                                        const live_band_t& band, QSize size, const scales_plan_t& plan,
                                        QPoint s0, QPoint s1) {
  std::vector<long double> n{static_cast<long double>(size.width()), static_cast<long double>(size.height())};
  n.push_back(static_cast<long double>(settings.h.size()));
  n.insert(n.end(), settings.h.begin(), settings.h.end());
  n.push_back(static_cast<long double>(settings.v.size()));
  n.insert(n.end(), settings.v.begin(), settings.v.end());
  const mapping_colors_t& c = d.colors;
  for (std::uint32_t colour : {c.axis_color, c.label_color, c.current_axis_color, c.current_label_color,
                               c.grid_line_color})
    n.push_back(colour);
  n.push_back(static_cast<long double>(view.live_inj_cell));
  n.insert(n.end(), view.inj_axis.begin(), view.inj_axis.end());
  n.insert(n.end(), {band.step, band.base, w.low.x(), w.low.y()});
  const auto point = [&n](QPoint q) { n.insert(n.end(), {static_cast<long double>(q.x()), static_cast<long double>(q.y())}); };
  point(s0);
  point(s1);
  for (const std::vector<scale_line_t>* lines : {&plan.rows, &plan.cols}) {
    n.push_back(static_cast<long double>(lines->size()));
    for (const scale_line_t& l : *lines) {
      n.insert(n.end(), {static_cast<long double>(l.n), static_cast<long double>(l.live)});
      point(l.at_edge);
    }
  }
  n.insert(n.end(), plan.edges.begin(), plan.edges.end());
  for (const auto& mark : {plan.band_mark, plan.cell_mark}) {
    n.push_back(mark ? 1 : 0);
    if (!mark) continue;
    point(mark->first);
    point(mark->second);
  }
  return n;
}

}  // namespace

QRegion paint_adv_map_graph(map_23d_t& a, const map_2d_t& d, const mapping_view_t& view,
                            const graph_metrics_t& settings, const mapping_texts_t& texts, const QFont& font,
                            QSize size) {
  if (size.isEmpty()) return {};
  const QRect all(QPoint(0, 0), size);
  // The graph as this call found it is the one it composed last.
  const bool graph_kept = a.graph_key != 0 && a.graph_bitmap.cacheKey() == a.graph_key && a.graph_bitmap.size() == size;
  fit_picture(a.graph_bitmap, a.graph_store, size);

  // 1. A white surface with a maroon frame.
  const auto surface = [&](QPainter& p) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setPen(solid_pen(frame_color, 1));
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  };
  const std::optional<adv_window_t> window = follow_window(a, d, view, settings);
  if (!window) {
    // The surface alone, left as it is while it stays so.
    const std::vector<long double> bare{static_cast<long double>(size.width()),
                                        static_cast<long double>(size.height()), -1};
    if (graph_kept && a.plots_from.same(bare, {})) return {};
    QPainter p(&a.graph_bitmap);
    surface(p);
    p.end();
    a.plots_from = {bare, {}};
    a.dot_at = QRect();
    a.graph_key = a.graph_bitmap.cacheKey();
    return all;
  }
  place_plot(a, d, settings, *window);
  // 6. The live band.
  const live_band_t band = live_band(view.live ? view.manifold_pressure : window->low.y(), view.turbo);
  // Where the scales and the live dot fall now, asked of the painter's font.
  scales_plan_t plan;
  QRect dot;
  QPoint s0, s1;
  {
    QPainter p(&a.graph_bitmap);
    adv_drawing_t g(p, a, d, view, settings, texts, *window, band, font, size);
    plan = g.plan();
    dot = g.live_dot_at();
    s0 = g.low_corner();
    s1 = g.high_corner();
  }
  // A painter's begin counts as a change of the picture's pixels.
  if (graph_kept) a.graph_key = a.graph_bitmap.cacheKey();
  std::vector<long double> figures = scales_figures(d, view, settings, *window, band, size, plan, s0, s1);
  QStringList words{texts.bar, texts.ms, font_key(font)};
  std::vector<long double> plots = figures;
  add_plots_figures(plots, d, view, a.adv_plot, plot_area(s0, s1), std::max(2, px(settings.hk(8))),
                    px(settings.hk(13)));
  if (graph_kept && a.plots_from.same(plots, words)) {
    // Only the live point may have moved: the dot is lifted where it lay and
    // laid where it lies now, over the pixels the graph had under it.
    const QRect at = dot.intersected(all);
    if (at == a.dot_at && a.live_marker_bitmap.cacheKey() == a.dot_key) return {};
    const QRegion changed = QRegion(a.dot_at) + at;
    put_back(a.graph_bitmap, a.dot_at, a.under_dot);
    keep_under(a.graph_bitmap, at, a.under_dot);
    lay_live_dot(a, d, dot);
    a.dot_at = at;
    a.dot_key = a.live_marker_bitmap.cacheKey();
    a.graph_key = a.graph_bitmap.cacheKey();
    return changed;
  }
  // Steps 1 and 8 to 11 change only with where the window's lines fall, the
  // live band and cell: drawn on a picture of their own and kept while those
  // hold still. While they move from paint to paint (the window follows a
  // driving engine), they are drawn straight onto the graph, and kept only
  // once they have held still for a paint: no copy of a picture that is not
  // used again.
  const bool held = a.scales_from.same(figures, words);
  if (!held || !a.scales_kept) {
    if (held) fit_picture(a.scales_bitmap, a.scales_store, size);
    QImage& scales = held ? a.scales_bitmap : a.graph_bitmap;
    // The framed white ground, kept for the size: stroking the frame cost as
    // much as all the lines over it.
    if (a.surface_bitmap.size() != size) {
      a.surface_bitmap = QImage(size, QImage::Format_RGB32);
      QPainter g(&a.surface_bitmap);
      surface(g);
    }
    copy_pixels(scales, a.surface_bitmap);
    QPainter sp(&scales);
    adv_drawing_t s(sp, a, d, view, settings, texts, *window, band, font, size);
    s.pressure_lines(plan);
    s.ms_lines(plan);
    s.edges(plan);
    s.live_marks(plan);
    sp.end();
    a.scales_kept = held;
    a.scales_from.figures = std::move(figures);
    a.scales_from.words = words;
  }
  if (a.scales_kept) copy_pixels(a.graph_bitmap, a.scales_bitmap);
  QPainter p(&a.graph_bitmap);
  adv_drawing_t g(p, a, d, view, settings, texts, *window, band, font, size);
  g.samples_and_curves();
  a.dot_at = dot.intersected(all);
  keep_under(a.graph_bitmap, a.dot_at, a.under_dot);
  lay_live_dot(a, d, dot);
  a.dot_key = a.live_marker_bitmap.cacheKey();
  a.plots_from.figures = std::move(plots);
  a.plots_from.words = std::move(words);
  a.graph_key = a.graph_bitmap.cacheKey();
  return all;
}
