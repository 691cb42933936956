/*
 * Translates user edits of the correction map into writer calls or a single cell write, without
 * touching the map itself. Key steps and dialog values become calls over the selected range, in
 * add or set mode; spreading to neighbours produces one call per pass. The results are not limited
 * to the map's range here, so that is left to whoever applies the writes.
 */
#include "mapping/map_edit.h"

#include <algorithm>
#include <cmath>

#include "link/numeric.h"

namespace {

constexpr int key_numpad_plus = 107;
constexpr int key_plus = 187;
constexpr int key_numpad_minus = 109;
constexpr int key_minus = 189;
constexpr std::int32_t shift_step = 5;
// A graph click may land this far outside the map's range and still count.
constexpr std::int32_t click_margin = 5;

// There is no range check, so the value must already fit 32 bits; the graph click tests its y
// before coming here.
std::int32_t trunc32(long double v) { return static_cast<std::int32_t>(std::trunc(v)); }

}  // namespace

std::optional<std::int32_t> key_step(int key, bool shift) {
  std::int32_t step = 0;
  if (key == key_numpad_plus || key == key_plus) step = 1;
  if (key == key_numpad_minus || key == key_minus) step = -1;
  if (step == 0) return std::nullopt;
  return shift ? step * shift_step : step;
}

map_2d_write_call_t map_2d_step_edit(std::int32_t first, std::int32_t last, std::int32_t step) {
  map_2d_write_call_t c;
  c.first = first;
  c.last = last;
  c.set_mode = false;
  c.value = step;
  return c;
}

// Range 1..16 and set mode come from the call's defaults, so changing those defaults changes this
// write too.
map_2d_write_call_t map_2d_whole_write(std::span<const long double, 16> values) {
  map_2d_write_call_t c;
  c.values.emplace();
  std::copy(values.begin(), values.end(), c.values->begin());
  return c;
}

std::array<long double, 16> percent_edit_values(const std::array<std::int32_t, 16>& current, std::int32_t percent,
                                                std::int32_t map_min) {
  const long double fraction = percent * 0.01L;
  std::array<long double, 16> out{};
  for (int i = 0; i < 16; ++i) {
    const long double m = current[i];
    // The change scales with the distance from map_min: at -40, a cell of 10 raised by 10 % gains
    // 5 and becomes 15, while a cell at -40 stays put.
    out[i] = m + round_half_up(percent_change_of_fraction(m, map_min, fraction));
  }
  return out;
}

map_2d_edit_t map_2d_dialog_edit(value_action_t action, std::int32_t v, bool neighbours, std::int32_t first,
                                 std::int32_t last, const std::array<std::int32_t, 16>& current,
                                 std::int32_t map_min) {
  map_2d_edit_t edit;
  if (action == value_set_to) {
    map_2d_write_call_t c;
    c.first = first;
    c.last = last;
    c.value = v;
    edit.calls.push_back(c);
    return edit;
  }
  // This test must stay below the set branch, where 0 is a valid value to write.
  if (v == 0) return edit;
  if (action == value_add_sub && !neighbours) {
    edit.calls.push_back(map_2d_step_edit(first, last, v));
    return edit;
  }
  if (action == value_add_sub) {
    edit.progress_max = spread_span(first, last, spread_ring_count(v), 16);
    const spread_area_t selection{first, last, 1, 1};
    for (const spread_pass_t& pass : spread_passes(selection, v, false)) {
      map_2d_write_call_t c;
      c.first = pass.area.first_col;
      c.last = pass.area.last_col;
      // All passes share one progress bar that the caller sets up from progress_max; a reset in
      // each call would restart it at every ring.
      c.reset_progress = false;
      c.edges_only = pass.border_only;
      c.set_mode = false;
      // The amount loses its fraction toward zero, so 2.5 is added as 2 and -2.5 as -2.
      c.value = trunc32(pass.amount);
      edit.calls.push_back(c);
    }
    return edit;
  }
  if (action == value_add_sub_percent) {
    map_2d_write_call_t c;
    c.first = first;
    c.last = last;
    // Values are computed for all 16 cells because the writer indexes them by cell number; first
    // and last pick those written.
    c.values = percent_edit_values(current, v, map_min);
    edit.calls.push_back(c);
  }
  return edit;
}

std::optional<map_cell_write_t> map_2d_graph_click(const rpoint2d_t& w, long double axis_end,
                                                   const std::function<std::int32_t(long double)>& cell_of,
                                                   std::int32_t map_min, std::int32_t map_max) {
  // Written as a negated range test so that a NaN coordinate is refused as well.
  if (!(w.x() >= 0 && w.x() <= axis_end)) return std::nullopt;
  if (!(w.y() >= map_min - click_margin && w.y() <= map_max + click_margin)) return std::nullopt;
  if (!cell_of) return std::nullopt;
  // With a maximum of 80, a click at 83.6 passes the margin and yields operand 83, which relies on
  // the later clamp to become 80.
  return map_cell_write_t{cell_of(w.x()), trunc32(w.y()), true};
}
