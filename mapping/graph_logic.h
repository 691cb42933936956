// The arithmetic of the two mapping graphs that needs no painter: the live
// pressure band, the span of a fitted curve to draw, the scale walks, the
// advanced graph's window that follows the live point, and the pointer
// readout. Window-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/axis_walk.h"
#include "geometry/points.h"

// The 301 points of a fitted curve: 0 to 30 ms in steps of 0.1 ms.
inline constexpr int curve_points = 301;

// The pressure band the live point lies in: base e = floor((p - 0.1) / step)
// x step, the band from e + 0.1 to e + 0.1 + step; step 0.2 bar with a
// turbo, else 0.1 bar.
struct live_band_t {
  long double step = 0.1L;
  long double base = 0;
  long double low() const { return base + 0.1L; }
  long double high() const { return base + 0.1L + step; }
};
live_band_t live_band(long double pressure, bool turbo);
// Top of the sample graph: 2.55 bar with a turbo, else 1.15 bar.
long double samples_top(bool turbo);

// The curve indexes from 10 y_low to 10 y_high, held to the curve's own 0..300;
// nothing when that leaves no point.
struct index_span_t {
  int first = 0;
  int last = 0;
};
std::optional<index_span_t> curve_span(std::int32_t y_low, std::int32_t y_high);

// The scales and grid lines below never hold more than max_axis_marks
// values: a range too wide for its step is walked on a multiple of it.
// The left scale: from min rounded toward zero to a multiple of 10, every 10
// while at most max.
std::vector<std::int32_t> percent_ticks(std::int32_t map_min, std::int32_t map_max);
// The bottom scale: 0, 1, 2 ... while at most axis_end; at most `limit` of
// them, on a wider step where the axis is too long.
std::vector<std::int32_t> time_ticks(long double axis_end, std::size_t limit = max_axis_marks);
// The right scale: 0.1, then + step while below top.
std::vector<long double> pressure_ticks(long double top, long double step);
// A tick label in the live colours: a whole ms inside the live cell, ends
// taken in with 0.05 ms.
bool in_live_cell(long double t, long double cell_low, long double cell_high);
// A pressure label that bounds the live band (within 0.05 bar of either end).
bool bounds_band(long double u, const live_band_t& band);

// The advanced graph's window: its size is `fraction` of the full range
// low..high; its centre the mean of the trace, held inside the range, and
// moved only when it drifts 0.02 ms or 0.01 bar from `live_mark` (which it
// updates).
struct view_window_t {
  rpoint2d_t world_min;
  rpoint2d_t world_max;
};
view_window_t follow_live_point(const std::vector<rpoint2d_t>& trace, const rpoint2d_t& low, const rpoint2d_t& high,
                                const rpoint2d_t& fraction, rpoint2d_t& live_mark);
// Grid line indexes j of the advanced graph, for lines 0.1 + step j inside
// y_min..y_max; whole ms k inside x_min..x_max.
std::vector<std::int32_t> band_lines(long double y_min, long double y_max, long double step);
std::vector<std::int32_t> whole_ms_lines(long double x_min, long double x_max, std::size_t limit = max_axis_marks);

// "(c; 3.70 [ms]; 12[%]; 0.45 [bar])" with the language's unit texts.
std::string pointer_readout(std::int32_t cell, long double ms, long double percent, long double bar,
                            const std::string& ms_unit, const std::string& percent_unit,
                            const std::string& bar_unit);
