// Editing the 16-cell correction map: the value dialog's actions on the
// selected cells, the +-1 / +-5 keys and buttons, and a click on the
// correction graph, each as the writer calls it makes. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geometry/points.h"
#include "mapping/map_calc.h"
#include "readings/value_actions.h"

// The writer calls of one edit. When progress_max is set the caller first sets
// ProgressBar1 to 0..progress_max, position 0 (the calls then do not reset it).
struct map_2d_edit_t {
  std::optional<std::int32_t> progress_max;
  std::vector<map_2d_write_call_t> calls;
};

// The step of a grid key: 107 / 187 (plus) +1, 109 / 189 (minus) -1, times 5
// with Shift; nothing for other keys.
std::optional<std::int32_t> key_step(int key, bool shift);

// +-1 / +-5 on the selected cells first..last (1-based): add mode, all cells.
map_2d_write_call_t map_2d_step_edit(std::int32_t first, std::int32_t last, std::int32_t step);

// The whole map in set mode, cell i from values[i - 1] (smoothing, an
// accepted proposal).
map_2d_write_call_t map_2d_whole_write(std::span<const long double, 16> values);

// The value dialog closed with OK on cells first..last with value v:
// SET TO sets v (0 included); ADD/SUB and ADD/SUB BY % do nothing for 0;
// ADD/SUB adds v, with `neighbours` in rings of v/2, v/4... around the
// selection; ADD/SUB BY % sets each selected cell m to
// m + round_half_up((m - map_min) * v %).
map_2d_edit_t map_2d_dialog_edit(value_action_t action, std::int32_t v, bool neighbours, std::int32_t first,
                                 std::int32_t last, const std::array<std::int32_t, 16>& current,
                                 std::int32_t map_min = -40);

// The 16 values ADD/SUB BY % computes for every cell (the writer then takes
// the selected ones).
std::array<long double, 16> percent_edit_values(const std::array<std::int32_t, 16>& current, std::int32_t percent,
                                                std::int32_t map_min = -40);

// A left click at world point w of the correction graph (ms, %): inside
// 0..axis_end and map_min - 5..map_max + 5 it sets cell_of(w.x) to trunc(w.y)
// (the setter clamps); outside nothing.
std::optional<map_cell_write_t> map_2d_graph_click(const rpoint2d_t& w, long double axis_end,
                                                   const std::function<std::int32_t(long double)>& cell_of,
                                                   std::int32_t map_min = -40, std::int32_t map_max = 80);
