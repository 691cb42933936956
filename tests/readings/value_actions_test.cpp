/*
 * Checks the arithmetic for changing grid cells: an edit that spreads to neighbouring cells with
 * half the amount per ring, and a percentage change measured from a base value. The spreading code
 * only returns a list of passes, each with an area and an amount, so two helpers here apply the
 * passes to a row or a map, and the tests compare the resulting cells. Ring counts and clipped
 * spans are checked as well, since progress displays are sized from them. The percentage functions
 * return unrounded amounts, which the tests round and add to the old value themselves.
 */
#include "readings/value_actions.h"
#include "link/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Scales an amount only for the test that ends the halving; the amounts in the passes stay in
// milliseconds.
constexpr long double ms_scale = 23.255813953488374;

// Applies the passes to a row of whole-number cells 1..n the way the
// temperature and map grids write them: truncated amounts, ends only on rings.
std::vector<int> spread_row(int n, int first, int last, long double v) {
  std::vector<int> cells(static_cast<std::size_t>(n), 0);
  for (const spread_pass_t& p : spread_passes({first, last, 1, 1}, v, false)) {
    // Only the loop bounds are clipped to the row. The pass keeps its real ends, which may lie
    // outside, for the border test below.
    for (int c = std::max(p.area.first_col, 1); c <= std::min(p.area.last_col, n); ++c) {
      // Comparing with the unclipped ends keeps a ring that runs off the row from landing on the
      // edge cell. For -3 on cell 1 the first ring is 0 to 2, so cell 1 is skipped and only cell 2
      // gets -1.
      if (p.border_only && c != p.area.first_col && c != p.area.last_col) continue;
      // Truncation goes towards zero, so 2.5 adds 2 and -2.5 adds -2; flooring would make negative
      // edits spread further than positive ones.
      cells[static_cast<std::size_t>(c - 1)] += static_cast<int>(std::trunc(p.amount));
    }
  }
  return cells;
}

// The same over a rows x cols map, rings on every side.
std::vector<std::vector<int>> spread_map(int rows, int cols, spread_area_t sel, long double v) {
  std::vector<std::vector<int>> m(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(cols), 0));
  for (const spread_pass_t& p : spread_passes(sel, v, true)) {
    for (int r = std::max(p.area.first_row, 1); r <= std::min(p.area.last_row, rows); ++r)
      for (int c = std::max(p.area.first_col, 1); c <= std::min(p.area.last_col, cols); ++c) {
        // A corner meets two of these conditions but is still written once per pass, so it gets
        // the same amount as the rest of its ring.
        const bool edge = r == p.area.first_row || r == p.area.last_row || c == p.area.first_col || c == p.area.last_col;
        if (p.border_only && !edge) continue;
        m[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] += static_cast<int>(std::trunc(p.amount));
      }
  }
  return m;
}

struct row_case {
  int n, first, last;
  long double v;
  std::vector<int> expected;
};

class SpreadRow : public ::testing::TestWithParam<row_case> {};

TEST_P(SpreadRow, HalvesRingByRing) {
  const row_case& c = GetParam();
  EXPECT_EQ(spread_row(c.n, c.first, c.last, c.v), c.expected);
}

// In the last row -5 is halved to -2.5 on the ring 0 to 3 and to -1.25 on -1 to 4. Cells 3 and 4
// get -2 and -1, and the left ends fall outside the row.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, SpreadRow,
    ::testing::Values(
        // 7 on cells 5..6: +7, neighbours +3, next +1, then 0.875 stops.
        row_case{10, 5, 6, 7, {0, 0, 1, 3, 7, 7, 3, 1, 0, 0}},
        row_case{10, 5, 6, -1, {0, 0, 0, 0, -1, -1, 0, 0, 0, 0}},
        // Temperature grid: +10 on cell 3, -3 on cell 1.
        row_case{6, 3, 3, 10, {2, 5, 10, 5, 2, 1}}, row_case{6, 1, 1, -3, {-3, -1, 0, 0, 0, 0}},
        // Gas correction map: 10 on cell 8; -5 on cells 1..2.
        row_case{16, 8, 8, 10, {0, 0, 0, 0, 1, 2, 5, 10, 5, 2, 1, 0, 0, 0, 0, 0}},
        row_case{16, 1, 2, -5, {-5, -5, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

// The passes carry fractions and leave truncation to whoever writes the cells. Each ring is halved
// from the exact amount before it, not from a truncated one.
TEST(SpreadPasses, AmountsAreExactHalvings) {
  const auto p = spread_passes({10, 11, 1, 1}, 5, false);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].amount, 2.5L);
  EXPECT_EQ(p[2].amount, 1.25L);
  EXPECT_EQ(p[2].area.first_col, 8);
  EXPECT_EQ(p[2].area.last_col, 13);
  EXPECT_FALSE(p[0].border_only);
  EXPECT_TRUE(p[2].border_only);
  // Integer row of 25 points: the progress bar counts 6 cells.
  EXPECT_EQ(spread_span(10, 11, spread_ring_count(5), 25), 6);
}

TEST(SpreadPasses, MillisecondRowsStopBelowOneControllerStep) {
  const auto p = spread_passes({4, 4, 1, 1}, 0.1L, false, ms_scale);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].amount, 0.05L);
  EXPECT_EQ(spread_ring_count(0.1L, ms_scale), 1);
  EXPECT_EQ(spread_passes({4, 4, 1, 1}, 0.01L, false, ms_scale).size(), 1u);
  EXPECT_EQ(spread_span(4, 4, spread_ring_count(0.01L, ms_scale), 24), 1);
}

