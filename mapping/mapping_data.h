// The data of the mapping page's two sheets that the page part holds: the
// mapping sheet's graphs, samples, fits and proposal (map_2d_t) and the
// advanced map graph with its live trace (map_23d_t), with the steps of the
// part's tick that fill them. The pictures are Qt images; no widgets.
#pragma once

#include <QImage>
#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "mapping/label_pictures.h"
#include "mapping/learned_input.h"
#include "mapping/map_calc.h"
#include "mapping/measure_table.h"
#include "readings/plot2d.h"

// Colours as 0x00BBGGRR values (0x0000FF is red).
struct mapping_colors_t {
  std::uint32_t axis_color = 0x808080;
  std::uint32_t label_color = 0x000000;
  std::uint32_t current_axis_color = 0xFFFF00;
  std::uint32_t current_label_color = 0xFFFF00;
  std::uint32_t dot_pen_color = 0xF27A03;
  std::uint32_t dot_brush_color = 0xF27A03;
  std::uint32_t hover_pen_color = 0xF27A03;
  std::uint32_t hover_brush_color = 0x800000;
  std::uint32_t correction_line_color = 0xF27A03;
  std::uint32_t petrol_pen_color = 0x000000;
  std::uint32_t petrol_brush_color = 0x0000FF;
  std::uint32_t petrol_curve_color = 0x5146EC;
  std::uint32_t gas_pen_color = 0x000000;
  std::uint32_t gas_brush_color = 0x008000;
  std::uint32_t gas_curve_color = 0x00FF00;
  std::uint32_t live_pen_color = 0x000000;
  std::uint32_t live_brush_color = 0x0000FF;
  float live_blend = 0.3f;
  std::uint32_t proposal_line_color = 0x808080;
  std::uint32_t grid_line_color = 0xC0C0C0;
};

// A 0x00BBGGRR colour as Qt's 0xAARRGGBB.
QRgb bgr_to_qrgb(std::uint32_t c);

// Every figure and word a kept picture was drawn from: a paint from the same
// ones takes the picture as it is.
struct drawn_from_t {
  std::vector<long double> figures;
  QStringList words;
  bool drawn = false;  // the drawing made a picture
  bool same(const std::vector<long double>& f, const QStringList& w) const {
    return !figures.empty() && f == figures && w == words;
  }
};

// Where a picture laid over a graph on every frame is not white, kept: a
// kept picture (the legend) is mostly white ground, and scanning all of it
// anew on every frame cost more than blending what it shows.
struct blend_runs_t {
  struct run_t {
    int row, column, length;
  };
  qint64 source_key = 0;  // the QImage::cacheKey() of the picture scanned
  std::vector<run_t> runs;
  // blend_bitmap's weight rule for one factor, by target and source byte.
  float factor = -1;
  std::vector<std::uint8_t> mixed;
};

// One stroke of a graph's scales: a solid line `width` wide, a dotted line,
// or a text with its top-left corner at line.p1(); with what it may touch.
struct scale_item_t {
  enum class kind_t : std::uint8_t { line, dots, text };
  kind_t kind = kind_t::line;
  QLine line;
  std::uint32_t colour = 0;  // 0x00BBGGRR
  int width = 1;
  QString text;
  QRect reach;
  bool operator==(const scale_item_t&) const = default;
};

// A fitted curve's pressures at the curves' points (0 to 30 ms, 0.1 ms
// apart), worked out again only when the fit's coefficients or their count
// changed: the graphs place the curves at every paint, and a fit runs once
// in many ticks.
class curve_values_t {
 public:
  const std::vector<long double>& of(const fit_coeffs_t& coeffs, std::uint32_t terms);

 private:
  std::vector<long double> y_;
  fit_coeffs_t coeffs_{};
  std::uint32_t terms_ = 0;
};

// A plot's screen points as last worked out, and what from: its transform
// and world points. Placed again from the same ones, the points stand as
// they are (each costs two long double truncations, and the sample graph's
// 602 are placed at most paints while its frame and curves hold still).
class screen_points_t {
 public:
  void place(plot2d_t& plot);

 private:
  std::array<long double, 4> transform_{};
  std::vector<plot2d_t::ipt_t> world_;
  bool placed_ = false;
};

