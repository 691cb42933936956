/*
 * Turns a mode number into calls on the link and into the numbers a plot of that curve needs. A
 * constant table gives each mode its size, units, formats and step, and parallel switches pick the
 * link function, so a mode's row and its case in each switch have to agree. Reading goes from
 * map2d_read to a snapshot, from which world_points builds the line; value_range and map2d_x_step
 * supply the ranges and steps for the tick and grid walks. A click runs the other way: axis check,
 * cell search, clamp, write. Cells count from 1, axis points from 0, and nothing is kept here
 * between calls.
 */
#include "readings/map2d_logic.h"

#include "geometry/axis_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lang/text_ids.h"
#include "link/curve_maps.h"
#include "platform/float_format.h"

namespace {

constexpr const char* bar_fmt = "#0.00";
constexpr const char* ms_fmt = "+#0.00;-#0.00;0.00";
constexpr const char* pc_fmt = "+#0;-#0;0";
constexpr text_id_t ms = txt::unit_ms, pc = txt::unit_percent, bar = txt::unit_bar, deg = txt::unit_deg_c;

// Caption ids: 105002..105004 for the three pressure curves, 130000.. for the
// ten vectors, 100553/100554 for the temperature corrections.
constexpr map2d_mode_t modes[map2d_mode_count] = {
    {25, txt::adv_enrich_diff_p, bar, pc, bar_fmt, pc_fmt, 0.15L, true, true},
    {24, txt::adv_offset_diff_p, bar, ms, bar_fmt, ms_fmt, 0.3L, false, true},
    {24, txt::adv_min_inj_diff_p, bar, ms, bar_fmt, ms_fmt, 0.25L, false, false},
    {8, txt::curve_manifold_filter, bar, ms, bar_fmt, ms_fmt, 0, false, false},
    {8, txt::curve_manifold_offset, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_diff_p_filter, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_diff_p_relief, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_diff_p_delay, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_gas_p_full_current, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_gas_p_extra_inj, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_gas_p_delay, bar, ms, bar_fmt, ms_fmt, 0, false, true},
    {8, txt::curve_inj_time_enrichment, ms, pc, bar_fmt, pc_fmt, 0, true, true},
    {8, txt::curve_gas_p_offset, ms, ms, bar_fmt, ms_fmt, 0, false, true},
    {6, txt::par_gas_temp_corr, deg, pc, pc_fmt, pc_fmt, 0, true, true},
    {6, txt::par_reducer_temp_corr, deg, pc, pc_fmt, pc_fmt, 0, true, true},
};

// A whole number for the link's integer setters and searches, held inside
// the 32-bit range.
std::int32_t whole(long double v) {
  // Only NaN differs from itself. It has to leave here, since casting it to an integer is
  // undefined; infinities are caught by the clamp below. Truncation goes toward zero, so -3.9
  // gives -3.
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp<long double>(std::trunc(v), -2147483648.0L, 2147483647.0L));
}

// Rounding a range outwards must not take one more unit for a value that is
// a whole number of units but not exactly representable (1.3 ms x 10).
constexpr long double slack = 1e-9L;
// With the slack, 13.0000000001 stays 13 where a plain ceil would give 14, while 13.1 still
// becomes 14.
long double up(long double v) { return std::ceil(v - slack); }
long double down(long double v) { return std::floor(v + slack); }

// The test is made after narrowing to double, so a long double too large for a double is refused
// along with NaN and infinity.
bool usable(long double v) { return std::isfinite(static_cast<double>(v)); }

}  // namespace

// The row lives in the constant table, so the pointer stays valid and must not be freed.
const map2d_mode_t* map2d_mode(int mode) {
  return mode >= 0 && mode < map2d_mode_count ? &modes[mode] : nullptr;
}

