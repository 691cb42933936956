#include "geometry/axis_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr long double inf = std::numeric_limits<long double>::infinity();
constexpr long double nan_v = std::numeric_limits<long double>::quiet_NaN();

struct walk_case_t {
  long double first, last, step;
  bool open;
  std::size_t count;       // marks walked
  long double step_taken;  // 0: no walk
};

// Sound axes keep their own step; any other range is walked in at most
// max_axis_marks marks, or not at all.
const walk_case_t walk_cases[] = {
    {0.1L, 1.088L, 0.1L, true, 10, 0.1L},            // pressure floor lines, no turbo
    {0.2L, 2.496L, 0.2L, true, 12, 0.2L},            // with turbo
    {1000, 7000, 1000, true, 6, 1000},               // rpm floor lines stop below the top
    {0, 7000, 1000, false, 8, 1000},                 // rpm labels reach it
    {1000, 1.2e9L, 1000, true, 60, 20e6L},           // an erased controller's rpm axis
    {0, 4.29e9L, 1000, false, 43, 100e6L},           // the largest 32-bit rpm
    {0, 1e300L, 1, false, 51, 2e298L},               // any range at all
    {-5, 5, 2, false, 6, 2},                         // a z axis through zero
    {5, 5, 1, false, 1, 1},                          // a range of one value
    {5, 5, 1, true, 0, 1},                           // nothing below it
    {7000, 0, 1000, false, 0, 0},                    // descending
    {0, 7000, 0, false, 0, 0},                       // no step
    {0, 7000, -1000, false, 0, 0},                   // a falling step
    {0, inf, 1000, false, 0, 0},                     // infinite
    {-inf, 0, 1000, false, 0, 0},
    {nan_v, 7000, 1000, false, 0, 0},                // NaN anywhere
    {0, nan_v, 1000, false, 0, 0},
    {0, 7000, nan_v, false, 0, 0},
    {0, 7000, inf, false, 0, 0},
    {1e20L, 1e20L + 1e6L, 1e-30L, false, 51, 2e4L},  // a step below the values' precision
};

class AxisWalk : public ::testing::TestWithParam<walk_case_t> {};

TEST_P(AxisWalk, StaysWithinTheRangeAndTheLimit) {
  const walk_case_t& c = GetParam();
  EXPECT_NEAR(static_cast<double>(axis_step(c.first, c.last, c.step)), static_cast<double>(c.step_taken),
              static_cast<double>(c.step_taken) * 1e-12);
  const std::vector<long double> m = axis_marks(c.first, c.last, c.step, max_axis_marks, c.open);
  EXPECT_EQ(m.size(), c.count);
  EXPECT_LE(m.size(), max_axis_marks);
  for (std::size_t k = 0; k < m.size(); ++k) {
    EXPECT_GE(m[k], c.first) << k;
    if (c.open) {
      EXPECT_LT(m[k], c.last) << k;
    } else {
      EXPECT_LE(m[k], c.last) << k;
    }
    if (k) {
      EXPECT_GT(m[k], m[k - 1]) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisWalk, ::testing::ValuesIn(walk_cases));

TEST(AxisWalkLimit, AnyLimitHolds) {
  for (const std::size_t limit : {1u, 2u, 3u, 7u, 10u, 64u, 1000u}) {
    const std::vector<long double> m = axis_marks(0, 1e12L, 1, limit);
    EXPECT_GE(m.size(), 1u) << limit;
    EXPECT_LE(m.size(), limit) << limit;
  }
  EXPECT_TRUE(axis_marks(0, 10, 1, 0).empty());
}

TEST(ClipTo, HoldsAValueInsideThePlot) {
  const struct {
    long double v, lo, hi, held;
  } cases[] = {
      {3, 0, 10, 3}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {11, 10, 0, 10}, {-1, 10, 0, 0},
      {inf, 0, 10, 10}, {-inf, 0, 10, 0}, {nan_v, 0, 10, 0}, {5, 2, 2, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(clip_to(c.v, c.lo, c.hi), c.held) << static_cast<double>(c.v);
}

}  // namespace