TEST(SpreadPasses, RingCountAndProgressOfTheCallers) {
  EXPECT_EQ(spread_ring_count(10), 3);
  EXPECT_EQ(spread_ring_count(-10), 3);
  EXPECT_EQ(spread_ring_count(1), 0);
  // 8 halves to 4, 2 and 1, and an amount of exactly one still counts as a ring.
  EXPECT_EQ(spread_ring_count(8), 3);
  EXPECT_EQ(spread_span(8, 8, 3, 16), 7);
  // Two rings around cells 1 to 2 reach from -1 to 4; clipped to the row, four cells remain.
  EXPECT_EQ(spread_span(1, 2, 2, 16), 4);
  // Advanced map: one cell at row 8, column 4 of 16 x 8 with +10.
  EXPECT_EQ(spread_span(4, 4, 3, 8) * spread_span(8, 8, 3, 16), 7 * 7);
}

TEST(SpreadPasses, TwoDimensionalRings) {
  const auto m = spread_map(16, 8, {4, 4, 8, 8}, 10);  // row 8, column 4
  EXPECT_EQ(m[7][3], 10);
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if (dr || dc) {
        EXPECT_EQ(m[static_cast<std::size_t>(7 + dr)][static_cast<std::size_t>(3 + dc)], 5);
      }
  // Row 6, column 2 is a corner of ring two, where 2.5 is truncated to 2. The next two checks take
  // opposite corners of ring three, where 1.25 gives 1.
  EXPECT_EQ(m[5][1], 2);
  EXPECT_EQ(m[4][0], 1);
  EXPECT_EQ(m[10][6], 1);
  EXPECT_EQ(m[4][7], 0);  // ring 4 would be 0.625
  const auto small = spread_map(16, 8, {1, 1, 1, 1}, 3);
  EXPECT_EQ(small[0][0], 3);
  EXPECT_EQ(small[1][1], 1);
  EXPECT_EQ(small[2][2], 0);
  EXPECT_EQ(spread_passes({2, 3, 2, 3}, 1, true).size(), 1u);
}

TEST(PercentChange, TemperatureAndDialogFormIsExactOnWholeNumbers) {
  // The distance from the base is 20 + 25 = 45; ten percent of it is 4.5, which rounds up to 5. A
  // value equal to the base has distance zero and cannot move.
  EXPECT_EQ(20 + round_half_up(percent_change(20, -25, 10)), 25);
  EXPECT_EQ(-25 + round_half_up(percent_change(-25, -25, 10)), -25);
  EXPECT_EQ(0 + round_half_up(percent_change(0, -25, 10)), 3);
  for (const long double base : {-25.0L, -40.0L})
    for (int g = -100; g <= 100; ++g)
      for (int v = -100; v <= 100; v += 3) {
        // Whole numbers are kept until the single division, so ties are exact. They go upwards for
        // negative amounts too: g 0, base -25 and v -10 give -2.5, which becomes -2.
        const long double exact = std::floor(((g - base) * v + 50) / 100);  // floor(x + 0.5) in rationals
        ASSERT_EQ(round_half_up(percent_change(g, base, v)), exact) << g << " " << v;
      }
}

TEST(PercentChange, MapPagesFormTheFractionFirst) {
  const long double p10 = 10 * 0.01L;
  EXPECT_EQ(0 + round_half_up(percent_change_of_fraction(0, -40, p10)), 4);
  EXPECT_EQ(-40 + round_half_up(percent_change_of_fraction(-40, -40, p10)), -40);
  EXPECT_EQ(80 + round_half_up(percent_change_of_fraction(80, -40, p10)), 92);
  // 45 times -0.05 is -2.25, which rounds to -2. In the last rounded case, -100 percent takes away
  // the whole distance of 70 and lands on the base.
  EXPECT_EQ(5 + round_half_up(percent_change_of_fraction(5, -40, -5 * 0.01L)), 3);
  EXPECT_EQ(10 + round_half_up(percent_change_of_fraction(10, -40, p10)), 15);
  EXPECT_EQ(30 + round_half_up(percent_change_of_fraction(30, -40, -100 * 0.01L)), -40);
  // Millisecond rows: unrounded, base -5.
  EXPECT_NEAR(static_cast<double>(1 + percent_change_of_fraction(1, -5, 5 * 0.01L)), 1.3, 1e-15);
}

}  // namespace