long double map2d_axis(int mode, unsigned i) {
  switch (mode) {
    case 0: return drv::get_difp_enrich_axis(i);
    case 1: return drv::get_difp_offset_axis(i);
    case 2: return drv::get_difp_min_inj_axis(i);
    case 3: case 4: return drv::get_manifold_vec_axis(i);
    case 5: case 6: case 7: return drv::get_difp_vec_axis(i);
    case 8: case 9: case 10: return drv::get_gas_pres_vec_axis(i);
    case 11: case 12: return drv::get_inj_time_vec_axis(i);
    case 13:
      // Repeats the distance between points 1 and 2 downwards: points of 10 and 20 give 0 for
      // point 0. The link is not asked for point 0 in this mode.
      return i == 0 ? 2.0L * drv::get_gas_temp_axis(1) - drv::get_gas_temp_axis(2) : drv::get_gas_temp_axis(i);
    case 14:
      return i == 0 ? 2.0L * drv::get_reducer_temp_axis(1) - drv::get_reducer_temp_axis(2)
                    : drv::get_reducer_temp_axis(i);
    default: return 0;
  }
}

long double map2d_value(int mode, unsigned cell) {
  switch (mode) {
    case 0: return drv::get_difp_enrich(cell);
    case 1: return drv::get_difp_offset(cell);
    case 2: return drv::get_difp_min_inj(cell);
    // The second argument picks the curve among those sharing an axis, counted from 1: modes 3 and
    // 4 become 1 and 2, modes 5 to 7 become 1 to 3. map2d_set uses the same offsets; if the two
    // differed, an edit would land in another curve than the one shown.
    case 3: case 4: return drv::get_manifold_vec(cell, static_cast<unsigned>(mode - 2));
    case 5: case 6: case 7: return drv::get_difp_vec(cell, static_cast<unsigned>(mode - 4));
    case 8: case 9: case 10: return drv::get_gas_pres_vec(cell, static_cast<unsigned>(mode - 7));
    case 11: case 12: return drv::get_inj_time_vec(cell, static_cast<unsigned>(mode - 10));
    case 13: return drv::get_gas_temp_correction(cell);
    case 14: return drv::get_reducer_temp_correction(cell);
    default: return 0;
  }
}

std::uint32_t map2d_find(int mode, long double x) {
  const double d = static_cast<double>(x);
  switch (mode) {
    case 0: return drv::find_difp_enrich_cell(d, false);
    case 1: return drv::find_difp_offset_cell(d, false);
    case 2: return drv::find_difp_min_inj_cell(d, false);
    case 3: case 4: return drv::find_manifold_vec_cell(d, false);
    case 5: case 6: case 7: return drv::find_difp_vec_cell(d, false);
    case 8: case 9: case 10: return drv::find_gas_pres_vec_cell(d, false);
    case 11: case 12: return drv::find_inj_time_vec_cell(d, false);
    // The search takes an integer, so 39.7 is looked up as 39 and -0.5 as 0.
    case 13: return drv::find_gas_temp_cell(whole(x), false);
    case 14: return drv::find_reducer_temp_cell(whole(x), false);
    default: return 0;
  }
}

// Takes no x: the link itself says which cell applies now. Modes that share an axis share the
// answer.
std::uint32_t map2d_live(int mode) {
  switch (mode) {
    case 0: return drv::difp_enrich_cell_now(false);
    case 1: return drv::difp_offset_cell_now(false);
    case 2: return drv::difp_min_inj_cell_now(false);
    case 3: case 4: return drv::manifold_vec_cell_now(false);
    case 5: case 6: case 7: return drv::difp_vec_cell_now(false);
    case 8: case 9: case 10: return drv::gas_pres_vec_cell_now(false);
    case 11: case 12: return drv::inj_time_vec_cell_now(false);
    case 13: return drv::gas_temp_cell_now(false);
    case 14: return drv::reducer_temp_cell_now(false);
    default: return 0;
  }
}