struct map_2d_t {
  spoint2d_t mouse_pos{-1, -1};  // last pointer position over the graphs
  QImage graph_bitmap;
  QImage live_marker_bitmap;
  QImage legend_bitmap;
  // The scales with the axis lines as last drawn, and what they, the plots
  // and the legend's picture were drawn from.
  QImage scales_bitmap;
  drawn_from_t scales_from;
  // The strokes scales_bitmap was drawn with, in order; their labels' widths
  // and pictures; and a picture of the graph's size on which the strokes
  // that reach a part of the scales are drawn again, whole, when only that
  // part changed.
  std::vector<scale_item_t> scales_items;
  label_pictures_t scale_labels;
  QImage scales_redraw, scales_redraw_store;
  // The scales with the samples, curves, map, readout and proposal over them.
  QImage plots_bitmap;
  drawn_from_t plots_from;
  // The memory the graph, the scales and the plots are drawn in, kept while
  // the size changes (fit_picture).
  QImage graph_store, scales_store, plots_store;
  drawn_from_t legend_from;
  blend_runs_t legend_runs;
  drawn_from_t live_marker_from;
  blend_runs_t live_marker_runs;
  // The graph as last painted (its cacheKey) over which plots picture, and
  // where the live point and the legend were laid on it.
  qint64 graph_key = 0;
  qint64 graph_plots_key = 0;
  std::vector<QRect> graph_laid;
  // Everything the graph as last composed was composed from.
  drawn_from_t graph_from;
  long double legend_blend = 0.6L;
  plot2d_t correction_plot;  // 0..17 the map, 18..35 the proposal
  mapping_colors_t colors;
  measure_table_t petrol_table;
  fit_coeffs_t petrol_coeffs{};
  bool petrol_fit_ok = false;
  measure_table_t gas_table;
  fit_coeffs_t gas_coeffs{};
  bool gas_fit_ok = false;
  bool proposal_ready = false;
  map_proposal_t proposal{};
  plot2d_t samples_plot;  // 0..300 petrol curve, 301..601 gas curve
  screen_points_t samples_placed;
  std::array<curve_values_t, 2> curve_values;  // petrol, gas
  std::uint32_t fit_tick_count = 1;

  // As the part's init: plots sized with their world minima and curve x,
  // tables cleared, fit settings 4 and 15, colours, fit count 1.
  void init(std::int32_t map_min = -40);
  // Only the two plots' points and world minima (part of init).
  void init_plots(std::int32_t map_min = -40);
  // After a disconnection: both fits invalid, tables empty, no proposal.
  void reset();
  // The graph hidden: its pictures go with what they were drawn from, and
  // its next paint draws every layer anew.
  void let_pictures_go();
  // One tick with fresh data: the tables refilled from `learned`, and every
  // 40th such tick both fits run.
  void fresh_tick(const learned_table_t& learned);
};

struct map_23d_t {
  QImage graph_bitmap;
  QImage live_marker_bitmap;
  drawn_from_t live_marker_from;
  blend_runs_t live_marker_runs;
  // The frame, grid lines, labels, edges and live marks as last drawn, and
  // what they were drawn from.
  QImage scales_bitmap;
  drawn_from_t scales_from;
  // Whether scales_bitmap holds what scales_from says (else the scales were
  // drawn straight onto the graph).
  bool scales_kept = false;
  QImage graph_store, scales_store;  // as map_2d_t's
  // The white ground in its frame at the graph's size, and the scales'
  // labels: the scales are drawn anew whenever the window moves.
  QImage surface_bitmap;
  label_pictures_t scale_labels;
  std::vector<rpoint2d_t> live_trace;  // oldest first; x ms, y bar
  std::uint32_t live_trace_limit = 10;
  rpoint2d_t view_fraction{0.4L, 0.3L};
  rpoint2d_t live_mark{-1, -1};
  // The graph as last composed (its cacheKey) and what its scales, samples
  // and curves were drawn from; where the live dot lies on it, which picture
  // of the dot was laid there and the pixels the dot covers, as they were
  // before it was laid: while only the live point moves, the dot is lifted
  // and laid again, and nothing else is drawn.
  qint64 graph_key = 0;
  drawn_from_t plots_from;
  QRect dot_at;
  qint64 dot_key = 0;
  std::vector<QRgb> under_dot;
  plot2d_t adv_plot;  // 0..300 petrol curve, 301..601 gas curve
  std::array<curve_values_t, 2> curve_values;  // petrol, gas

  void init();
  // After a disconnection: the trace holds the sample graph's world minimum
  // (0 ms, 0.05 bar) alone and the window centre is forgotten.
  void reset();
  // As map_2d_t's.
  void let_pictures_go();
  // Appends a live point and drops the oldest beyond the limit.
  void push_live(const rpoint2d_t& p);
};
