// The fifteen correction curves a curve window can show, told apart by a plot
// mode 0..14: what each reads and writes through the link, its units and
// formats, and the window-free arithmetic of the window (value range, tick
// walks, world points, mouse readout). No Qt here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lang/builtin_texts.h"
#include "readings/plot2d.h"

inline constexpr int map2d_mode_count = 15;

struct map2d_mode_t {
  unsigned n;                 // cells; the axis has n + 1 points
  text_id_t caption;          // window caption
  text_id_t x_unit, y_unit;   // unit texts of the axes
  const char* x_format;
  const char* y_format;
  long double fixed_x_step;   // 0: a fifteenth of the axis span
  bool percent;               // value range rules of the percent curves
  bool readout_x_unit;        // the mouse readout names the x unit
};

// The mode's row, or null outside 0..14.
const map2d_mode_t* map2d_mode(int mode);

// Through the link, per mode. Outside 0..14 each gives 0 and changes nothing.
// Modes 13 and 14 extrapolate axis point 0 one cell below point 1.
long double map2d_axis(int mode, unsigned i);
long double map2d_value(int mode, unsigned cell);
std::uint32_t map2d_find(int mode, long double x);  // 13/14 search with x truncated
std::uint32_t map2d_live(int mode);
// Whole numbers (truncated) for modes 0, 13 and 14; the link clamps.
long double map2d_set(int mode, unsigned cell, long double y);

// A cell number held to 1..n (1 when n is 0).
std::uint32_t map2d_clamp_cell(std::int64_t cell, unsigned n);

// One snapshot of a curve: n + 1 axis points and n values.
struct map2d_curve_t {
  std::vector<long double> axis;
  std::vector<long double> values;
  unsigned cells() const;  // what both lists hold: never more than either gives
};
map2d_curve_t map2d_read(int mode);

struct value_range_t {
  long double ymin = 0, ymax = 0, ystep = 0;
};
// The shown range: always around 0, widened by 30 % or 1 ms, held to
// -130..130 or -5..5, rounded out to tens or tenths; a fifteenth as step.
value_range_t value_range(bool percent, std::span<const long double> values);

// Spacing of the x labels: the mode's fixed step, else a fifteenth of the span
// (0 or less when the axis does not rise).
long double map2d_x_step(int mode, long double first, long double last);

// n + 2 world points: the cell values at their cell middles, run flat to both
// axis ends. Empty when the curve has no cell.
std::vector<plot2d_t::ipt_t> world_points(const map2d_curve_t& curve);

struct tick_t {
  long double value;
  bool labelled;
  bool above;  // x labels: above the axis line
};
// Ticks every half step. x: from first + step/2 while below last, every other
// one labelled from the second; labels alternate below and above when the
// range has both signs. y: from the first step multiple at or above ymin
// while at or below ymax, labelled from the first. Empty while a step or the
// range is not positive; never more than max_ticks: a range too wide for its
// step is walked on a multiple of the half step.
inline constexpr std::size_t max_ticks = 64;
std::vector<tick_t> x_ticks(long double first, long double last, long double step, long double ymin,
                            long double ymax);
std::vector<tick_t> y_ticks(long double ymin, long double ymax, long double step);
// Grid line positions: x from first every half step up to last; y as y_ticks.
std::vector<long double> x_grid(long double first, long double last, long double step);

// "(c; x [unit]; y)" for the mouse readout.
std::string map2d_readout(int mode, std::uint32_t cell, long double x, long double y,
                          const std::string& x_unit);

// A left click at world (x, y): sets the cell under x when first <= x <= last
// and answers it; nothing otherwise.
std::optional<std::uint32_t> map2d_click(int mode, long double x, long double y);
