// The 16 x 8 advanced correction map: its smoothing, the plan of its cell
// writer (a rectangle, optionally only its border) and the value dialog's and
// keys' actions on a grid selection. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "readings/value_actions.h"

inline constexpr int adv_rows = 16;    // injection-time breakpoints
inline constexpr int adv_columns = 8;  // rpm breakpoints

// [row - 1][column - 1] belongs to map cell (row, column).
using adv_map_values_t = std::array<std::array<long double, adv_columns>, adv_rows>;
using adv_map_cells_t = std::array<std::array<std::int32_t, adv_columns>, adv_rows>;

// Four passes; each moves a cell one whole step toward the mean of its 3 x 3
// neighbourhood (edges counted again at the border) when it is more than 0.5
// away, the means taken from the values at the start of the pass.
void smooth_adv_map(adv_map_values_t& values);

struct adv_cell_write_t {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t operand = 0;
  bool set_mode = false;
};

// One call of the 16 x 8 writer.
struct adv_write_call_t {
  std::int32_t row_first = 1;
  std::int32_t row_last = 16;
  std::int32_t col_first = 1;
  std::int32_t col_last = 8;
  std::int32_t value = 0;
  std::optional<adv_map_values_t> values;  // else `value`
  bool set_mode = true;
  bool border_only = false;
  bool reset_progress = true;
};

// Cells visited row by row over the rectangle clamped to the map; with
// border_only only those on the given (unclamped) rectangle's edge. Operand:
// trunc(values[r - 1][c - 1]) or value. ProgressBar1 steps once per entry.
std::vector<adv_cell_write_t> adv_map_cell_writes(const adv_write_call_t& call);
// The maximum a call with reset_progress sets: rows x columns as given.
std::int32_t adv_progress_max(const adv_write_call_t& call);
// What the link's setters leave in the map (clamped to min..max).
void apply_adv_writes(adv_map_cells_t& cells, std::span<const adv_cell_write_t> writes, std::int32_t map_min = -40,
                      std::int32_t map_max = 80);

// A grid selection in grid coordinates (row 0 and column 0 are the headers).
struct adv_selection_t {
  std::int32_t left = 1;
  std::int32_t top = 1;
  std::int32_t right = 1;
  std::int32_t bottom = 1;
};

struct adv_map_edit_t {
  std::optional<std::int32_t> progress_max;  // when set, the caller prepares ProgressBar1 first
  std::vector<adv_write_call_t> calls;
};

// +-1 / +-5 on the selection (headers left out): add mode, all cells.
adv_write_call_t adv_map_step_edit(const adv_selection_t& selection, std::int32_t step);

// The value dialog closed with OK: as the 16-cell map, over rows
// max(top, 1)..bottom and columns max(left, 1)..right; the spreading grows the
// rectangle on all four sides.
adv_map_edit_t adv_map_dialog_edit(value_action_t action, std::int32_t v, bool neighbours,
                                   const adv_selection_t& selection, const adv_map_cells_t& current,
                                   std::int32_t map_min = -40);

// The whole map in set mode from values (smoothing, presets, the 3D window).
adv_write_call_t adv_map_whole_write(const adv_map_values_t& values);
