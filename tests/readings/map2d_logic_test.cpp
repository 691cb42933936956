// The curve windows' window-free side: mode table, value ranges, tick walks,
// world points, readouts and the click that sets a cell.
#include "readings/map2d_logic.h"

#include <gtest/gtest.h>

#include <tuple>

#include "link/param_image.h"
#include "platform/float_format.h"
#include "tests/link/param_wire.h"

namespace {

// Zero lies inside each expected range, even where all cells are positive, and an empty list still
// gets a range. The expected steps equal a fifteenth of the range rounded up, to a whole percent
// or to 0.05: 110 / 15 = 7.33 gives 8, and 2 / 15 = 0.133 gives 0.15. The caps show in {120},
// whose top is 130.
TEST(Map2DRange, FromTheCellValues) {
  struct case_t {
    bool percent;
    std::vector<long double> values;
    long double ymin, ymax, ystep;
  };
  const case_t cases[] = {
      {true, {0, 0, 0}, -10, 10, 2},
      {true, {-5, 40, 12}, -40, 70, 8},
      {false, {0.25L, 0.5L}, -0.5L, 1.5L, 0.15L},
      {true, {120}, -10, 130, 10},
      {true, {-120, 100}, -130, 130, 18},
      {false, {1.3L}, -0.5L, 2.3L, 0.2L},
      {false, {-5, 5}, -5, 5, 0.7L},
      {false, {}, -0.5L, 0.5L, 0.1L},
  };
  for (const case_t& c : cases) {
    const value_range_t r = value_range(c.percent, c.values);
    EXPECT_NEAR(static_cast<double>(r.ymin), static_cast<double>(c.ymin), 1e-12) << c.values.size();
    EXPECT_NEAR(static_cast<double>(r.ymax), static_cast<double>(c.ymax), 1e-12) << c.values.size();
    EXPECT_NEAR(static_cast<double>(r.ystep), static_cast<double>(c.ystep), 1e-12) << c.values.size();
  }
}

TEST(Map2DTicks, PercentAxisLabelsEveryStepFromTheFirst) {
  // Ticks stand half a step apart with both ends included: 20 / 1 + 1 = 21, and every second one
  // carries a label.
  const auto t = y_ticks(-10, 10, 2);
  ASSERT_EQ(t.size(), 21u);
  std::vector<std::string> labels;
  for (const tick_t& k : t)
    if (k.labelled) labels.push_back(format_float("+#0;-#0;0", k.value));
  EXPECT_EQ(labels, (std::vector<std::string>{"-10", "-8", "-6", "-4", "-2", "0", "+2", "+4", "+6", "+8",
                                              "+10"}));
  EXPECT_TRUE(t.front().labelled);
  EXPECT_DOUBLE_EQ(static_cast<double>(t[1].value), -9);
}

// The walk goes by half steps and leaves out both ends of the axis: 0.6 / 0.075 = 8 intervals have
// 7 inner borders.
TEST(Map2DTicks, XLabelsEveryWholeStepAlternatingFromBelow) {
  const auto t = x_ticks(0, 0.6L, 0.15L, -10, 10);  // mode 0's fixed step
  ASSERT_EQ(t.size(), 7u);                           // 0.075 .. 0.525
  std::vector<std::string> labels;
  std::vector<bool> above;
  for (const tick_t& k : t) {
    if (!k.labelled) continue;
    labels.push_back(format_float("#0.00", k.value));
    above.push_back(k.above);
  }
  EXPECT_FALSE(t.front().labelled);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.15", "0.30", "0.45"}));
  EXPECT_EQ(above, (std::vector<bool>{false, true, false}));
  // With zero at an end of the y range the sides stop alternating, for unlabelled ticks as well.
  for (const tick_t& k : x_ticks(0, 0.6L, 0.15L, 0, 10)) EXPECT_FALSE(k.above);
  for (const tick_t& k : x_ticks(0, 0.6L, 0.15L, -10, 0)) EXPECT_TRUE(k.above);
}

// A step of zero or less would not reach the end of the range, so the walks must give nothing
// instead of looping.
TEST(Map2DTicks, NoWalkWithoutAPositiveStepOrRange) {
  EXPECT_TRUE(x_ticks(1, 1, 0.1L, -10, 10).empty());
  EXPECT_TRUE(x_ticks(2, 1, -0.1L, -10, 10).empty());
  EXPECT_TRUE(x_ticks(0, 1, 0, -10, 10).empty());
  EXPECT_TRUE(x_grid(3, 3, 0).empty());
  EXPECT_TRUE(x_grid(3, 1, (1 - 3) / 15.0L).empty());
  EXPECT_TRUE(y_ticks(-10, 10, 0).empty());
  EXPECT_TRUE(y_ticks(5, 5, 1).empty());
  // A step far too fine for its range: never more than max_ticks lines, and
  // they cross the whole range rather than piling up at its start.
  const auto fine = x_grid(0, 1, 1e-12L);
  ASSERT_FALSE(fine.empty());
  EXPECT_LE(fine.size(), max_ticks);
  EXPECT_GE(fine.back(), 0.9L);
  // Near 1e300 adding 1 leaves a long double unchanged, so a walk that just adds the step to its
  // position would stand still.
  for (const auto& [lo, hi, step] : {std::tuple{0.0L, 1e12L, 0.5L}, std::tuple{-1e300L, 1e300L, 1.0L}}) {
    EXPECT_LE(x_grid(lo, hi, step).size(), max_ticks);
    EXPECT_LE(x_ticks(lo, hi, step, -1, 1).size(), max_ticks);
    EXPECT_LE(y_ticks(lo, hi, step).size(), max_ticks);
    EXPECT_GE(y_ticks(lo, hi, step).back().value, hi / 2);
  }
  // Grid lines also stand half a step apart: 1.5 / 0.05 = 30 intervals, so 31 lines.
  EXPECT_EQ(x_grid(0, 1.5L, 0.1L).size(), 31u);  // ends included
}

// n cells need n + 1 axis points and give n + 2 curve points: each value at its cell's middle, (1
// + 3) / 2 = 2 for the 7, with the first and last values repeated at the axis ends.
TEST(Map2DPoints, CellMiddlesWithFlatEnds) {
  const map2d_curve_t c{{0, 1, 3}, {5, 7}};
  const auto p = world_points(c);
  ASSERT_EQ(p.size(), 4u);
  const long double want[4][2] = {{0, 5}, {0.5L, 5}, {2, 7}, {3, 7}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, want[i][0]) << i;
    EXPECT_EQ(p[i].y, want[i][1]) << i;
  }
  // Fewer values or axis points than the mode has: only what both give.
  EXPECT_EQ(world_points({{0, 1, 3}, {5}}).size(), 3u);
  EXPECT_EQ(world_points({{0, 1}, {5, 7, 9}}).size(), 3u);
  EXPECT_TRUE(world_points({{0}, {5}}).empty());
  EXPECT_TRUE(world_points({{}, {}}).empty());
}

