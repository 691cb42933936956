// Editing the 16-cell map: the value dialog's actions, the step keys and a
// click on the correction graph, checked by the cells they leave.
#include "mapping/map_edit.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using cells_t = std::array<std::int32_t, 16>;

// The cells after running an edit's writer calls through the setters' clamps.
cells_t after(const map_2d_edit_t& edit, cells_t cells) {
  // Calls run in order, each on the cells the one before left. The array is a copy, so the
  // caller's start cells stay as they were.
  for (const map_2d_write_call_t& call : edit.calls) apply_map_writes(cells, map_2d_cell_writes(call));
  return cells;
}

// Cells are numbered from 1 here and in the edits, while the array counts from 0. Cells not listed
// are 0.
cells_t with(std::initializer_list<std::pair<int, std::int32_t>> set) {
  cells_t c{};
  for (auto [cell, v] : set) c[cell - 1] = v;
  return c;
}

TEST(MapEdit, KeySteps) {
  const struct {
    int key;
    bool shift;
    std::optional<std::int32_t> step;
  } rows[] = {{107, false, 1}, {187, false, 1}, {109, false, -1}, {189, false, -1},
              {107, true, 5},  {189, true, -5}, {13, false, {}},  {65, true, {}}};
  for (const auto& r : rows) EXPECT_EQ(key_step(r.key, r.shift), r.step) << r.key << " " << r.shift;
}

TEST(MapEdit, ShiftMinusLowersEveryCellByFive) {
  map_2d_edit_t e;
  // Dereferencing the step needs a key that has one; the key table above covers 189 with shift,
  // giving -5.
  e.calls.push_back(map_2d_step_edit(1, 16, *key_step(189, true)));
  cells_t start{};
  start.fill(10);
  cells_t want{};
  want.fill(5);
  EXPECT_EQ(after(e, start), want);
}

TEST(MapEdit, SetToZeroSetsAndAddOfZeroDoesNothing) {
  cells_t start{};
  start.fill(9);
  const auto set = map_2d_dialog_edit(value_set_to, 0, false, 3, 5, start);
  cells_t want = start;
  // The selection 3 to 5 includes both ends, so indices 2 to 4 change.
  want[2] = want[3] = want[4] = 0;
  EXPECT_EQ(after(set, start), want);
  EXPECT_TRUE(map_2d_dialog_edit(value_add_sub, 0, true, 3, 5, start).calls.empty());
  EXPECT_TRUE(map_2d_dialog_edit(value_add_sub_percent, 0, false, 3, 5, start).calls.empty());
}

// Each ring outward gets half the amount of the one inside it, truncated toward zero, until that
// reaches 0: 10, 5, 2, 1 or -5, -2, -1. Rings past the map's end are dropped, and the progress
// maximum equals the number of cells changed, 4 for -5 on cells 1 and 2.
TEST(MapEdit, SpreadingRings) {
  const struct {
    std::int32_t v, first, last;
    cells_t want;
    std::int32_t progress;
  } rows[] = {
      {10, 8, 8, with({{5, 1}, {6, 2}, {7, 5}, {8, 10}, {9, 5}, {10, 2}, {11, 1}}), 7},
      {-5, 1, 2, with({{1, -5}, {2, -5}, {3, -2}, {4, -1}}), 4},
      {7, 5, 6, with({{3, 1}, {4, 3}, {5, 7}, {6, 7}, {7, 3}, {8, 1}}), 6},
      {-1, 4, 4, with({{4, -1}}), 1},
  };
  for (const auto& r : rows) {
    const auto e = map_2d_dialog_edit(value_add_sub, r.v, true, r.first, r.last, cells_t{});
    EXPECT_EQ(after(e, cells_t{}), r.want) << r.v << " on " << r.first << ".." << r.last;
    EXPECT_EQ(e.progress_max, r.progress) << r.v;
    for (const auto& c : e.calls) EXPECT_FALSE(c.reset_progress);
  }
}

TEST(MapEdit, AddWithoutNeighboursTouchesOnlyTheSelection) {
  const auto e = map_2d_dialog_edit(value_add_sub, 10, false, 8, 8, cells_t{});
  EXPECT_EQ(after(e, cells_t{}), with({{8, 10}}));
}

// The change is the percentage of the cell's height above -40: from 10, 10 % of 50 gives 15; from
// 5, -5 % of 45 gives 2.75, stored as 3. A cell at -40 has no height, so it stays.
TEST(MapEdit, PercentOfTheDistanceFromTheMapsMinimum) {
  const struct {
    std::int32_t start, percent, want;
  } rows[] = {{-40, 10, -40}, {0, 10, 4}, {80, 10, 80}, {5, -5, 3}, {10, 10, 15}, {33, -100, -40}};
  for (const auto& r : rows) {
    cells_t start{};
    start.fill(r.start);
    const auto e = map_2d_dialog_edit(value_add_sub_percent, r.percent, false, 2, 3, start);
    const cells_t got = after(e, start);
    EXPECT_EQ(got[1], r.want) << r.start << " " << r.percent;
    EXPECT_EQ(got[2], r.want);
    EXPECT_EQ(got[0], r.start);  // not selected
  }
  // The row for 80 shows only the clamped result, so the value before the clamp is checked here:
  // 80 + 12.
  cells_t eighty{};
  eighty.fill(80);
  EXPECT_EQ(percent_edit_values(eighty, 10)[0], 92);  // the setter then stores 80
}

TEST(MapEdit, WholeWriteSetsEveryCellFromItsValue) {
  std::array<long double, 16> values{};
  // The halves point away from zero, so rounding down or to nearest would show: -24.5 must become
  // -24, and 0.5 must become 0.
  for (int i = 0; i < 16; ++i) values[i] = (i - 8) * 3 + (i < 8 ? -0.5L : 0.5L);
  map_2d_edit_t e;
  e.calls.push_back(map_2d_whole_write(values));
  EXPECT_TRUE(e.calls[0].reset_progress);
  cells_t start{};
  start.fill(30);
  cells_t want{};
  for (int i = 0; i < 16; ++i) want[i] = (i - 8) * 3;  // truncated toward zero
  EXPECT_EQ(after(e, start), want);
}

TEST(MapEdit, GraphClick) {
  // This truncates, so -0.1 ms would give cell 1; the click itself has to refuse negative times.
  const auto cell_of = [](long double ms) { return static_cast<std::int32_t>(ms) + 1; };
  const auto hit = map_2d_graph_click(rpoint2d_t(3.7L, 12.9L), 22, cell_of);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->cell, 4);
  EXPECT_EQ(hit->operand, 12);
  EXPECT_TRUE(hit->set_mode);
  // A click at -44 is still accepted, though below the lowest value a cell can hold; the setter's
  // clamp brings it to -40.
  const auto low = map_2d_graph_click(rpoint2d_t(3.7L, -44), 22, cell_of);
  ASSERT_TRUE(low);
  cells_t cells{};
  apply_map_writes(cells, std::span(&*low, 1));
  EXPECT_EQ(cells[3], -40);
  for (const rpoint2d_t w : {rpoint2d_t(3.7L, -45.5L), rpoint2d_t(3.7L, 85.5L), rpoint2d_t(-0.1L, 0),
                             rpoint2d_t(22.1L, 0)}) {
    EXPECT_FALSE(map_2d_graph_click(w, 22, cell_of)) << static_cast<double>(w.x()) << " " << static_cast<double>(w.y());
  }
}

}  // namespace
