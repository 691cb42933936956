// The 16 x 8 map: smoothing, the rectangle writer, the dialog's actions on a
// selection, and the preset tables.
#include "mapping/map_16x8.h"

#include <gtest/gtest.h>

#include "mapping/map_16x8_presets.h"

namespace {

// Plays an edit's calls in order on a copy of the cells. The order matters where writes overlap,
// since an adding write builds on what the earlier ones left.
adv_map_cells_t after(const adv_map_edit_t& edit, adv_map_cells_t cells) {
  for (const adv_write_call_t& call : edit.calls) apply_adv_writes(cells, adv_map_cell_writes(call));
  return cells;
}

adv_map_values_t smoothed(adv_map_values_t v) {
  smooth_adv_map(v);
  return v;
}

TEST(SmoothAdvMap, EqualCellsStay) {
  adv_map_values_t v{};
  for (auto& row : v) row.fill(17);
  EXPECT_EQ(smoothed(v), v);
}

TEST(SmoothAdvMap, APeakAwayFromTheEdges) {
  adv_map_values_t v{};
  v[7][3] = 40;
  const auto out = smoothed(v);
  for (int r = 0; r < adv_rows; ++r) {
    for (int c = 0; c < adv_columns; ++c) {
      const int dr = std::abs(r - 7), dc = std::abs(c - 3);
      long double want = 0;
      // The peak of 40 loses 4, the eight cells around it gain 4, and the ring at distance 2 gains
      // 1 except at its four corners, which stay 0.
      if (dr == 0 && dc == 0) want = 36;
      else if (dr <= 1 && dc <= 1) want = 4;
      else if (std::max(dr, dc) == 2 && !(dr == 2 && dc == 2)) want = 1;
      EXPECT_EQ(out[r][c], want) << r + 1 << "," << c + 1;
    }
  }
}

TEST(SmoothAdvMap, APeakInTheCorner) {
  adv_map_values_t v{};
  v[0][0] = 40;
  const auto out = smoothed(v);
  // These are the numbers of one quarter of the mid-map pattern: having no neighbours beyond the
  // edge changes none of them.
  const long double want[3][3] = {{36, 4, 1}, {4, 4, 1}, {1, 1, 0}};
  for (int r = 0; r < adv_rows; ++r) {
    for (int c = 0; c < adv_columns; ++c) {
      EXPECT_EQ(out[r][c], r < 3 && c < 3 ? want[r][c] : 0) << r + 1 << "," << c + 1;
    }
  }
}

// The border is that of the rectangle before it is cut to the map. Column 9 lies outside, so
// column 8 is interior and is written only in the last row, 3. The progress maximum still counts
// the uncut 4 x 3 rectangle.
TEST(AdvWriter, BorderOfARectangleReachingPastTheMap) {
  adv_write_call_t call;
  call.row_first = 0;
  call.row_last = 3;
  call.col_first = 7;
  call.col_last = 9;
  call.border_only = true;
  call.value = 1;
  call.set_mode = false;
  std::vector<std::pair<int, int>> got;
  for (const auto& w : adv_map_cell_writes(call)) got.emplace_back(w.row, w.column);
  // Rows 1..3 x columns 7..8 clamped; of those only the border of rows 0..3 x columns 7..9.
  const std::vector<std::pair<int, int>> want{{1, 7}, {2, 7}, {3, 7}, {3, 8}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(adv_progress_max(call), 4 * 3);
}

TEST(AdvEdit, SpreadingRingsOnTheGrid) {
  adv_map_cells_t want{};
  // +10 on (8, 4): 10, ring 5, ring 2, ring 1.
  for (int r = 1; r <= 16; ++r) {
    for (int c = 1; c <= 8; ++c) {
      const int d = std::max(std::abs(r - 8), std::abs(c - 4));
      // The addend halves from ring to ring with the fraction dropped: 10, 5, 2, 1, then 0, which
      // ends the spread. Taking the larger distance makes the rings square.
      want[r - 1][c - 1] = d == 0 ? 10 : d == 1 ? 5 : d == 2 ? 2 : d == 3 ? 1 : 0;
    }
  }
  // The selection reads column, row, column, row, the opposite of the [row][column] order of the
  // cells.
  const auto e = adv_map_dialog_edit(value_add_sub, 10, true, adv_selection_t{4, 8, 4, 8}, adv_map_cells_t{});
  EXPECT_EQ(after(e, adv_map_cells_t{}), want);
  // n = 3: columns max(1, 1)..min(8, 7), rows 5..11.
  EXPECT_EQ(e.progress_max, 7 * 7);
}

// 3 halves to 1 and then to 0, so it spreads by one ring, of which the corner keeps three cells. 1
// halves to 0 at once and changes only its own cell.
TEST(AdvEdit, SmallSpreadsAndTheMapsEdge) {
  adv_map_cells_t want{};
  want[0][0] = 3;
  want[0][1] = want[1][0] = want[1][1] = 1;
  EXPECT_EQ(after(adv_map_dialog_edit(value_add_sub, 3, true, adv_selection_t{1, 1, 1, 1}, {}), {}), want);
  adv_map_cells_t one{};
  one[4][4] = 1;
  EXPECT_EQ(after(adv_map_dialog_edit(value_add_sub, 1, true, adv_selection_t{5, 5, 5, 5}, {}), {}), one);
}

// A selection counts the header row and column as 0 and map cells from 1, so of this 2 x 2
// selection only (1, 1) may be written.
TEST(AdvEdit, SelectionOverTheHeadersWritesOnlyMapCells) {
  const auto e = adv_map_dialog_edit(value_set_to, 7, false, adv_selection_t{0, 0, 1, 1}, adv_map_cells_t{});
  adv_map_cells_t want{};
  want[0][0] = 7;
  EXPECT_EQ(after(e, {}), want);
}

// The results follow a percentage of the height above -40, not of the figure itself: 10% more on
// 10 is (10 + 40) * 1.1 - 40 = 15, and -100% gives -40. A change of 0% makes no calls.
TEST(AdvEdit, Percent) {
  adv_map_cells_t start{};
  for (auto& row : start) row.fill(10);
  const auto plus = after(adv_map_dialog_edit(value_add_sub_percent, 10, false, adv_selection_t{1, 1, 8, 16}, start), start);
  EXPECT_EQ(plus[5][5], 15);
  const auto minus = after(adv_map_dialog_edit(value_add_sub_percent, -100, false, adv_selection_t{2, 3, 2, 3}, start), start);
  EXPECT_EQ(minus[2][1], -40);
  EXPECT_EQ(minus[2][2], 10);
  EXPECT_TRUE(adv_map_dialog_edit(value_add_sub_percent, 0, false, adv_selection_t{}, start).calls.empty());
}

TEST(AdvPresets, ItemsOutsideTheListsGiveNothing) {
  for (int item : {0, -1}) {
    EXPECT_EQ(rpm_preset(item), nullptr);
    EXPECT_EQ(inj_time_preset(item), nullptr);
    EXPECT_EQ(adv_map_preset(item), nullptr);
  }
  EXPECT_EQ(rpm_preset(9), nullptr);
  EXPECT_EQ(inj_time_preset(13), nullptr);
  EXPECT_EQ(adv_map_preset(6), nullptr);
}

TEST(AdvPresets, BreakpointPresetsRiseAndMatchTheirNames) {
  for (int i = 1; i <= rpm_preset_count; ++i) {
    const rpm_preset_t& p = *rpm_preset(i);
    for (int k = 1; k < 8; ++k) EXPECT_GT(p.rpm[k], p.rpm[k - 1]) << p.text;
    EXPECT_EQ(std::to_string(p.rpm[0]) + "-" + std::to_string(p.rpm[7]), p.text);
  }
  for (int i = 1; i <= inj_time_preset_count; ++i) {
    const inj_time_preset_t& p = *inj_time_preset(i);
    for (int k = 1; k < 16; ++k) EXPECT_GT(p.ms[k], p.ms[k - 1]) << p.text << " " << k;
    const std::string name = p.text;
    EXPECT_EQ(std::stold(name.substr(0, name.find('-'))), p.ms[0]) << name;
    EXPECT_EQ(std::stold(name.substr(name.find('-') + 1)), p.ms[15]) << name;
  }
}

TEST(AdvPresets, MapPresets) {
  const struct {
    int item;
    const char* name;
    int row, col, value;
  } spots[] = {{1, "LOW FLOW", 16, 8, 28},      {2, "MEDIUM FLOW", 16, 1, 9},   {3, "BIG FLOW", 16, 1, 0},
               {4, "VERY BIG FLOW", 16, 1, -10}, {4, "VERY BIG FLOW", 12, 6, 3}, {5, "0", 8, 4, 0}};
  for (const auto& s : spots) {
    const adv_map_preset_t& p = *adv_map_preset(s.item);
    EXPECT_STREQ(p.name, s.name);
    // Spots are numbered from 1 and the array from 0: row 16, column 8 is [15][7].
    EXPECT_EQ(adv_map_preset_values(p)[s.row - 1][s.col - 1], s.value) << s.name;
  }
  for (int i = 1; i <= adv_map_preset_count; ++i) {
    for (const auto& row : adv_map_preset(i)->percent) {
      for (auto v : row) {
        EXPECT_GE(v, -40);
        EXPECT_LE(v, 80);
      }
    }
  }
  // The whole map is written from a preset in set mode.
  const auto call = adv_map_whole_write(adv_map_preset_values(*adv_map_preset(5)));
  // Starts from 12 so that the mode shows: adding the all-zero preset would leave 12, while
  // setting it gives 0.
  adv_map_cells_t cells{};
  for (auto& row : cells) row.fill(12);
  apply_adv_writes(cells, adv_map_cell_writes(call));
  EXPECT_EQ(cells, adv_map_cells_t{});
}

}  // namespace