long double map2d_set(int mode, unsigned cell, long double y) {
  const double d = static_cast<double>(y);
  switch (mode) {
    case 0: return drv::set_difp_enrich(cell, whole(y));
    case 1: return drv::set_difp_offset(cell, d);
    case 2: return drv::set_difp_min_inj(cell, d);
    case 3: case 4: return drv::set_manifold_vec(cell, static_cast<unsigned>(mode - 2), d);
    case 5: case 6: case 7: return drv::set_difp_vec(cell, static_cast<unsigned>(mode - 4), d);
    case 8: case 9: case 10: return drv::set_gas_pres_vec(cell, static_cast<unsigned>(mode - 7), d);
    case 11: case 12: return drv::set_inj_time_vec(cell, static_cast<unsigned>(mode - 10), d);
    case 13: return drv::set_gas_temp_correction(cell, whole(y));
    case 14: return drv::set_reducer_temp_correction(cell, whole(y));
    default: return 0;
  }
}

std::uint32_t map2d_clamp_cell(std::int64_t cell, unsigned n) {
  // Clamping to 1..0 would be undefined, so an empty curve gets its answer before the clamp.
  if (n == 0) return 1;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(cell, 1, n));
}

unsigned map2d_curve_t::cells() const {
  // The empty test keeps size() - 1 from wrapping round to a huge count.
  const std::size_t by_axis = axis.empty() ? 0 : axis.size() - 1;
  return static_cast<unsigned>(std::min(by_axis, values.size()));
}

map2d_curve_t map2d_read(int mode) {
  map2d_curve_t c;
  const map2d_mode_t* m = map2d_mode(mode);
  // An unknown mode gives empty lists, for which cells() is 0.
  if (!m) return c;
  c.axis.resize(m->n + 1);
  c.values.resize(m->n);
  for (unsigned i = 0; i <= m->n; ++i) c.axis[i] = map2d_axis(mode, i);
  // Cell i is stored at index i - 1, while axis points keep their own index; cell i therefore
  // spans axis[i - 1] to axis[i].
  for (unsigned i = 1; i <= m->n; ++i) c.values[i - 1] = map2d_value(mode, i);
  return c;
}

