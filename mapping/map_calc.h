// "calculate map": the proposed 16-cell gas correction from the learned petrol
// and gas samples, the smoothing of a 16-cell map, and the plan of the 16-cell
// writer (which cells get which operand). Window-free; the page asks the
// question and sends the writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "mapping/learned_input.h"

// [1..16] the proposed cells; [0] a copy of [1] and [17] of [16] for the graph.
using map_proposal_t = std::array<long double, 18>;

struct map_calc_input_t {
  learned_table_t learned;
  std::array<std::int32_t, 16> current{};  // cells 1..16 of the map now
  // The 1-based map cell of a gas-side time (drv::find_inj_time_cell(ms, false)).
  std::function<std::int32_t(long double)> gas_cell;
  std::int32_t map_min = -40;
  std::int32_t map_max = 80;
};

// Reads the learned table, the map and the cell search from the link.
map_calc_input_t map_calc_input_from_link();

// The factor of a bin by its mean petrol time (single-precision table values).
float bin_factor(long double petrol_ms);

// What the learned bins propose per cell, before the current map is added:
// each qualifying bin's correction summed into its gas-side cell with
// truncation at every step, then divided by the cell's bin count
// (truncating); and how many bins qualified.
struct map_cell_changes_t {
  std::array<std::int32_t, 16> change{};
  int qualified = 0;
};
map_cell_changes_t map_cell_changes(const map_calc_input_t& in);

// The proposal, limited to map_min..map_max and smoothed; nothing when fewer
// than two bins above 0.25 bar have both fuels learned.
std::optional<map_proposal_t> calculate_map(const map_calc_input_t& in);

// Seven in-place passes that pull each cell toward its neighbours' mean by a
// whole step from a fixed table.
void smooth_map_2d(std::span<long double, 16> values, int passes = 7);

// One cell write of a 16-cell map: set or add `operand` to `cell` (1..16).
struct map_cell_write_t {
  std::int32_t cell = 0;
  std::int32_t operand = 0;
  bool set_mode = false;
};

// One call of the 16-cell writer.
struct map_2d_write_call_t {
  std::int32_t first = 1;
  std::int32_t last = 16;
  bool reset_progress = true;
  bool edges_only = false;
  bool set_mode = true;
  std::optional<std::array<long double, 16>> values;  // values[i - 1] for cell i; else `value`
  std::int32_t value = 0;
};

// The cells the writer visits, in order: max(first, 1)..min(last, 16), with
// edges_only only first and last as given (so first = 0 writes just `last`);
// the operand is the truncation of values[i - 1], else value. The progress
// bar steps once per entry.
std::vector<map_cell_write_t> map_2d_cell_writes(const map_2d_write_call_t& call);
// The progress maximum a call with reset_progress sets: last - first + 1.
std::int32_t map_2d_progress_max(const map_2d_write_call_t& call);

// What the link's setters leave in the map: each write clamped to min..max.
void apply_map_writes(std::array<std::int32_t, 16>& cells, std::span<const map_cell_write_t> writes,
                      std::int32_t map_min = -40, std::int32_t map_max = 80);
