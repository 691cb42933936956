// What the advanced page computes without a window: texts of cells and live
// values, cell colours, outline widths, the points a column edit writes, the
// amounts of the key and dialog edits, the axis write-back and the
// conversions of the scalar settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adv {

// A value shown in a three-section format such as "+#0.00; -#0.00; 0.00".
std::string format_value(std::string_view format, long double value);

// What a live-value edit shows: the row's live output while it is on, else 0.
long double live_shown(long double live, bool on);

// The argument of drv::cell_color for a cell: whole percent as they stand,
// milliseconds in 1/24 ms steps; both truncated toward zero.
std::int32_t colour_argument(long double value, bool integer);

// Outlines of a map cell from the grid's layout channel 4: the operating
// point's frame is `width` wide and inset `inset`; the selection frame is
// `selection_width` wide and inset `inset - 1`.
struct outline_t {
  int width = 1;
  int inset = 0;
  int selection_width = 1;
};
outline_t outline_of(long double channel);

// The key edits: + and - on the keypad (107, 109) or the main keyboard
// (187, 189) move by the step, with Shift by the large step; nothing else.
std::optional<long double> key_amount(std::uint16_t key, bool shift, double step, double shift_step);

// A column edit over points first..last (1-based, either end may lie outside
// the grid) of a row with `count` points: the points it writes, ascending.
// With `ends_only` only first and last, each when inside.
std::vector<std::int32_t> column_points(std::int32_t first, std::int32_t last, std::int32_t count,
                                        bool ends_only);
// The progress bar's maximum for such an edit: the size of the range asked
// for, never below 0 (the bar refuses a maximum under its minimum).
int column_progress_max(std::int32_t first, std::int32_t last);

// Whole-number 1D rows take their values truncated toward zero.
std::int32_t to_whole(long double x);

// ADD/SUB BY %: the new value of a point holding x, changed by the fraction
// f of its distance from the row's base (-40 percent rows, -5 ms rows).
long double percent_value(long double x, bool integer, long double f);
inline constexpr long double percent_factor = 0.01L;
inline constexpr long double dead_band = 0.01L;
// A millisecond amount times this is compared with 1 to decide whether a
// ring of Modify Neighbours is still written (whole-number rows use 1).
inline constexpr long double ms_ring_scale = 23.255813953488374;
long double ring_scale(bool integer);

// One write of ADD/SUB with Modify Neighbours over points left..right.
struct spread_write_t {
  std::int32_t first = 0;
  std::int32_t last = 0;
  long double amount = 0;
  bool ends_only = false;
};
std::vector<spread_write_t> spread_writes(std::int32_t left, std::int32_t right, long double v, bool integer);
// The points such an edit writes in a row of `count` points (the bar's maximum).
std::int32_t spread_progress_max(std::int32_t left, std::int32_t right, long double v, bool integer,
                                 std::int32_t count);

// Leaving the axis-only view: the value written for an axis cell. A text that
// is no number takes the lower bound (the point before, or 0 first); the
// value never lies below it, nor above what the axis word can hold.
long double axis_writeback_value(std::string_view text, long double lower, long double upper);

// The sequence spin boxes show hundredths of a second as seconds; a shown
// value is stored as its nearest hundredth (0.29 is 29, not 28).
std::int32_t sequence_count(double seconds);

// Colours of a vector's name label: vector 2 blue, the others the window's
// text colour, an off vector silver. 0x00BBGGRR.
std::uint32_t vector_name_colour(bool on, unsigned vector_id);

}  // namespace adv
