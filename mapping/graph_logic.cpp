/*
 * Turns live readings and axis ranges into the bands, tick values, curve indexes and window that
 * the two graphs draw. Whole-number scales and grid lines go through whole_range, which thins a
 * wide range to a coarser step before the values become 32-bit integers. The pressure functions
 * share one origin, 0.1 bar, so a live band, its labels and its grid lines fall on the same
 * values. The one state that lasts between calls is the caller's live_mark, which
 * follow_live_point reads and updates.
 */
#include "mapping/graph_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/axis_walk.h"
#include "platform/float_format.h"

namespace {

constexpr long double band_origin = 0.1L;  // bands and grid lines start at 0.1 bar
constexpr long double label_tolerance = 0.05L;
constexpr long double follow_ms = 0.02L;
constexpr long double follow_bar = 0.01L;
// The whole numbers first..last on a step of 1, 2, 5, 10 ... that leaves at
// most max_axis_marks of them (a damaged axis cannot stall a paint nor pile
// its labels up).
std::vector<std::int32_t> whole_range(long double first, long double last, std::size_t limit = max_axis_marks) {
  std::vector<std::int32_t> out;
  // This check has to come before the clip and the walk: a NaN or infinite end gives no marks at
  // all.
  if (!std::isfinite(static_cast<double>(first)) || !std::isfinite(static_cast<double>(last))) return out;
  // Whole numbers beyond 32 bits mean nothing on a graph.
  first = clip_to(first, -2147483648.0L, 2147483647.0L);
  last = clip_to(last, -2147483648.0L, 2147483647.0L);
  const long double step = axis_step(first, last, 1, limit);
  // Written as a negation so that a NaN step is turned away along with zero and negative ones.
  if (!(step > 0)) return out;
  // Starts on a multiple of the step rather than at first itself, so marks keep their values as
  // the range slides: first -3 with step 2 starts at -2.
  for (const long double k : axis_marks(std::ceil(first / step) * step, last, step, limit)) {
    out.push_back(static_cast<std::int32_t>(k));
  }
  return out;
}

}  // namespace

live_band_t live_band(long double pressure, bool turbo) {
  live_band_t b;
  b.step = turbo ? 0.2L : 0.1L;
  // With a turbo, 0.45 bar gives (0.45 - 0.1) / 0.2 = 1.75, floored to 1, so the base is 0.2 and
  // the band runs from 0.3 to 0.5. Floor, unlike truncation, also puts pressures under 0.1 bar in
  // the band below.
  b.base = std::floor((pressure - band_origin) / b.step) * b.step;
  return b;
}

long double samples_top(bool turbo) { return 1.4L * (turbo ? 1 : 0) + 1.15L; }

std::optional<index_span_t> curve_span(std::int32_t y_low, std::int32_t y_high) {
  // Multiplied in 64 bits, as ten times a large 32-bit value would overflow. Bounds 2 and 40 give
  // 20..300; bounds 31 and 40 give 310 > 300, hence no span.
  const std::int64_t first = std::max<std::int64_t>(std::int64_t{10} * y_low, 0);
  const std::int64_t last = std::min<std::int64_t>(std::int64_t{10} * y_high, curve_points - 1);
  if (first > last) return std::nullopt;
  return index_span_t{static_cast<int>(first), static_cast<int>(last)};
}

std::vector<std::int32_t> percent_ticks(std::int32_t map_min, std::int32_t map_max) {
  std::vector<std::int32_t> out;
  // The integer division drops the last digit toward zero: -25 starts at -20, inside the range,
  // but 25 starts at 20, below it.
  for (const long double v : axis_marks(map_min / 10 * 10, map_max, 10)) out.push_back(static_cast<std::int32_t>(v));
  return out;
}

std::vector<std::int32_t> time_ticks(long double axis_end, std::size_t limit) {
  return whole_range(0, std::floor(axis_end), limit);
}

std::vector<long double> pressure_ticks(long double top, long double step) {
  return axis_marks(band_origin, top, step, max_axis_marks, true);
}

bool in_live_cell(long double t, long double cell_low, long double cell_high) {
  return cell_low - label_tolerance < t && t < cell_high + label_tolerance;
}

bool bounds_band(long double u, const live_band_t& band) {
  // Compared within a tolerance because the labels and the band reach the same pressure by
  // different sums, which may not be equal to the last bit.
  return std::fabs(band.base - u + band_origin) < label_tolerance ||
         std::fabs(band.base - u + band.step + band_origin) < label_tolerance;
}

view_window_t follow_live_point(const std::vector<rpoint2d_t>& trace, const rpoint2d_t& low, const rpoint2d_t& high,
                                const rpoint2d_t& fraction, rpoint2d_t& live_mark) {
  const rpoint2d_t size((high.x() - low.x()) * fraction.x(), (high.y() - low.y()) * fraction.y());
  const rpoint2d_t half = size * 0.5L;
  // An empty trace (before the first reset) centres on the range's low corner.
  rpoint2d_t c = trace.empty() ? low
                               : accumulate_points(trace.begin(), trace.end(), rpoint2d_t()) /
                                     static_cast<long double>(trace.size());
  for (int k = 0; k < 2; ++k) {
    // The lower limit is applied first and the upper one last, so the upper one wins if the window
    // is larger than the range.
    c[k] = std::max(c[k], low[k] + half[k]);
    c[k] = std::min(c[k], high[k] - half[k]);
    const long double threshold = k == 0 ? follow_ms : follow_bar;
    // Each axis is judged alone. With the mark at 5.00 ms, a centre of 5.01 falls back to 5.00 and
    // the window stands still, while 5.03 moves both mark and window.
    if (std::fabs(live_mark[k] - c[k]) >= threshold) {
      live_mark[k] = c[k];
    } else {
      c[k] = live_mark[k];
    }
  }
  return view_window_t{c - half, c + half};
}

std::vector<std::int32_t> band_lines(long double y_min, long double y_max, long double step) {
  if (!(step > 0)) return {};
  // Rounds inward so that no line falls outside the window: 0.25..0.75 bar with step 0.2 gives
  // 0.75 and 3.25, so indexes 1..3, the lines at 0.3, 0.5 and 0.7.
  return whole_range(std::trunc(std::ceil((y_min - band_origin) / step)),
                     std::trunc(std::floor((y_max - band_origin) / step)));
}

std::vector<std::int32_t> whole_ms_lines(long double x_min, long double x_max, std::size_t limit) {
  return whole_range(std::trunc(std::ceil(x_min)), std::trunc(std::floor(x_max)), limit);
}

std::string pointer_readout(std::int32_t cell, long double ms, long double percent, long double bar,
                            const std::string& ms_unit, const std::string& percent_unit,
                            const std::string& bar_unit) {
  using platform::format_float;
  std::string s = "(";
  s += format_float("#0", cell) + "; " + format_float("#0.00 ", ms) + "[" + ms_unit + "]; " +
       format_float("#0", percent) + "[" + percent_unit + "]; " + format_float("0.00 ", bar) + "[" + bar_unit + "])";
  return s;
}