value_range_t value_range(bool percent, std::span<const long double> values) {
  // Starting both ends at 0 is what keeps 0 inside the range, even when the values all have one
  // sign.
  long double lo = 0, hi = 0;
  for (long double v : values) {
    // One NaN or infinite value is passed over, so it cannot spoil the range of the others.
    if (!usable(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  value_range_t r;
  if (percent) {
    // A side without values gets a fixed margin of 10. Values -12 and 45 widen to -42 and 75,
    // round out to -50 and 80, and the step is 130 / 15 rounded up to 9.
    lo = lo != 0 ? std::max(lo - 30, -130.0L) : -10;
    hi = hi != 0 ? std::min(hi + 30, 130.0L) : 10;
    r.ymin = down(lo * 0.1L) * 10;
    r.ymax = up(hi * 0.1L) * 10;
    r.ystep = up((r.ymax - r.ymin) * (1.0L / 15));
  } else {
    lo = lo != 0 ? std::max(lo - 1, -5.0L) : -0.5L;
    hi = hi != 0 ? std::min(hi + 1, 5.0L) : 0.5L;
    r.ymin = 0.1L * down(lo * 10);
    r.ymax = 0.1L * up(hi * 10);
    // The step is rounded up to a multiple of 0.05. Values from 0 to 0.3 give -0.5 to 1.3, and 1.8
    // / 15 = 0.12 becomes 0.15.
    r.ystep = 0.05L * up((r.ymax - r.ymin) * (1.0L / 15) * 20);
  }
  return r;
}

long double map2d_x_step(int mode, long double first, long double last) {
  const map2d_mode_t* m = map2d_mode(mode);
  if (m && m->fixed_x_step > 0) return m->fixed_x_step;
  return (last - first) * (1.0L / 15);
}

std::vector<plot2d_t::ipt_t> world_points(const map2d_curve_t& curve) {
  const unsigned n = curve.cells();
  std::vector<plot2d_t::ipt_t> p;
  if (n == 0) return p;
  // Cell i lands at index i, which the painting relies on when it marks cell points. Axis 0, 2, 4
  // with values 5, 7 gives (0, 5), (1, 5), (3, 7), (4, 7).
  p.resize(n + 2);
  p[0] = {curve.axis[0], curve.values[0]};
  for (unsigned i = 1; i <= n; ++i) p[i] = {(curve.axis[i - 1] + curve.axis[i]) / 2, curve.values[i - 1]};
  p[n + 1] = {curve.axis[n], curve.values[n - 1]};
  return p;
}

namespace {

// Half steps from `start` while within `last` (below it when `open`), on a
// multiple of the half step where the range would hold more than max_ticks.
// Positions are start + k x half, so that no rounding piles up.
template <class F>
void walk(long double start, long double last, long double step, bool open, F&& each) {
  if (!usable(start) || !usable(last) || !usable(step)) return;
  const long double half = axis_step(start, last, step / 2, max_ticks);
  // Written as a negation so that NaN stops here as well.
  if (!(half > 0)) return;
  const long double eps = half * 1e-6L;
  for (std::size_t k = 0; k < max_ticks; ++k) {
    const long double v = start + static_cast<long double>(k) * half;
    // The tolerance settles positions that rounding puts a hair off the end: an open walk leaves
    // out a tick on last, a closed one keeps it.
    if (open ? !(v < last - eps) : !(v <= last + eps)) break;
    each(k, v);
  }
}

}  // namespace

std::vector<tick_t> x_ticks(long double first, long double last, long double step, long double ymin,
                            long double ymax) {
  std::vector<tick_t> out;
  if (!(last > first)) return out;
  // Labels stay below when the range starts at 0 and above when it ends at 0. With both signs the
  // flip comes before the first label is stored, so that one goes below.
  bool above = ymin != 0;
  const bool alternate = ymin != 0 && ymax != 0;
  // From 0 to 3 with step 1, ticks fall on 0.5, 1, 1.5, 2 and 2.5, and the odd k put labels on 1
  // and 2, whole steps from first.
  walk(first + step / 2, last, step, true, [&](std::size_t k, long double x) {
    const bool labelled = k % 2 == 1;
    if (labelled && alternate) above = !above;
    out.push_back({x, labelled, above});
  });
  return out;
}

std::vector<tick_t> y_ticks(long double ymin, long double ymax, long double step) {
  std::vector<tick_t> out;
  if (!(ymax > ymin) || !(step > 0)) return out;
  // Starting on a multiple of the step puts a label on 0 when the range spans it and the half step
  // is not widened. For ymin -0.5 and step 0.15 the walk starts at -0.45 and reaches 0 at k = 6.
  walk(std::ceil(ymin / step) * step, ymax, step, false,
       [&](std::size_t k, long double y) { out.push_back({y, k % 2 == 0, false}); });
  return out;
}

std::vector<long double> x_grid(long double first, long double last, long double step) {
  std::vector<long double> out;
  if (!(last > first)) return out;
  // Unlike the ticks, the grid begins on first itself and may include last.
  walk(first, last, step, false, [&](std::size_t, long double x) { out.push_back(x); });
  return out;
}

std::string map2d_readout(int mode, std::uint32_t cell, long double x, long double y,
                          const std::string& x_unit) {
  const map2d_mode_t* m = map2d_mode(mode);
  if (!m) return {};
  std::string s = "(";
  s += format_float("#0", cell) + "; " + format_float(m->x_format, x);
  if (m->readout_x_unit) s += " [" + x_unit + "]";
  return s + "; " + format_float(m->y_format, y) + ")";
}

std::optional<std::uint32_t> map2d_click(int mode, long double x, long double y) {
  const map2d_mode_t* m = map2d_mode(mode);
  if (!m || !usable(x) || !usable(y)) return std::nullopt;
  // Also refuses when an axis end is NaN or the axis falls, as no x then meets both conditions.
  if (!(map2d_axis(mode, 0) <= x && x <= map2d_axis(mode, m->n))) return std::nullopt;
  const std::uint32_t cell = map2d_clamp_cell(map2d_find(mode, x), m->n);
  // The setter's result is dropped and only the cell is returned, so a caller that needs the
  // stored value has to read it back.
  map2d_set(mode, cell, y);
  return cell;
}
