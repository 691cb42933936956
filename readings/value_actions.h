// What the value dialog's three actions mean for the cells of a grid, shared
// by every grid that opens the dialog. Window-free.
#pragma once

#include <cstdint>
#include <vector>

// The dialog's actions, as get_action returns them.
enum value_action_t : std::int32_t {
  value_set_to = 0,           // every selected cell becomes v
  value_add_sub = 1,          // every selected cell gets + v (optionally spread)
  value_add_sub_percent = 2,  // every selected cell c gets + (c - base) * v %
};

// A block of cells in the caller's 1-based numbering; ends included and not
// clipped to the grid (the cell writers skip what lies outside).
struct spread_area_t {
  std::int32_t first_col = 1;
  std::int32_t last_col = 1;
  std::int32_t first_row = 1;
  std::int32_t last_row = 1;
};

// One write of ADD/SUB with Modify Neighbours.
struct spread_pass_t {
  spread_area_t area;
  long double amount = 0;    // exact: v / 2^k; callers truncate as their cells need
  bool border_only = false;  // write only the cells on the area's edge
};

// The passes of ADD/SUB with Modify Neighbours: pass 0 adds v to the
// selection; pass k adds v / 2^k (halved in extended precision) to the ring
// just outside pass k - 1's area: one more column at each end, and with
// `two_dimensional` one more row at the top and the bottom too. The passes end
// when the amount times `unit_scale` (the cell's whole unit: 1 for percent
// cells, 23.2558... for controller time steps in ms) truncates to 0.
std::vector<spread_pass_t> spread_passes(const spread_area_t& selection, long double v, bool two_dimensional,
                                         long double unit_scale = 1);

// The number of rings the spreading writes, as the callers size their
// progress bars: trunc(log2(|v| * unit_scale)) when that product is at least
// 1, else 0.
std::int32_t spread_ring_count(long double v, long double unit_scale = 1);

// Cells of one axis that n rings around first..last reach in a grid of
// `count` cells numbered from 1: min(count, last + n) - max(1, first - n) + 1.
std::int32_t spread_span(std::int32_t first, std::int32_t last, std::int32_t n, std::int32_t count);

// ADD/SUB BY %: the change of a cell holding `value`, taken of its distance
// from `base`, the low end of the cell kind's range (-25 temperature
// corrections, -40 gas correction maps, -5 ms rows).
// As the dialog and the temperature grids compute it: (value - base) * percent * 0.01.
long double percent_change(long double value, long double base, long double percent);
// As the map pages compute it, the fraction percent * 0.01 formed first:
// (value - base) * fraction. (Rounding at exact halves can differ between the
// two orders, so each caller keeps its own.)
long double percent_change_of_fraction(long double value, long double base, long double fraction);
// Whole-number callers round a change half up with round_half_up.
