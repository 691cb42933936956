/*
 * Holds the state behind the mapping graphs and decides when derived data must be worked out
 * again. Fresh learned data refills the measure tables on each tick, while the costlier polynomial
 * fits run at intervals; curve values and screen points are recomputed when their inputs differ
 * from the remembered ones. Resetting discards measured data, whereas letting pictures go frees
 * images and their keys but keeps the data, so the two are independent.
 */
#include "mapping/mapping_data.h"

#include "mapping/graph_logic.h"

namespace {

constexpr std::size_t correction_points = 36;  // 18 of the map, 18 of the proposal
constexpr std::size_t sample_points = 2 * curve_points;
// Bottom of the sample graph: below it nothing is learned.
constexpr long double samples_floor = 0.05L;
constexpr std::uint32_t fit_every = 40;
// The correction graph reaches this far below the map's lowest value.
constexpr long double correction_margin = 5;

// Petrol and gas curves share one point array, gas following petrol, with equal x in both halves:
// points 10 and 311 both lie at 1.0 ms.
void init_curve_x(plot2d_t& plot) {
  plot.resize(sample_points);
  for (int i = 0; i < curve_points; ++i) {
    plot.set_x(i, i * 0.1L);
    plot.set_x(i + curve_points, i * 0.1L);
  }
}

}  // namespace

const std::vector<long double>& curve_values_t::of(const fit_coeffs_t& coeffs, std::uint32_t terms) {
  // An empty y_ marks that nothing has been computed yet. The returned reference is to this
  // object's own buffer, which a later call with another fit overwrites.
  if (!y_.empty() && terms == terms_ && coeffs == coeffs_) return y_;
  y_.resize(curve_points);
  for (int i = 0; i < curve_points; ++i)
    y_[static_cast<std::size_t>(i)] = measure_table_t::eval_polynomial(coeffs, terms, 0.1L * i);
  coeffs_ = coeffs;
  terms_ = terms;
  return y_;
}

// The lowest byte is red, so 0xF27A03 becomes red 0x03, green 0x7A, blue 0xF2; the top byte is
// ignored and qRgb makes the result opaque.
QRgb bgr_to_qrgb(std::uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void map_2d_t::init_plots(std::int32_t map_min) {
  correction_plot.resize(correction_points);
  correction_plot.set_world_min(rpoint2d_t(0, map_min - correction_margin));
  init_curve_x(samples_plot);
  samples_plot.set_world_min(rpoint2d_t(0, samples_floor));
}

void map_2d_t::init(std::int32_t map_min) {
  init_plots(map_min);
  legend_blend = 0.6L;
  petrol_table.fit_term_count = gas_table.fit_term_count = 4;
  petrol_table.fit_min_points = gas_table.fit_min_points = 15;
  petrol_table.clear();
  gas_table.clear();
  // Starting at 1 brings the first fit on the 39th fresh tick, and later ones 40 apart.
  fit_tick_count = 1;
  colors = mapping_colors_t{};
}

// Coefficients and proposal values stay in memory, so readers must check the flags first. The tick
// count runs on, so the next fit may come before 40 new ticks.
void map_2d_t::reset() {
  petrol_fit_ok = false;
  petrol_table.clear();
  gas_fit_ok = false;
  gas_table.clear();
  proposal_ready = false;
}

void map_2d_t::let_pictures_go() {
  graph_bitmap = live_marker_bitmap = legend_bitmap = scales_bitmap = plots_bitmap = QImage();
  graph_store = scales_store = plots_store = scales_redraw = scales_redraw_store = QImage();
  scales_items.clear();
  scale_labels.clear();
  // Empty figures make drawn_from_t::same() return false, which forces a redraw; a record left
  // behind would vouch for a picture that is gone.
  scales_from = plots_from = legend_from = live_marker_from = graph_from = drawn_from_t{};
  legend_runs = live_marker_runs = blend_runs_t{};
  graph_key = graph_plots_key = 0;
  graph_laid.clear();
}

void map_2d_t::fresh_tick(const learned_table_t& learned) {
  // The tables are refilled before the fits so that these use the current tick's samples.
  fill_measure_tables(learned, petrol_table, gas_table);
  ++fit_tick_count;
  if (fit_tick_count % fit_every == 0) {
    petrol_fit_ok = petrol_table.fit_polynomial(petrol_coeffs);
    gas_fit_ok = gas_table.fit_polynomial(gas_coeffs);
  }
}

void map_23d_t::init() {
  live_trace_limit = 10;
  view_fraction = rpoint2d_t(0.4L, 0.3L);
  init_curve_x(adv_plot);
  reset();
}

void map_23d_t::reset() {
  live_trace.clear();
  live_trace.push_back(rpoint2d_t(0, samples_floor));
  live_mark = rpoint2d_t(-1, -1);
}

void map_23d_t::let_pictures_go() {
  graph_bitmap = live_marker_bitmap = scales_bitmap = surface_bitmap = QImage();
  graph_store = scales_store = QImage();
  scale_labels.clear();
  scales_from = live_marker_from = drawn_from_t{};
  scales_kept = false;
  live_marker_runs = blend_runs_t{};
  graph_key = dot_key = 0;
  plots_from = drawn_from_t{};
  dot_at = QRect();
  // Assigning a new vector gives the pixel memory back, which clear() would not.
  under_dot = std::vector<QRgb>();
}

// With a limit of 10, the tenth point after a reset pushes out the starting point that reset() put
// in.
void map_23d_t::push_live(const rpoint2d_t& p) {
  live_trace.push_back(p);
  while (live_trace.size() > live_trace_limit && !live_trace.empty()) live_trace.erase(live_trace.begin());
}

// Keep one object per plot: it remembers a single transform and set of world points, and does not
// notice screen points altered elsewhere if their number is unchanged.
void screen_points_t::place(plot2d_t& plot) {
  const std::array<long double, 4> transform{plot.scale_x, plot.offset_x, plot.scale_y, plot.offset_y};
  const auto same_world = [&] {
    if (world_.size() != plot.world_points.size()) return false;
    for (std::size_t i = 0; i < world_.size(); ++i)
      if (world_[i].x != plot.world_points[i].x || world_[i].y != plot.world_points[i].y) return false;
    return true;
  };
  // The cheap comparisons come first, so the point-by-point scan runs just when the transform and
  // sizes match.
  if (placed_ && transform == transform_ && plot.screen_pts.size() == world_.size() && same_world()) return;
  plot.compute_screen_points();
  transform_ = transform;
  world_ = plot.world_points;
  placed_ = true;
}