TEST(Map2DModes, TableAndSteps) {
  const unsigned cells[map2d_mode_count] = {25, 24, 24, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6, 6};
  for (int m = 0; m < map2d_mode_count; ++m) EXPECT_EQ(map2d_mode(m)->n, cells[m]) << m;
  EXPECT_EQ(map2d_mode(-1), nullptr);
  EXPECT_EQ(map2d_mode(15), nullptr);
  // Modes 0 to 2 ignore the axis ends they are given, as 9 / 15 would be 0.6. Modes 7 and 13
  // divide the axis by 15: -20 .. 70 gives 90 / 15 = 6.
  EXPECT_EQ(map2d_x_step(0, 0, 9), 0.15L);
  EXPECT_EQ(map2d_x_step(1, 0, 9), 0.3L);
  EXPECT_EQ(map2d_x_step(2, 0, 9), 0.25L);
  EXPECT_NEAR(static_cast<double>(map2d_x_step(7, 0, 1.5L)), 0.1, 1e-15);
  EXPECT_NEAR(static_cast<double>(map2d_x_step(13, -20, 70)), 6, 1e-15);
  EXPECT_EQ(map2d_clamp_cell(0, 8), 1u);
  // 4294967295 has to stay positive on its way in; cut to a signed 32-bit number it would be -1
  // and end at cell 1.
  EXPECT_EQ(map2d_clamp_cell(0xFFFFFFFFLL, 8), 8u);
  EXPECT_EQ(map2d_clamp_cell(3, 8), 3u);
}

