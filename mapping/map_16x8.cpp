/*
 * Plans edits of the advanced map as write calls, expands a call into single cell writes, and
 * applies those to a copy of the cells. Selections and dialog values become calls first;
 * adv_map_cell_writes then clips each call to the map, and apply_adv_writes holds the results to
 * the map's limits. Rows and columns count from 1 in calls and writes but from 0 in the arrays, so
 * each array access subtracts one.
 */
#include "mapping/map_16x8.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "link/numeric.h"

namespace {

constexpr int smooth_passes = 4;
constexpr long double smooth_dead_band = 0.5L;

std::int32_t trunc32(long double v) {
  // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Raises only the first row and column to 1; the last ones pass unchanged and are clipped when the
// call is expanded.
adv_write_call_t selection_call(const adv_selection_t& s) {
  adv_write_call_t c;
  c.row_first = std::max(s.top, 1);
  c.row_last = s.bottom;
  c.col_first = std::max(s.left, 1);
  c.col_last = s.right;
  return c;
}

}  // namespace

void smooth_adv_map(adv_map_values_t& v) {
  const long double ninth = 1.0L / 9;
  for (int pass = 0; pass < smooth_passes; ++pass) {
    // The means of a pass are all taken before a cell changes, so the result does not depend on
    // the order of the walk.
    adv_map_values_t mean{};
    for (int r = 0; r < adv_rows; ++r) {
      for (int c = 0; c < adv_columns; ++c) {
        long double sum = 0;
        for (int dr = -1; dr <= 1; ++dr) {
          // Outside the map the edge cell is repeated, so a corner counts four times in its own
          // mean and the divisor stays nine.
          const int rr = std::clamp(r + dr, 0, adv_rows - 1);
          for (int dc = -1; dc <= 1; ++dc) sum += v[rr][std::clamp(c + dc, 0, adv_columns - 1)];
        }
        mean[r][c] = sum * ninth;
      }
    }
    for (int r = 0; r < adv_rows; ++r) {
      for (int c = 0; c < adv_columns; ++c) {
        const long double d = mean[r][c] - v[r][c];
        // A cell moves by one at most per pass, so by four in all: a lone 60 among 50s ends at 56.
        // Differences of up to half a unit are left alone.
        if (std::fabs(d) > smooth_dead_band) v[r][c] += d > 0 ? 1 : -1;
      }
    }
  }
}

std::vector<adv_cell_write_t> adv_map_cell_writes(const adv_write_call_t& call) {
  std::vector<adv_cell_write_t> writes;
  for (std::int32_t r = std::max(call.row_first, 1); r <= std::min(call.row_last, adv_rows); ++r) {
    for (std::int32_t c = std::max(call.col_first, 1); c <= std::min(call.col_last, adv_columns); ++c) {
      // Compares with the call's own edges, not the clipped ones: a ring over rows 0..3 does not
      // take row 1 for its border just because row 0 is off the map.
      if (call.border_only && r != call.row_first && r != call.row_last && c != call.col_first &&
          c != call.col_last) {
        continue;
      }
      const std::int32_t operand = call.values ? trunc32((*call.values)[r - 1][c - 1]) : call.value;
      writes.push_back(adv_cell_write_t{r, c, operand, call.set_mode});
    }
  }
  return writes;
}

std::int32_t adv_progress_max(const adv_write_call_t& call) {
  // Counts the full rectangle, 12 for rows 2..4 and columns 3..6, without regard to clipping or
  // border_only.
  return (call.row_last - call.row_first + 1) * (call.col_last - call.col_first + 1);
}

void apply_adv_writes(adv_map_cells_t& cells, std::span<const adv_cell_write_t> writes, std::int32_t map_min,
                      std::int32_t map_max) {
  for (const adv_cell_write_t& w : writes) {
    if (w.row < 1 || w.row > adv_rows || w.column < 1 || w.column > adv_columns) continue;
    std::int32_t& c = cells[w.row - 1][w.column - 1];
    // Summed in 64 bits so that a large operand cannot overflow before the clamp, which needs
    // map_min to be no greater than map_max.
    const std::int64_t v = w.set_mode ? std::int64_t{w.operand} : std::int64_t{c} + w.operand;
    c = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, map_min, map_max));
  }
}

adv_write_call_t adv_map_step_edit(const adv_selection_t& selection, std::int32_t step) {
  adv_write_call_t c = selection_call(selection);
  c.value = step;
  c.set_mode = false;
  return c;
}

adv_map_edit_t adv_map_dialog_edit(value_action_t action, std::int32_t v, bool neighbours,
                                   const adv_selection_t& selection, const adv_map_cells_t& current,
                                   std::int32_t map_min) {
  adv_map_edit_t edit;
  adv_write_call_t base = selection_call(selection);
  if (action == value_set_to) {
    base.value = v;
    edit.calls.push_back(base);
    return edit;
  }
  // Tested only after the set action, for which zero is a real value; a change by zero yields no
  // calls.
  if (v == 0) return edit;
  if (action == value_add_sub && !neighbours) {
    edit.calls.push_back(adv_map_step_edit(selection, v));
    return edit;
  }
  if (action == value_add_sub) {
    const std::int32_t n = spread_ring_count(v);
    // One maximum covers the whole spread area, and the calls below leave the progress running
    // from pass to pass.
    edit.progress_max = spread_span(base.col_first, base.col_last, n, adv_columns) *
                        spread_span(base.row_first, base.row_last, n, adv_rows);
    const spread_area_t area{base.col_first, base.col_last, base.row_first, base.row_last};
    for (const spread_pass_t& pass : spread_passes(area, v, true)) {
      adv_write_call_t c;
      c.row_first = pass.area.first_row;
      c.row_last = pass.area.last_row;
      c.col_first = pass.area.first_col;
      c.col_last = pass.area.last_col;
      // Fractions are dropped toward zero, so an amount of 2.5 adds 2 and -2.5 takes off 2.
      c.value = trunc32(pass.amount);
      c.set_mode = false;
      c.border_only = pass.border_only;
      c.reset_progress = false;
      edit.calls.push_back(c);
    }
    return edit;
  }
  if (action == value_add_sub_percent) {
    const long double fraction = v * 0.01L;
    adv_map_values_t values{};
    for (int r = 0; r < adv_rows; ++r) {
      for (int c = 0; c < adv_columns; ++c) {
        const long double m = current[r][c];
        // Computed for the whole map from the current cells; the selection in base decides which
        // of these values are written.
        values[r][c] = m + round_half_up(percent_change_of_fraction(m, map_min, fraction));
      }
    }
    base.values = values;
    edit.calls.push_back(base);
  }
  return edit;
}

// Sets no range or mode, so the defaults of adv_write_call_t decide which cells are written and
// how.
adv_write_call_t adv_map_whole_write(const adv_map_values_t& values) {
  adv_write_call_t c;
  c.values = values;
  return c;
}
