// The mapping graphs: the correction graph (map in % over injection time, with
// the calculated proposal) and the sample graph (learned samples and fitted
// pressure curves in bar) in one rectangle sharing the time axis, with the
// live point, the pointer readout and the legend laid over them.
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/axis_walk.h"
#include "mapping/graph_logic.h"
#include "mapping/mapping_paint.h"
#include "mapping/paint_util.h"

using namespace mapping_paint;

namespace {

constexpr long double correction_margin = 5;  // % beyond the map's range
constexpr int marker_pad = 8;                  // white border around the live marker
constexpr int marker_shift = 6;
// The graph's plots key while the graph is a white picture holding no plots.
constexpr qint64 no_plots = -1;
// The graph's plots key while the graph was drawn straight onto its own
// picture at a new size: the scales' and the plots' pictures were not drawn
// for it, though plots_from names what the graph was drawn from.
constexpr qint64 drawn_straight = -2;

QString fmt(const char* picture, long double v) { return figure_text(picture, v); }

std::int32_t cell_of(const mapping_view_t& view, long double ms) {
  if (view.cell_of) return view.cell_of(ms);
  // Lower bound over breakpoints 1..15, as the link searches.
  std::int32_t c = 1;
  while (c < 16 && view.inj_axis[c] < ms) ++c;
  return c;
}

// Breakpoints bounding a live cell (1..17).
std::pair<long double, long double> cell_bounds(const mapping_view_t& view, std::int32_t cell) {
  const std::int32_t c = std::clamp<std::int32_t>(cell, 1, 17);
  return {view.inj_axis[c - 1], view.inj_axis[c]};
}

// The plots' common frame: both on the paint box, sharing the time axis.
struct graphs_frame_t {
  plot2d_t& cp;  // the correction graph
  plot2d_t& sp;  // the sample graph
  long double axis_end, top, y_high, s_bottom, c_bottom;
};

// 1. Frame of both plots; nothing when there is nothing to map.
std::optional<graphs_frame_t> frame_plots(map_2d_t& d, const mapping_view_t& view, const graph_metrics_t& settings) {
  const auto h = [&](std::size_t k) { return settings.hk(k); };
  const auto v = [&](std::size_t k) { return settings.vk(k); };
  const long double axis_end = view.inj_axis[17];
  const long double top = samples_top(view.turbo);
  const long double y_high = view.map_max + correction_margin;
  plot2d_t& cp = d.correction_plot;
  plot2d_t& sp = d.samples_plot;
  if (cp.point_count() < 36 || sp.point_count() < 2 * curve_points) d.init_plots(view.map_min);
  for (plot2d_t* plot : {&cp, &sp}) {
    plot->set_screen_origin(rpoint2d_t(h(0), v(0)));
    plot->set_screen_size(rpoint2d_t(h(1), v(1)));
  }
  cp.set_world_max(rpoint2d_t(axis_end, y_high));
  sp.set_world_max(rpoint2d_t(axis_end, top));
  // Nothing to map without a rising time axis (an image of zeros) or a plot area.
  if (!(axis_end > 0) || !(h(1) > 0) || !(v(1) > 0) || !(cp.world_max().y() > cp.world_min().y()) ||
      !(sp.world_max().y() > sp.world_min().y())) {
    return std::nullopt;
  }
  cp.compute_transform();
  sp.compute_transform();
  const long double s_bottom = sp.world_min().y();
  const long double c_bottom = cp.world_min().y();
  return graphs_frame_t{cp, sp, axis_end, top, y_high, s_bottom, c_bottom};
}

// 2. The map's points stand halfway between their breakpoints; the proposal repeats their x.
void place_map_points(const map_2d_t& d, const mapping_view_t& view, plot2d_t& cp, long double axis_end) {
  cp.set_x(0, view.inj_axis[0]);
  cp.set_y(0, view.map[0]);
  for (int i = 1; i <= 16; ++i) {
    cp.set_x(i, (view.inj_axis[i - 1] + view.inj_axis[i]) / 2);
    cp.set_y(i, view.map[i - 1]);
  }
  cp.set_x(17, axis_end);
  cp.set_y(17, view.map[15]);
  for (int i = 0; i < 18; ++i) {
    cp.set_x(18 + i, cp.world_points[i].x);
    cp.set_y(18 + i, d.proposal[i]);
  }
  cp.compute_screen_points();
}

// 3. Fitted curves.
void place_fitted_curves(map_2d_t& d, plot2d_t& sp) {
  const auto place = [&](bool ok, curve_values_t& values, const fit_coeffs_t& coeffs, std::uint32_t terms,
                         int offset) {
    if (!ok) return;
    const std::vector<long double>& y = values.of(coeffs, terms);
    for (int i = 0; i < curve_points; ++i)
      sp.set_y(static_cast<std::size_t>(offset + i), y[static_cast<std::size_t>(i)]);
  };
  place(d.petrol_fit_ok, d.curve_values[0], d.petrol_coeffs, d.petrol_table.fit_term_count, 0);
  place(d.gas_fit_ok, d.curve_values[1], d.gas_coeffs, d.gas_table.fit_term_count, curve_points);
  d.samples_placed.place(sp);
}

// Steps 5 to 16, in order: they draw with one painter in the text font
// until the plots are done, then lay the live point and the legend over them.
class graphs_drawing_t : graph_canvas_t {
 public:
  // 5. Texts, with a painter on the graph's bitmap.
  graphs_drawing_t(QPainter& p, map_2d_t& d, const mapping_view_t& view, const graph_metrics_t& settings,
                   const graph_metrics_t& legend, const mapping_texts_t& texts, const graphs_frame_t& f,
                   const live_band_t& band, const QFont& font, QSize size, label_pictures_t* labels = nullptr)
      : graph_canvas_t(p, settings, d.colors, font, size, labels),
        d(d),
        view(view),
        legend(legend),
        texts(texts),
        f(f),
        band(band),
        c_left_top(at(f.cp.to_screen(rpoint2d_t(0, f.y_high)))),
        c_right_bottom(at(f.cp.to_screen(rpoint2d_t(f.axis_end, f.c_bottom)))),
        cell(cell_bounds(view, view.live_inj_cell)) {}

  // Steps 6 to 9, drawn whole; steps 10 to 14.
  void scales() {
    percent_scale();
    time_scale();
    pressure_scale();
    axis_lines();
    draw_scales(strokes, {});
  }
  void plots() {
    samples();
    fitted_curves();
    map_line();
    readout();
    proposal();
  }
  // Steps 6 to 9 append their strokes to `strokes`; draw_scales draws them.
  void percent_scale();
  void time_scale();
  void pressure_scale();
  void axis_lines();
  // Those of `items` that reach `area`, whole and in order; all of them when
  // it is empty.
  void draw_scales(const std::vector<scale_item_t>& items, const QRegion& area);
  void samples();
  void fitted_curves();
  void map_line();
  void readout();
  void proposal();
  // Each makes its picture ready and returns where it lies on the graph
  // (empty: nowhere); lay_* blends it there.
  QRect live_point();
  QRect legend_box();
  void lay_live_point(const QRect& at);
  void lay_legend(const QRect& at);
  // Where steps 10 to 14 draw: the plots' area.
  QRect plot_area() const;

  // Steps 10 to 14 draw only here when set (the rest of the picture holds
  // what they drew there last), and stroke only the stretches of their
  // lines that reach it. Their lines are cut to the plot area whether set
  // or not.
  QRegion only;
  std::vector<scale_item_t> strokes;