TEST(Map2DReadout, UnitPartByMode) {
  EXPECT_EQ(map2d_readout(0, 5, 0.45L, 12.3L, "bar"), "(5; 0.45 [bar]; +12)");
  EXPECT_EQ(map2d_readout(2, 3, 0.4L, 0.12L, "bar"), "(3; 0.40; +0.12)");
  EXPECT_EQ(map2d_readout(3, 3, 0.4L, -0.12L, "bar"), "(3; 0.40; -0.12)");
  EXPECT_EQ(map2d_readout(13, 2, 31.7L, -5, "C"), "(2; +32 [C]; -5)");
  EXPECT_EQ(map2d_readout(15, 2, 0, 0, "C"), "");
}

// Against the default parameter image, with the link's port a pseudo-terminal.
struct Map2DImage : ParamWire {
  void SetUp() override {
    ParamWire::SetUp();
    // Loaded anew before each test, because clicks change cells and must not reach the next test.
    drv::load_defaults(1);
  }
};

TEST_F(Map2DImage, TemperatureAxisStartsOneCellBelowItsFirstPoint) {
  for (int mode : {13, 14}) {
    const long double a1 = map2d_axis(mode, 1), a2 = map2d_axis(mode, 2);
    // The start is extrapolated by the first spacing: points at 10 and 25 would give 2 * 10 - 25 =
    // -5.
    EXPECT_EQ(map2d_axis(mode, 0), 2 * a1 - a2) << mode;
    EXPECT_LT(map2d_axis(mode, 0), a1) << mode;
  }
  EXPECT_EQ(map2d_axis(15, 1), 0);
  EXPECT_EQ(map2d_value(-1, 1), 0);
  EXPECT_EQ(map2d_set(15, 1, 5), 0);
}

TEST_F(Map2DImage, ClickAtTheAxisEndsSetsTheEndCells) {
  for (int mode = 0; mode < map2d_mode_count; ++mode) {
    const unsigned n = map2d_mode(mode)->n;
    const bool percent = map2d_mode(mode)->percent;
    // Axis points are numbered 0 to n but cells 1 to n, so cell k lies between points k - 1 and k.
    const long double a0 = map2d_axis(mode, 0), an = map2d_axis(mode, n);
    // 7.6 tells cutting from rounding: the whole modes must give 7, not 8.
    const long double y1 = percent ? 7.6L : 0.4L, yn = percent ? -3.4L : -0.3L;
    ASSERT_EQ(map2d_click(mode, a0, y1), std::optional<std::uint32_t>(1)) << mode;
    ASSERT_EQ(map2d_click(mode, an, yn), std::optional<std::uint32_t>(n)) << mode;
    const bool whole = mode == 0 || mode == 13 || mode == 14;
    const double tol = mode == 11 ? 0.6 : 0.06;  // mode 11 stores whole percent
    EXPECT_NEAR(static_cast<double>(map2d_value(mode, 1)), whole ? 7.0 : static_cast<double>(y1), tol) << mode;
    EXPECT_NEAR(static_cast<double>(map2d_value(mode, n)), whole ? -3.0 : static_cast<double>(yn), tol) << mode;
    // Taken after both accepted clicks, so a difference can come just from the two clicks outside,
    // each 1 % of the axis length beyond an end.
    const map2d_curve_t before = map2d_read(mode);
    EXPECT_FALSE(map2d_click(mode, a0 - (an - a0) / 100, 1)) << mode;
    EXPECT_FALSE(map2d_click(mode, an + (an - a0) / 100, 1)) << mode;
    EXPECT_EQ(map2d_read(mode).values, before.values) << mode;
  }
}

}  // namespace