 private:
  void solid(const QLine& l, std::uint32_t c, int width) {
    const int w = std::max(width, 1) + 2;
    strokes.push_back({scale_item_t::kind_t::line, l, c, width, {},
                       QRect(l.p1(), l.p2()).normalized().adjusted(-w, -w, w, w)});
  }
  void dots(const QLine& l, std::uint32_t c) {
    strokes.push_back({scale_item_t::kind_t::dots, l, c, 1, {}, QRect(l.p1(), l.p2()).normalized().adjusted(-3, -3, 3, 3)});
  }
  // A label reaches the pixels its kept picture's ink covers; without the
  // pictures, a line's height of room around its advance.
  void text(int x, int y, const QString& s, std::uint32_t c) {
    const int room = std::max(th, 4) + 1;
    const QRect reach = labels ? labels->reach(p, x, y, s, colour(c))
                               : QRect(x - room, y - room, text_width(s) + 2 * room, th + 2 * room);
    strokes.push_back({scale_item_t::kind_t::text, QLine(x, y, x, y), c, 1, s, reach});
  }
  void tick_line(const std::array<std::int32_t, 6>& m, std::uint32_t c) { solid(QLine(m[0], m[1], m[2], m[3]), c, px(h(4))); }

  map_2d_t& d;
  const mapping_view_t& view;
  const graph_metrics_t& legend;
  const mapping_texts_t& texts;
  const graphs_frame_t& f;
  const live_band_t& band;
  const QPoint c_left_top;
  const QPoint c_right_bottom;
  // Breakpoints bounding the live cell.
  const std::pair<long double, long double> cell;
};

// 6. Left scale: the correction in %.
void graphs_drawing_t::percent_scale() {
  const plot2d_t& cp = f.cp;
  for (const std::int32_t pct : percent_ticks(view.map_min, view.map_max)) {
    const QString s = fmt("+00;-00;0", pct);
    const int tw = text_width(s);
    const auto m = cp.screen_marker(rpoint2d_t(0, pct), spoint2d_t(-tick, 0), spoint2d_t(-2 * tick - tw, -(th / 2)));
    tick_line(m, col.axis_color);
    dots(QLine(c_left_top.x(), m[1], c_right_bottom.x(), m[1]), col.grid_line_color);
    text(m[4], m[5], s, col.label_color);
  }
  {
    const QString s = "[" + texts.percent + "]";
    const int tw = text_width(s);
    const auto m = cp.screen_marker(rpoint2d_t(0, f.y_high), spoint2d_t(0, 0), spoint2d_t(-2 * tick - tw, -th));
    text(std::max(0, m[4]), std::max(0, m[5]), s, col.label_color);
  }
}

// 7. Bottom scale: injection time in ms; the whole ms of the live cell stand out.
void graphs_drawing_t::time_scale() {
  const plot2d_t& cp = f.cp;
  const auto [cell_lo, cell_hi] = cell;
  long double next_t = 0;
  // As many labels as the plot's width holds side by side.
  const int label_room = text_width(fmt("#0", std::floor(f.axis_end)) + " ");
  const std::size_t time_labels =
      static_cast<std::size_t>(std::clamp(px(h(1)) / std::max(1, label_room), 2, static_cast<int>(max_axis_marks)));
  const std::vector<std::int32_t> times = time_ticks(f.axis_end, time_labels);
  const long double time_step = times.size() > 1 ? times[1] - times[0] : 1;
  for (const std::int32_t t : times) {
    const QString s = fmt("#0", t);
    const int tw = text_width(s);
    const auto m = cp.screen_marker(rpoint2d_t(t, f.c_bottom), spoint2d_t(0, tick), spoint2d_t(-(tw / 2), 2 * tick));
    const bool live = in_live_cell(t, cell_lo, cell_hi);
    tick_line(m, live ? col.current_axis_color : col.axis_color);
    dots(QLine(m[0], c_left_top.y(), m[0], c_right_bottom.y()), col.grid_line_color);
    text(m[4], m[5], s, live ? col.current_label_color : col.label_color);
    next_t = t + time_step;
  }
  {
    const QString s = "[" + texts.ms + "]";
    const int tw = text_width(s);
    const auto m = cp.screen_marker(rpoint2d_t(next_t, f.c_bottom), spoint2d_t(0, 0), spoint2d_t(-(tw / 2), 2 * tick));
    text(std::min(m[4], W - tw), m[5], s, col.label_color);
  }
}

// 8. Right scale: manifold pressure in bar; the labels bounding the live band stand out.
void graphs_drawing_t::pressure_scale() {
  const plot2d_t& sp = f.sp;
  for (const long double u : pressure_ticks(f.top, band.step)) {
    const QString s = fmt("#0.0", u);
    const auto m = sp.screen_marker(rpoint2d_t(f.axis_end, u), spoint2d_t(tick, 0), spoint2d_t(2 * tick, -(th / 2)));
    const bool live = bounds_band(u, band);
    tick_line(m, live ? col.current_axis_color : col.axis_color);
    text(m[4], m[5], s, live ? col.current_label_color : col.label_color);
  }
  {
    const QString s = "[" + texts.bar + "]";
    const int tw = text_width(s);
    const auto m = sp.screen_marker(rpoint2d_t(f.axis_end, f.top), spoint2d_t(0, 0), spoint2d_t(2 * tick, -th));
    text(std::min(m[4], W - tw), std::max(0, m[5]), s, col.label_color);
  }
}

// 9. Axis lines with the live band and the live cell over them.
void graphs_drawing_t::axis_lines() {
  const plot2d_t& cp = f.cp;
  const plot2d_t& sp = f.sp;
  const long double axis_end = f.axis_end, top = f.top, s_bottom = f.s_bottom, c_bottom = f.c_bottom;
  const int axis_w = px(h(3));
  solid(QLine(at(sp.to_screen(rpoint2d_t(axis_end, s_bottom))), at(sp.to_screen(rpoint2d_t(axis_end, top)))),
        col.axis_color, axis_w);
  const long double band_lo = std::max(band.low(), s_bottom);
  const long double band_hi = std::min(band.high(), top);
  if (band_lo < band_hi) {
    solid(QLine(at(sp.to_screen(rpoint2d_t(axis_end, band_lo))), at(sp.to_screen(rpoint2d_t(axis_end, band_hi)))),
          col.current_axis_color, axis_w);
  }
  const auto seg = cp.axis_segments(rpoint2d_t(0, c_bottom), rpoint2d_t(0, c_bottom), rpoint2d_t(axis_end, f.y_high));
  solid(QLine(seg[0], seg[1], seg[2], seg[3]), col.axis_color, axis_w);
  solid(QLine(seg[4], seg[5], seg[6], seg[7]), col.axis_color, axis_w);
  solid(QLine(at(cp.to_screen(rpoint2d_t(clip_to(cell.first, 0, axis_end), c_bottom))),
              at(cp.to_screen(rpoint2d_t(clip_to(cell.second, 0, axis_end), c_bottom)))),
        col.current_axis_color, axis_w);
}

void graphs_drawing_t::draw_scales(const std::vector<scale_item_t>& items, const QRegion& area) {
  for (const scale_item_t& it : items) {
    if (!area.isEmpty() && !area.intersects(it.reach)) continue;
    switch (it.kind) {
      // Level and upright lines (all the scales' ticks and grid lines) are
      // set straight into the picture where the painter allows it: Qt's
      // stroker and dash pattern cost most of the scales.
      case scale_item_t::kind_t::line:
        solid_line(p, it.line.p1(), it.line.p2(), it.colour, it.width);
        break;
      case scale_item_t::kind_t::dots:
        dotted_line(p, it.line.p1(), it.line.p2(), it.colour);
        break;
      case scale_item_t::kind_t::text:
        label(it.line.x1(), it.line.y1(), it.text, it.colour);
        break;
    }
  }
}

// 10. Samples of the fuel the car runs on. What lies in the plot is held to
// its area, up to the proposal (14): a damaged axis puts the map's points anywhere.
QRect graphs_drawing_t::plot_area() const { return QRect(px(h(0)), px(v(0)), px(h(1)) + 1, px(v(1)) + 1); }

void graphs_drawing_t::samples() {
  const QRect plot_area = this->plot_area();
  p.save();
  p.setClipRect(plot_area);
  if (!only.isEmpty()) p.setClipRegion(only, Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing, true);
  draw_fuel_samples(p, d, view.gas_mode, std::max(2, px(h(8))), px(h(13)), f.sp);
}

// 11. Fitted curves over the whole ms the samples span, never past the curve's own points.
void graphs_drawing_t::fitted_curves() { draw_fitted_curves(p, d, f.sp, px(h(7)), plot_area(), only); }

// 12. The map with a dot at each cell.
void graphs_drawing_t::map_line() {
  const plot2d_t& cp = f.cp;
  p.setPen(solid_pen(col.correction_line_color, px(h(5))));
  stroke_polyline(p, cp, 0, 17, plot_area(), only);
  const int dot = px(h(6));
  p.setPen(solid_pen(col.dot_pen_color, px(h(3) / 2)));
  p.setBrush(colour(col.dot_brush_color));
  const int reach = dot + px(h(3) / 2) + 2;
  for (int i = 1; i <= 16; ++i) {
    const QPoint c = at(cp.screen_point(i));
    // A dot wholly outside what is drawn again draws nothing there.
    if (!only.isEmpty() && !only.intersects(QRect(c.x() - reach, c.y() - reach, 2 * reach + 1, 2 * reach + 1)))
      continue;
    p.drawEllipse(QRect(QPoint(c.x() - dot, c.y() - dot), QPoint(c.x() + dot, c.y() + dot)));
  }
}

// 13. Readout of the point under the pointer.
void graphs_drawing_t::readout() {
  // A plot keeps the last point it maps back to the world.
  plot2d_t& cp = f.cp;
  plot2d_t& sp = f.sp;
  const rpoint2d_t a = cp.to_world(d.mouse_pos);
  const rpoint2d_t b = sp.to_world(d.mouse_pos);
  if (b.x() >= 0 && b.y() >= 0) {
    const std::int32_t c = cell_of(view, a.x());
    const int r = px(h(12));
    p.setPen(solid_pen(col.hover_pen_color, px(h(12) / 2)));
    p.setBrush(colour(col.hover_brush_color));
    const QPoint q = at(cp.screen_point(static_cast<std::size_t>(std::clamp<std::int32_t>(c, 0, 17))));
    p.drawEllipse(QRect(QPoint(q.x() - r, q.y() - r), QPoint(q.x() + r, q.y() + r)));
    const QString s = QString::fromStdString(pointer_readout(c, a.x(), a.y(), b.y(), texts.ms.toStdString(),
                                                             texts.percent.toStdString(), texts.bar.toStdString()));
    const QPoint corner = at(sp.to_screen(rpoint2d_t(f.axis_end, f.top)));
    p.setBrush(Qt::NoBrush);
    // The readout stands above the plot.
    p.save();
    if (only.isEmpty()) p.setClipping(false);
    else p.setClipRegion(only);
    label(std::max(0, corner.x() - fm.horizontalAdvance(s) - 2 * tick), std::max(0, corner.y() - th), s,
          col.label_color);
    p.restore();
  }
  p.setBrush(Qt::NoBrush);
}

// 14. The calculated proposal while it waits for the fitter's answer; the
// plots are done.
void graphs_drawing_t::proposal() {
  if (d.proposal_ready) {
    p.setPen(solid_pen(col.proposal_line_color, px(h(10))));
    stroke_polyline(p, f.cp, 18, 35, plot_area(), only);
  }
  p.restore();
  p.end();
}

// 15. The live point, half transparent. Its picture changes only with its
// size, pen and colours: kept, it is only laid over the graph again.
QRect graphs_drawing_t::live_point() {
  plot2d_t& sp = f.sp;
  const int dia = px(h(9));
  const int side = dia + 2 * marker_pad;
  keep_live_marker(d.live_marker_bitmap, d.live_marker_from, side, marker_pad, dia + marker_pad, px(h(14)),
                   col.live_pen_color, col.live_brush_color);
  // Held inside the plot, whatever the readings say.
  const QPoint q = view.live ? at(sp.to_screen(rpoint2d_t(clip_to(view.ref_inj_time, 0, f.axis_end),
                                                          clip_to(view.manifold_pressure, f.s_bottom, f.top))))
                             : at(sp.to_screen(sp.world_min()));
  const int shift = px(h(9) / 2 + marker_shift);
  return QRect(q.x() - shift, q.y() - shift, side, side);
}

void graphs_drawing_t::lay_live_point(const QRect& at) {
  blend_onto(d.graph_bitmap, d.live_marker_bitmap, d.live_marker_runs, col.live_blend, at.x(), at.y());
}

void graphs_drawing_t::lay_legend(const QRect& at) {
  if (at.isEmpty()) return;
  blend_onto(d.graph_bitmap, d.legend_bitmap, d.legend_runs, static_cast<float>(d.legend_blend), at.x(), at.y());
}

// 16. The legend, half transparent.
QRect graphs_drawing_t::legend_box() {
  const auto R = [&](std::size_t k) { return legend.hk(k); };
  const auto S = [&](std::size_t k) { return legend.vk(k); };
  // The legend's picture changes only with the texts, the metrics, the
  // colours and the proposal: kept, it is only laid over the graph again.
  std::vector<long double> figures(legend.h.begin(), legend.h.end());
  figures.push_back(-1);
  figures.insert(figures.end(), legend.v.begin(), legend.v.end());
  figures.push_back(-1);
  figures.insert(figures.end(), settings.h.begin(), settings.h.end());
  figures.push_back(d.proposal_ready);
  // Kept blended on the graph while nothing under it changes: its weight too.
  figures.push_back(d.legend_blend);
  for (std::uint32_t c : {col.label_color, col.dot_pen_color, col.dot_brush_color, col.hover_pen_color,
                          col.hover_brush_color, col.correction_line_color, col.petrol_pen_color,
                          col.petrol_brush_color, col.petrol_curve_color, col.gas_pen_color, col.gas_brush_color,
                          col.gas_curve_color, col.proposal_line_color})
    figures.push_back(c);
  QStringList words{texts.legend, texts.petrol, texts.gas, texts.current_correction, texts.calculated_correction,
                    font_key(text_font)};
  const QRect laid(QPoint(px(R(0)), px(S(0))), d.legend_bitmap.size());
  if (d.legend_from.same(figures, words)) {
    if (!d.legend_from.drawn) return {};
    return laid;
  }
  d.legend_from.figures = std::move(figures);
  d.legend_from.words = std::move(words);
  d.legend_from.drawn = false;
  QFont small = text_font;
  small.setPixelSize(std::max(9, QFontInfo(text_font).pixelSize() * 3 / 4));
  const QFontMetrics lm(small);
  const int lth = lm.height();
  const bool with_proposal = d.proposal_ready;
  // The box grows where a language's texts run past its designed width.
  int lw = px(with_proposal ? R(2) : R(1));
  const int lh = px(with_proposal ? S(2) : S(1));
  const int half_title = lth / 2;
  lw = std::max(lw, px(R(4) + R(11)) + lm.horizontalAdvance(texts.petrol) + 2 * half_title);
  lw = std::max(lw, px(R(5) + R(11)) + lm.horizontalAdvance(texts.gas) + 2 * half_title);
  lw = std::max(lw, px(R(12) + R(18)) + lm.horizontalAdvance(texts.current_correction) + 2 * half_title);
  if (with_proposal) {
    lw = std::max(lw, px(R(13) + R(21)) + lm.horizontalAdvance(texts.calculated_correction) + 2 * half_title);
  }
  if (lw > 0 && lh > 0) {
    if (d.legend_bitmap.size() != QSize(lw, lh)) d.legend_bitmap = QImage(lw, lh, QImage::Format_BGR888);
    d.legend_bitmap.fill(Qt::white);
    QPainter l(&d.legend_bitmap);
    l.setFont(small);
    frame_rect(l, QRect(QPoint(half_title, half_title), QPoint(lw - half_title - 1, lh - half_title - 1)), 0x808080);
    // The title sits on the frame's top line with a white ground, as a group box's does.
    l.setBackgroundMode(Qt::OpaqueMode);
    l.setBackground(Qt::white);
    l.setPen(colour(col.label_color));
    text_at(l, px(R(3)), px(S(3)), texts.legend);
    l.setBackgroundMode(Qt::TransparentMode);
    l.setRenderHint(QPainter::Antialiasing, true);
    const auto pt = [&](std::size_t origin, std::size_t k) { return QPoint(px(R(origin) + R(k)), px(S(origin) + S(k))); };
    const auto row_text = [&](std::size_t origin, std::size_t x_k, std::size_t y_k, const QString& s) {
      l.setPen(colour(col.label_color));
      text_at(l, px(R(origin) + R(x_k)), px(S(origin) + S(y_k)) - lth / 2, s);
    };
    const int lm_r = std::max(2, px(h(8)));
    const auto sample_row = [&](std::size_t origin, bool circles, std::uint32_t pen, std::uint32_t brush,
                                std::uint32_t line, const QString& s) {
      l.setPen(solid_pen(pen, px(h(13))));
      l.setBrush(colour(brush));
      for (std::size_t k : {6, 7, 8}) {
        const QPoint c = pt(origin, k);
        const QRect box(QPoint(c.x() - lm_r, c.y() - lm_r), QPoint(c.x() + lm_r, c.y() + lm_r));
        if (circles) {
          l.drawEllipse(box);
        } else {
          l.drawRect(box);
        }
      }
      l.setBrush(Qt::NoBrush);
      l.setPen(solid_pen(line, px(h(7))));
      l.drawLine(pt(origin, 9), pt(origin, 10));
      row_text(origin, 11, 10, s);
    };
    sample_row(4, false, col.petrol_pen_color, col.petrol_brush_color, col.petrol_curve_color, texts.petrol);
    sample_row(5, true, col.gas_pen_color, col.gas_brush_color, col.gas_curve_color, texts.gas);
    l.setPen(solid_pen(col.correction_line_color, px(h(5))));
    l.drawLine(pt(12, 14), pt(12, 15));
    const auto circle = [&](QPoint c, int r, std::uint32_t pen, int pen_w, std::uint32_t brush) {
      l.setPen(solid_pen(pen, pen_w));
      l.setBrush(colour(brush));
      const QRect box(QPoint(c.x() - r, c.y() - r), QPoint(c.x() + r, c.y() + r));
      const int out = pen_w / 2 + 2;
      draw_in_rows(l, box.adjusted(-out, -out, out, out), [&] { l.drawEllipse(box); });
      l.setBrush(Qt::NoBrush);
    };
    circle(pt(12, 16), px(h(12)), col.hover_pen_color, px(h(12) / 2), col.hover_brush_color);
    circle(pt(12, 17), px(h(6)), col.dot_pen_color, px(h(3) / 2), col.dot_brush_color);
    row_text(12, 18, 15, texts.current_correction);
    if (with_proposal) {
      l.setPen(solid_pen(col.proposal_line_color, px(h(10))));
      l.drawLine(pt(13, 19), pt(13, 20));
      row_text(13, 21, 20, texts.calculated_correction);
    }
    l.end();
    d.legend_from.drawn = true;
    return QRect(QPoint(px(R(0)), px(S(0))), d.legend_bitmap.size());
  }
  return {};
}

// Every figure steps 6 to 9 read: the picture's size, the metrics, the
// colours, the map's ranges and axis, the live cell and band and both plots'
// frames.
std::vector<long double> scales_figures(const map_2d_t& d, const mapping_view_t& view,
                                        const graph_metrics_t& settings, const graphs_frame_t& f,
                                        const live_band_t& band, QSize size) {
  std::vector<long double> n{static_cast<long double>(size.width()), static_cast<long double>(size.height())};
  n.push_back(static_cast<long double>(settings.h.size()));
  n.insert(n.end(), settings.h.begin(), settings.h.end());
  n.push_back(static_cast<long double>(settings.v.size()));
  n.insert(n.end(), settings.v.begin(), settings.v.end());
  const mapping_colors_t& c = d.colors;
  for (std::uint32_t colour : {c.axis_color, c.label_color, c.current_axis_color, c.current_label_color,
                               c.grid_line_color})
    n.push_back(colour);
  n.insert(n.end(), {static_cast<long double>(view.map_min), static_cast<long double>(view.map_max),
                     static_cast<long double>(view.turbo)});
  n.insert(n.end(), view.inj_axis.begin(), view.inj_axis.end());
  n.insert(n.end(), {f.axis_end, f.top, f.y_high, f.s_bottom, f.c_bottom});
  for (plot2d_t* plot : {&f.cp, &f.sp}) {
    for (const rpoint2d_t& r : {plot->screen_origin, plot->screen_size, plot->world_min(), plot->world_max()})
      n.insert(n.end(), {r.x(), r.y()});
  }
  // Last, live_figures of them: what only the live cell's and band's marks
  // on the bottom and right scales are drawn from.
  n.insert(n.end(), {static_cast<long double>(view.live_inj_cell), band.step, band.base});
  return n;
}

constexpr std::size_t live_figures = 3;

// Whether `now` differs from `was` only in the live figures ending at `live_end`.
bool only_live_differ(const std::vector<long double>& was, const std::vector<long double>& now,
                      std::size_t live_end) {
  if (was.size() != now.size() || live_end < live_figures || live_end > now.size()) return false;
  const auto live_begin = static_cast<std::ptrdiff_t>(live_end - live_figures);
  return std::equal(now.begin(), now.begin() + live_begin, was.begin()) &&
         std::equal(now.begin() + static_cast<std::ptrdiff_t>(live_end), now.end(),
                    was.begin() + static_cast<std::ptrdiff_t>(live_end));
}

// Where the live cell's and band's marks lie: the strips along the plot's
// bottom and right axes, with the axis lines' width, out to the picture's
// edges.
QRegion live_marks_area(const graph_metrics_t& settings, QSize size) {
  const int reach = px(settings.hk(3)) + 2;
  const QRect plot(px(settings.hk(0)), px(settings.vk(0)), px(settings.hk(1)) + 1, px(settings.vk(1)) + 1);
  QRegion r(QRect(0, plot.bottom() - reach, size.width(), size.height()));
  r += QRect(plot.right() - reach, 0, size.width(), size.height());
  return r & QRect(QPoint(0, 0), size);
}

// Where two drawings of the scales can differ: what the strokes of one
// that the other has not reach. The strokes both have are matched in their
// order, so that every pixel out of that reach is drawn by the same strokes
// in the same order in both.
QRegion strokes_differ(const std::vector<scale_item_t>& was, const std::vector<scale_item_t>& now) {
  QRegion area;
  std::size_t i = 0, j = 0;
  while (i < was.size() && j < now.size()) {
    if (was[i] == now[j]) {
      ++i, ++j;
    } else if (i + 1 < was.size() && was[i + 1] == now[j]) {
      area += was[i++].reach;  // a stroke gone
    } else if (j + 1 < now.size() && was[i] == now[j + 1]) {
      area += now[j++].reach;  // a stroke come
    } else {
      area += was[i++].reach;
      area += now[j++].reach;
    }
  }
  for (; i < was.size(); ++i) area += was[i].reach;
  for (; j < now.size(); ++j) area += now[j].reach;
  return area;
}

// The place in the plots' figures, after the samples, of each table's span
// (y_low, y_high: petrol, then gas) and of the two fits' flags.
constexpr std::size_t spans_after_samples = 0;
constexpr std::size_t fit_flags_after_samples = 4;

// Where steps 10 to 14 draw otherwise with the plots' figures `now` than with
// `was`, whose samples' (x, y) pairs start at `first` after their count, when
// nothing differs in them but the live figures ending at `live_end` (steps 10
// to 14 do not draw the live marks), the samples shown and the spans of the
// fitted curves: the markers of the samples in one and not in the other with
// their outline, and round the stretch a drawn curve's span gained or lost
// (with the joins and caps at its ends), `curve_width` wide. Empty when
// nothing seen differs; nothing when anything else does.
std::optional<QRegion> plots_moved_area(const std::vector<long double>& was, const std::vector<long double>& now,
                                        std::size_t live_end, std::size_t first, const plot2d_t& plot, int marker,
                                        int pen_width, int curve_width) {
  if (first == 0 || live_end < live_figures || live_end > first || was.size() < first || now.size() < first)
    return std::nullopt;
  const long double was_n = was[first - 1], now_n = now[first - 1];
  if (!(was_n >= 0) || !(now_n >= 0)) return std::nullopt;
  const auto was_end = first + 2 * static_cast<std::size_t>(was_n);
  const auto now_end = first + 2 * static_cast<std::size_t>(now_n);
  if (was_end > was.size() || now_end > now.size() || was.size() - was_end != now.size() - now_end ||
      now.size() - now_end < fit_flags_after_samples + 2)
    return std::nullopt;
  const auto live_begin = live_end - live_figures;
  for (std::size_t i = 0; i + 1 < first; ++i)
    if (was[i] != now[i] && (i < live_begin || i >= live_end)) return std::nullopt;
  // After the samples: the spans, the flags, the map's and the proposal's
  // points, then the sample plot's: the two curves' points.
  const std::size_t map_at = fit_flags_after_samples + 3;
  const long double map_points = now[now_end + map_at];
  if (!(map_points >= 0) || map_points != was[was_end + map_at]) return std::nullopt;
  const std::size_t curves_at = map_at + 1 + 2 * static_cast<std::size_t>(map_points);
  if (was_end + curves_at >= was.size() || now[now_end + curves_at] != 2 * curve_points ||
      was[was_end + curves_at] != 2 * curve_points || was_end + curves_at + 4 * curve_points >= was.size())
    return std::nullopt;
  const auto curve_begin = [&](int curve) { return curves_at + 1 + 2 * static_cast<std::size_t>(curve * curve_points); };
  const auto in_curve = [&](std::size_t i) { return i >= curve_begin(0) && i < curve_begin(2); };
  bool curve_moved[2] = {false, false};
  for (std::size_t i = spans_after_samples + 4; was_end + i < was.size(); ++i) {
    if (was[was_end + i] == now[now_end + i]) continue;
    if (!in_curve(i)) return std::nullopt;
    curve_moved[i >= curve_begin(1) ? 1 : 0] = true;
  }
  QRegion area;
  const int reach = std::max(curve_width, 1) + 3;
  // Round the segments of a curve from point `from` to `to` as figures `n`
  // (ending their samples at `end`) place them.
  const auto segments = [&](const std::vector<long double>& n, std::size_t end, int curve, int from, int to) {
    from = std::clamp(from, 0, curve_points - 1);
    to = std::clamp(to, 0, curve_points - 1);
    const auto point = [&](int i) {
      const std::size_t k = end + curve_begin(curve) + 2 * static_cast<std::size_t>(i);
      const auto held = [](long double v) { return static_cast<int>(std::clamp<long double>(v, -100000, 100000)); };
      return QPoint(held(n[k]), held(n[k + 1]));
    };
    // Segment by segment: a steep stretch's box would hold much more.
    for (int i = from; i <= to; ++i)
      area += QRect(point(i), point(std::min(i + 1, to))).normalized().adjusted(-reach, -reach, reach, reach);
  };
  const auto span = [](const std::vector<long double>& n, std::size_t end, int curve) -> std::optional<index_span_t> {
    if (n[end + fit_flags_after_samples + static_cast<std::size_t>(curve)] == 0) return std::nullopt;  // not drawn
    const std::size_t at = end + spans_after_samples + 2 * static_cast<std::size_t>(curve);
    return curve_span(static_cast<std::int32_t>(n[at]), static_cast<std::int32_t>(n[at + 1]));
  };
  for (int curve = 0; curve < 2; ++curve) {
    const std::optional<index_span_t> a = span(was, was_end, curve), b = span(now, now_end, curve);
    if (curve_moved[curve] || !a || !b) {
      // Fitted anew (or drawn in one only): all of it, where it was and is.
      if (!curve_moved[curve] && !a && !b) continue;
      if (a) segments(was, was_end, curve, a->first, a->last);
      if (b) segments(now, now_end, curve, b->first, b->last);
      continue;
    }
    // The span moved: round the points it gained or lost, and the ends it
    // had and has.
    if (a->first != b->first)
      segments(now, now_end, curve, std::min(a->first, b->first) - 1, std::max(a->first, b->first) + 1);
    if (a->last != b->last)
      segments(now, now_end, curve, std::min(a->last, b->last) - 1, std::max(a->last, b->last) + 1);
  }
  using sample_t = std::pair<long double, long double>;
  const auto samples = [first](const std::vector<long double>& n, std::size_t end) {
    std::vector<sample_t> s;
    s.reserve((end - first) / 2);
    for (std::size_t i = first; i < end; i += 2) s.emplace_back(n[i], n[i + 1]);
    return s;
  };
  const std::vector<sample_t> a = samples(was, was_end);
  const std::vector<sample_t> b = samples(now, now_end);
  if (a == b) return area;
  std::vector<sample_t> a_sorted = a, b_sorted = b, gone, came;
  std::sort(a_sorted.begin(), a_sorted.end());
  std::sort(b_sorted.begin(), b_sorted.end());
  std::set_difference(a_sorted.begin(), a_sorted.end(), b_sorted.begin(), b_sorted.end(), std::back_inserter(gone));
  std::set_difference(b_sorted.begin(), b_sorted.end(), a_sorted.begin(), a_sorted.end(), std::back_inserter(came));
  // The samples both hold must keep their order: a marker drawn later lies
  // over one drawn before it.
  const auto kept = [](const std::vector<sample_t>& all, const std::vector<sample_t>& left_out) {
    std::vector<sample_t> rest;
    std::vector<sample_t> out = left_out;  // sorted; each taken once
    for (const sample_t& s : all) {
      const auto it = std::lower_bound(out.begin(), out.end(), s);
      if (it != out.end() && *it == s) {
        out.erase(it);
        continue;
      }
      rest.push_back(s);
    }
    return rest;
  };
  if (kept(a, gone) != kept(b, came)) return std::nullopt;
  const int marker_reach = marker + pen_width + 2;
  std::vector<sample_t> differ = gone;
  differ.insert(differ.end(), came.begin(), came.end());
  for (const auto& [x, y] : differ) {
    const QPoint s = at(plot.to_screen(rpoint2d_t(y, x)));
    area += QRect(s.x() - marker_reach, s.y() - marker_reach, 2 * marker_reach + 1, 2 * marker_reach + 1);
  }
  return area;
}

// Every further figure steps 10 to 14 read: the samples shown, the fits'
// curves, the map and the proposal as placed on the screen, the pointer and
// the cell under it, the colours.
void add_plots_figures(std::vector<long double>& n, map_2d_t& d, const mapping_view_t& view,
                       const graphs_frame_t& f) {
  const measure_table_t& shown = view.gas_mode ? d.gas_table : d.petrol_table;
  // Made at every paint: room at once for the samples and the plots' points
  // (a drive's thousands grew it copy by copy), and for the few dozen
  // figures besides them.
  constexpr std::size_t fixed_figures = 64;
  n.reserve(n.size() + fixed_figures + 2 * (shown.samples.size() + f.cp.point_count() + f.sp.point_count()));
  n.push_back(view.gas_mode);
  n.push_back(static_cast<long double>(shown.samples.size()));
  for (const measure_t& m : shown.samples) {
    n.push_back(m.x);
    n.push_back(m.y);
  }
  for (const measure_table_t* t : {&d.petrol_table, &d.gas_table})
    n.insert(n.end(), {static_cast<long double>(t->y_low()), static_cast<long double>(t->y_high())});
  n.insert(n.end(), {static_cast<long double>(d.petrol_fit_ok), static_cast<long double>(d.gas_fit_ok),
                     static_cast<long double>(d.proposal_ready)});
  for (const plot2d_t* plot : {&f.cp, &f.sp}) {
    n.push_back(static_cast<long double>(plot->point_count()));
    for (std::size_t i = 0; i < plot->point_count(); ++i) {
      const spoint2d_t s = plot->screen_point(i);
      n.insert(n.end(), {static_cast<long double>(s.x()), static_cast<long double>(s.y())});
    }
  }
  // The readout's figures, found as it finds them.
  n.insert(n.end(), {static_cast<long double>(d.mouse_pos.x()), static_cast<long double>(d.mouse_pos.y())});
  const rpoint2d_t a = f.cp.to_world(d.mouse_pos);
  const rpoint2d_t b = f.sp.to_world(d.mouse_pos);
  n.insert(n.end(), {a.x(), a.y(), b.x(), b.y()});
  if (b.x() >= 0 && b.y() >= 0) n.push_back(cell_of(view, a.x()));
  const mapping_colors_t& c = d.colors;
  for (std::uint32_t colour : {c.label_color, c.dot_pen_color, c.dot_brush_color, c.hover_pen_color,
                               c.hover_brush_color, c.correction_line_color, c.petrol_pen_color,
                               c.petrol_brush_color, c.petrol_curve_color, c.gas_pen_color, c.gas_brush_color,
                               c.gas_curve_color, c.proposal_line_color})
    n.push_back(colour);
}

constexpr std::size_t live_inputs = 4;

// Whether `now` holds the inputs of `was` but for the live readings.
bool same_but_live(const drawn_from_t& was, const drawn_from_t& now) {
  const std::vector<long double>& a = was.figures;
  const std::vector<long double>& b = now.figures;
  if (a.size() != b.size() || b.size() < live_inputs + 1 || was.words != now.words) return false;
  const auto live_begin = static_cast<std::ptrdiff_t>(b.size() - live_inputs - 1);
  return std::equal(b.begin(), b.begin() + live_begin, a.begin()) && a.back() == b.back();
}

// The cell under the pointer as the readout finds it, through the plots'
// frames as the last compose left them: the link's search (cell_of) need
// not read the axis as inj_axis holds it. -1 off the plots.
long double pointer_cell(map_2d_t& d, const mapping_view_t& view) {
  const rpoint2d_t a = d.correction_plot.to_world(d.mouse_pos);
  const rpoint2d_t b = d.samples_plot.to_world(d.mouse_pos);
  return b.x() >= 0 && b.y() >= 0 ? cell_of(view, a.x()) : -1;
}

// Everything a compose reads, as figures and words: the picture's size, the
// metrics, the view, the texts, the font and what of d its steps read (the
// pointer and the cell under it, the colours, both tables, the fits, the
// proposal, the plots' fixed frames). The same ones as at the last compose,
// onto the picture it made, compose the same picture: it is left as it is.
drawn_from_t graph_inputs(map_2d_t& d, const mapping_view_t& view, const graph_metrics_t& settings,
                          const graph_metrics_t& legend, const mapping_texts_t& texts, const QFont& font,
                          QSize size) {
  drawn_from_t in;
  std::vector<long double>& n = in.figures;
  const auto count = [](std::size_t k) { return static_cast<long double>(k); };
  n.reserve(300 + 2 * (d.petrol_table.samples.size() + d.gas_table.samples.size()));
  n.insert(n.end(), {count(static_cast<std::size_t>(size.width())), count(static_cast<std::size_t>(size.height()))});
  for (const graph_metrics_t* m : {&settings, &legend}) {
    for (const std::vector<long double>* k : {&m->h, &m->v}) {
      n.push_back(count(k->size()));
      n.insert(n.end(), k->begin(), k->end());
    }
  }
  n.insert(n.end(), view.inj_axis.begin(), view.inj_axis.end());
  for (const std::int32_t c : view.map) n.push_back(c);
  n.insert(n.end(), {static_cast<long double>(view.map_min), static_cast<long double>(view.map_max),
                     static_cast<long double>(view.turbo), static_cast<long double>(view.gas_mode)});
  n.insert(n.end(), {static_cast<long double>(d.mouse_pos.x()), static_cast<long double>(d.mouse_pos.y())});
  const mapping_colors_t& c = d.colors;
  for (std::uint32_t colour :
       {c.axis_color, c.label_color, c.current_axis_color, c.current_label_color, c.dot_pen_color,
        c.dot_brush_color, c.hover_pen_color, c.hover_brush_color, c.correction_line_color, c.petrol_pen_color,
        c.petrol_brush_color, c.petrol_curve_color, c.gas_pen_color, c.gas_brush_color, c.gas_curve_color,
        c.live_pen_color, c.live_brush_color, c.proposal_line_color, c.grid_line_color})
    n.push_back(colour);
  n.insert(n.end(), {static_cast<long double>(c.live_blend), d.legend_blend});
  for (const measure_table_t* t : {&d.petrol_table, &d.gas_table}) {
    n.insert(n.end(), {t->y_min, t->y_max, count(t->fit_term_count), count(t->samples.size())});
    for (const measure_t& m : t->samples) n.insert(n.end(), {m.x, m.y});
  }
  n.insert(n.end(), d.petrol_coeffs.begin(), d.petrol_coeffs.end());
  n.insert(n.end(), d.gas_coeffs.begin(), d.gas_coeffs.end());
  n.insert(n.end(), {static_cast<long double>(d.petrol_fit_ok), static_cast<long double>(d.gas_fit_ok),
                     static_cast<long double>(d.proposal_ready)});
  n.insert(n.end(), d.proposal.begin(), d.proposal.end());
  // What of the plots a compose does not set itself: their sizes and world
  // minima (init_plots; the curves' x are set there once and for all).
  for (plot2d_t* plot : {&d.correction_plot, &d.samples_plot}) {
    const rpoint2d_t low = plot->world_min();
    n.insert(n.end(), {count(plot->point_count()), low.x(), low.y()});
  }
  // Then the live readings (live_inputs of them), last the cell under the
  // pointer (see pointer_cell).
  n.insert(n.end(), {static_cast<long double>(view.live), view.manifold_pressure, view.ref_inj_time,
                     static_cast<long double>(view.live_inj_cell)});
  n.push_back(pointer_cell(d, view));
  in.words = {texts.legend,           texts.petrol, texts.gas,     texts.current_correction,
              texts.calculated_correction, texts.ms, texts.percent, texts.bar,
              font_key(font)};
  return in;
}

}  // namespace

QRegion paint_mapping_graphs(map_2d_t& d, const mapping_view_t& view, const graph_metrics_t& settings,
                             const graph_metrics_t& legend, const mapping_texts_t& texts, const QFont& font,
                             QSize size) {
  if (size.isEmpty()) return {};
  // A paint after a poll's compose, or a repaint the window asks for, finds
  // nothing changed: the picture stands as it is.
  drawn_from_t inputs = graph_inputs(d, view, settings, legend, texts, font, size);
  if (d.graph_key != 0 && d.graph_bitmap.cacheKey() == d.graph_key && d.graph_from.same(inputs.figures, inputs.words))
    return {};
  // At a size the graph was not drawn at (a window dragged to new sizes, a
  // step after a step), the scales and the plots are drawn straight onto the
  // graph: each of their pictures would be drawn whole and copied whole for
  // that one paint. They are drawn on their own at the next compose at the
  // same size, from which the live point's moves start.
  const bool straight = d.graph_bitmap.size() != size;
  // 32-bit: the raster engine draws it natively, much faster than 24-bit.
  fit_picture(d.graph_bitmap, d.graph_store, size);
  const QRect all = d.graph_bitmap.rect();
  const std::optional<graphs_frame_t> frame = frame_plots(d, view, settings);
  if (!frame) {
    // A white picture, left as it is while nothing it is drawn from changes:
    // a controller with no time axis yet still sends its live frames.
    d.graph_bitmap.fill(Qt::white);
    d.graph_key = d.graph_bitmap.cacheKey();
    d.graph_plots_key = no_plots;
    d.graph_laid.clear();
    inputs.figures.back() = pointer_cell(d, view);
    d.graph_from = std::move(inputs);
    return all;
  }
  // 4. The live pressure band.
  const live_band_t band = live_band(view.live ? view.manifold_pressure : frame->s_bottom, view.turbo);
  // Where the plots' pixels changed in this call.
  QRegion plots_changed;
  // Whether the graph's own pixels were, before this call, those composed
  // from the plots as they are now but for plots_changed.
  const bool plots_composed = d.plots_bitmap.cacheKey() == d.graph_plots_key;
  // The graph was drawn straight: its scales and plots have no pictures yet.
  const bool layers_missing = d.graph_plots_key == drawn_straight;
  // When only the live readings changed since the last compose, and the live
  // cell and band stand where they stood (the scales' last figures), the
  // scales and the plots are what they were drawn from: only the live point
  // moves, over the graph as it is.
  const std::vector<long double>& scales_were = d.scales_from.figures;
  const long double live_marks_now[] = {static_cast<long double>(view.live_inj_cell), band.step, band.base};
  const bool only_live_point = d.graph_key != 0 && d.graph_bitmap.cacheKey() == d.graph_key && plots_composed &&
                               same_but_live(d.graph_from, inputs) && scales_were.size() >= std::size(live_marks_now) &&
                               std::equal(std::begin(live_marks_now), std::end(live_marks_now),
                                          scales_were.end() - static_cast<std::ptrdiff_t>(std::size(live_marks_now)));
  if (straight) {
    place_map_points(d, view, frame->cp, frame->axis_end);
    place_fitted_curves(d, frame->sp);
    std::vector<long double> figures = scales_figures(d, view, settings, *frame, band, size);
    QStringList words{texts.percent, texts.ms, texts.bar, font_key(font)};
    d.graph_bitmap.fill(Qt::white);
    {
      QPainter sp(&d.graph_bitmap);
      graphs_drawing_t s(sp, d, view, settings, legend, texts, *frame, band, font, size, &d.scale_labels);
      s.scales();
    }
    // The scales' picture holds none of this: it is drawn whole next time.
    d.scales_from = {};
    d.scales_items.clear();
    figures.push_back(-1);
    add_plots_figures(figures, d, view, *frame);
    QPainter pp(&d.graph_bitmap);
    graphs_drawing_t g(pp, d, view, settings, legend, texts, *frame, band, font, size);
    g.plots();
    d.plots_from.figures = std::move(figures);
    d.plots_from.words = std::move(words);
  } else if (!only_live_point) {
    place_map_points(d, view, frame->cp, frame->axis_end);
    place_fitted_curves(d, frame->sp);
    // Steps 6 to 9 change only with the map's ranges, the live cell and the
    // live band, seldom from one frame to the next: drawn on a picture of their
    // own and kept, the graph starts from a copy of it.
    std::vector<long double> figures = scales_figures(d, view, settings, *frame, band, size);
    const std::size_t scales_end = figures.size();
    QStringList words{texts.percent, texts.ms, texts.bar, font_key(font)};
    // Where the scales' pixels changed in this call, when only a part of
    // them was drawn again over the scales the plots picture was made on.
    std::optional<QRegion> scales_part;
    if (!d.scales_from.same(figures, words)) {
      // When only the live cell or band moved, only the strokes of the marks
      // that moved differ: what they reach is drawn again, from every stroke
      // that reaches it drawn whole and in order on a picture of the graph's
      // size, so that each is cut where the whole drawing cut it.
      const bool marks_moved = d.scales_bitmap.size() == size && !d.scales_items.empty() &&
                               d.scales_from.words == words &&
                               only_live_differ(d.scales_from.figures, figures, scales_end) &&
                               d.plots_from.figures.size() >= scales_end &&
                               std::equal(d.scales_from.figures.begin(), d.scales_from.figures.end(),
                                          d.plots_from.figures.begin());
      QImage& onto = marks_moved ? d.scales_redraw : d.scales_bitmap;
      fit_picture(onto, marks_moved ? d.scales_redraw_store : d.scales_store, size);
      if (!marks_moved) onto.fill(Qt::white);
      QPainter sp(&onto);
      graphs_drawing_t s(sp, d, view, settings, legend, texts, *frame, band, font, size, &d.scale_labels);
      s.percent_scale();
      s.time_scale();
      s.pressure_scale();
      s.axis_lines();
      QRegion area;
      if (marks_moved) {
        area = strokes_differ(d.scales_items, s.strokes) & all;
        for (const QRect& r : area) sp.fillRect(r, Qt::white);
      }
      if (!marks_moved || !area.isEmpty()) s.draw_scales(s.strokes, area);
      sp.end();
      if (marks_moved) {
        for (const QRect& r : area)
          for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(d.scales_bitmap.scanLine(y)) + r.left(),
                        reinterpret_cast<const QRgb*>(d.scales_redraw.constScanLine(y)) + r.left(),
                        static_cast<std::size_t>(r.width()) * sizeof(QRgb));
        scales_part = area;
      }
      d.scales_items = std::move(s.strokes);
      d.scales_from.figures = figures;
      d.scales_from.words = words;
    }
    // Steps 10 to 14 change only with the samples, the fits, the map, the
    // proposal and the pointer, mostly not from one frame to the next (the
    // controller streams its learned table a word a frame): drawn over a copy
    // of the scales and kept, the graph starts from a copy of that.
    figures.push_back(-1);
    // The samples' figures follow the fuel and their count.
    const std::size_t samples_at = figures.size() + 2;
    add_plots_figures(figures, d, view, *frame);
    // Drawn straight onto the graph last time, the plots are drawn whole on
    // their own now: the graph holds what plots_from names, and differs from
    // them only where a kept plots picture would be drawn again.
    if (layers_missing || !d.plots_from.same(figures, words)) {
      const bool kept = (layers_missing || d.plots_bitmap.size() == size) && d.plots_from.words == words;
      // When only the live cell or band moved, what steps 10 to 14 draw stands
      // as it was: only the strips where the scales' live marks lie are drawn
      // again, over the scales' new pixels there. When only samples came or
      // went (the controller streams what it learns), only round their markers.
      // When, besides, samples came, went or moved, or a fitted curve's span
      // grew or shrank, only round those is drawn again too.
      const bool marks_only = kept && only_live_differ(d.plots_from.figures, figures, scales_end);
      const bool marks_same =
          kept && d.plots_from.figures.size() >= scales_end &&
          std::equal(figures.begin() + static_cast<std::ptrdiff_t>(scales_end - live_figures),
                             figures.begin() + static_cast<std::ptrdiff_t>(scales_end),
                             d.plots_from.figures.begin() + static_cast<std::ptrdiff_t>(scales_end - live_figures));
      const std::optional<QRegion> moved =
          kept && (marks_same || scales_part)
              ? plots_moved_area(d.plots_from.figures, figures, scales_end, samples_at, frame->sp,
                                 std::max(2, px(settings.hk(8))), px(settings.hk(13)), px(settings.hk(7)))
              : std::nullopt;
      QRegion only;
      if (moved) {
        only = *moved & all;
        if (!marks_same) only += *scales_part;
      } else if (marks_only) {
        only = live_marks_area(settings, size);
      }
      // What they draw may come out as it was: nothing to draw again.
      const bool nothing_moved = moved && only.isEmpty();
      if (layers_missing) {
        fit_picture(d.plots_bitmap, d.plots_store, size);
        copy_pixels(d.plots_bitmap, d.scales_bitmap);
        plots_changed = moved || marks_only ? only : QRegion(all);
        QPainter pp(&d.plots_bitmap);
        graphs_drawing_t g(pp, d, view, settings, legend, texts, *frame, band, font, size);
        g.plots();
      } else if (!only.isEmpty()) {
        plots_changed = only;
        for (const QRect& r : only)
          for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(d.plots_bitmap.scanLine(y)) + r.left(),
                        reinterpret_cast<const QRgb*>(d.scales_bitmap.constScanLine(y)) + r.left(),
                        static_cast<std::size_t>(r.width()) * sizeof(QRgb));
      } else if (!nothing_moved) {
        fit_picture(d.plots_bitmap, d.plots_store, size);
        copy_pixels(d.plots_bitmap, d.scales_bitmap);
        plots_changed = all;
      }
      if (!layers_missing && !nothing_moved) {
        QPainter pp(&d.plots_bitmap);
        graphs_drawing_t g(pp, d, view, settings, legend, texts, *frame, band, font, size);
        g.only = only;
        g.plots();
      }
      d.plots_from.figures = std::move(figures);
      d.plots_from.words = std::move(words);
    }
  }
  // Into the graph's own pixels: no new picture on every frame. Where the
  // graph is still the last frame's over the same plots, only what the live
  // point and the legend covered is put back.
  // The graph is the plots with the live point and the legend laid over: when
  // it is the one composed last time, only the plots' changes, where the live
  // point was and is, and the legend if it moved or was drawn anew can differ
  // from what it showed.
  const bool graph_kept = d.graph_bitmap.cacheKey() == d.graph_key && d.graph_plots_key != no_plots;
  QRegion changed = graph_kept ? plots_changed : QRegion(all);
  const std::vector<QRect> was_laid = d.graph_laid;
  const qint64 legend_key = d.legend_bitmap.cacheKey();
  // The text font's measures are taken on the graph with a painter, as the
  // plots' steps take them; the live point and the legend are blended with
  // no painter on it.
  QPainter p(&d.graph_bitmap);
  graphs_drawing_t g(p, d, view, settings, legend, texts, *frame, band, font, size);
  p.end();
  const QRect live_at = g.live_point();
  const QRect legend_at = g.legend_box();
  const bool legend_same =
      was_laid.size() == 2 && was_laid[1] == legend_at && d.legend_bitmap.cacheKey() == legend_key;
  // The plots drawn on their own now are those the graph was drawn with.
  const bool plots_as_drawn = layers_missing && graph_kept && plots_changed.isEmpty();
  if ((only_live_point || plots_as_drawn) && legend_same && was_laid[0] == live_at) {
    // The live readings moved the point by less than a pixel: laid again, it
    // would leave every pixel as it is.
    d.graph_key = d.graph_bitmap.cacheKey();
    d.graph_plots_key = d.plots_bitmap.cacheKey();
    inputs.figures.back() = pointer_cell(d, view);
    d.graph_from = std::move(inputs);
    return {};
  }
  bool lay_legend = true;
  if (straight) {
    // The scales and the plots are on it.
  } else if (graph_kept && (plots_composed || layers_missing) && plots_changed != QRegion(all) &&
             was_laid.size() == 2) {
    QRegion put_back = plots_changed + was_laid[0];
    // The legend lies over the live point: where nothing under it or over
    // it changes, its pixels stand as they were blended.
    lay_legend = !legend_same || put_back.intersects(legend_at) || live_at.intersects(legend_at);
    if (lay_legend) put_back += was_laid[1];
    for (const QRect& back : put_back) {
      const QRect r = back.intersected(all);
      if (r.isEmpty()) continue;
      for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(d.graph_bitmap.scanLine(y)) + r.left(),
                    reinterpret_cast<const QRgb*>(d.plots_bitmap.constScanLine(y)) + r.left(),
                    static_cast<std::size_t>(r.width()) * sizeof(QRgb));
    }
  } else {
    copy_pixels(d.graph_bitmap, d.plots_bitmap);
  }
  g.lay_live_point(live_at);
  if (lay_legend) g.lay_legend(legend_at);
  d.graph_laid = {live_at, legend_at};
  d.graph_key = d.graph_bitmap.cacheKey();
  d.graph_plots_key = straight ? drawn_straight : d.plots_bitmap.cacheKey();
  // The pointer's cell as this compose's frames find it, as the next call's
  // inputs will when nothing has changed.
  inputs.figures.back() = pointer_cell(d, view);
  d.graph_from = std::move(inputs);
  const std::vector<QRect>& now_laid = d.graph_laid;
  for (const std::vector<QRect>* laid : {&was_laid, &now_laid})
    for (std::size_t k = 0; k < laid->size(); ++k)
      if (k == 0 || !legend_same) changed += (*laid)[k].intersected(all);
  return changed;
}
