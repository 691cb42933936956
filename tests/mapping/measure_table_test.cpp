// The learned-sample table and the cubic fitted through its samples.
#include "mapping/measure_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fills every slot with 7.25, which binary floating point holds exactly, so later equality checks
// reveal whether a fit wrote to a slot.
fit_coeffs_t sentinel() {
  fit_coeffs_t c{};
  c.fill(7.25L);
  return c;
}

TEST(MeasureTable, TimeRangeInWholeMilliseconds) {
  measure_table_t t;
  // An empty table reports an inverted range, low 50 above high -1.
  EXPECT_EQ(t.y_low(), 50);
  EXPECT_EQ(t.y_high(), -1);
  t.add(0.3L, 2.3L);
  t.add(0.6L, 7.8L);
  // The range follows the second argument of add, and both ends drop the fraction: 2.3 gives 2 and
  // 7.8 gives 7.
  EXPECT_EQ(t.y_low(), 2);
  EXPECT_EQ(t.y_high(), 7);
  t.clear();
  EXPECT_TRUE(t.samples.empty());
  EXPECT_EQ(t.y_low(), 50);
  EXPECT_EQ(t.y_high(), -1);
  EXPECT_GE(t.samples.capacity(), 64u);
}

TEST(MeasureTable, AWildSampleDoesNotOverflowTheRange) {
  measure_table_t t;
  t.add(0.5L, 1e30L);
  // 1e30 does not fit an int, and converting it directly would be undefined behaviour, so the
  // upper end must saturate at the largest 32-bit value.
  EXPECT_EQ(t.y_high(), 2147483647);
}

TEST(MeasureTable, HornerEvaluation) {
  fit_coeffs_t c{};
  c[0] = 2;
  c[1] = -3;
  c[2] = 0.5L;
  c[3] = 4;
  // With one coefficient only c[0] counts, as the constant term, so y = 123 has no effect.
  EXPECT_EQ(measure_table_t::eval_polynomial(c, 1, 123.0L), 2.0L);
  // Highest power comes first: 16 - 12 + 1 + 4 = 9, exact in binary, hence the strict comparison.
  EXPECT_EQ(measure_table_t::eval_polynomial(c, 4, 2.0L), 2 * 8 - 3 * 4 + 0.5L * 2 + 4);
}

// Samples on a known curve through 0.1 bar at 1 ms come back as that curve.
struct exact_case {
  const char* name;
  // Highest power first. The four must sum to 0.1, because that sum is the curve's value at y = 1,
  // where the fit is pinned.
  std::array<long double, 4> c;
};

class ExactFit : public ::testing::TestWithParam<exact_case> {};

TEST_P(ExactFit, RecoversTheCurve) {
  const auto& k = GetParam();
  measure_table_t t;
  for (int i = 0; i < 15; ++i) {
    // Times 2 to 16 give fifteen samples, just enough for a fit.
    const long double y = 2 + i;
    t.add(k.c[0] * y * y * y + k.c[1] * y * y + k.c[2] * y + k.c[3], y);
  }
  fit_coeffs_t c = sentinel();
  ASSERT_TRUE(t.fit_polynomial(c));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(static_cast<double>(c[i]), static_cast<double>(k.c[i]), 1e-9) << i;
  EXPECT_EQ(c[4], 7.25L);  // only the n coefficients are written
}

// The cubic's constant term works out to -0.0384, which brings its sum to 0.1. Each name becomes a
// test name suffix, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Curves, ExactFit,
    ::testing::Values(exact_case{"constant", {0, 0, 0, 0.1L}}, exact_case{"line", {0, 0, 0.05L, 0.05L}},
                      exact_case{"cubic", {0.0004L, -0.012L, 0.15L, 0.1L - 0.0004L + 0.012L - 0.15L}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureTable, NoisySamplesStillPassTheFixedPoint) {
  measure_table_t t;
  for (int i = 0; i < 40; ++i) {
    const long double y = 2 + 0.37L * i;
    // The underlying line gives 0.08 at 1 ms, so a result of 0.1 there comes from the constraint
    // and not from the samples.
    t.add(0.08L * y + 0.03L * std::sin(static_cast<long double>(i)), y);
  }
  fit_coeffs_t c = sentinel();
  ASSERT_TRUE(t.fit_polynomial(c));
  EXPECT_NEAR(static_cast<double>(measure_table_t::eval_polynomial(c, 4, 1.0L)), 0.1, 1e-12);
}

// Samples close together (an engine learned only near idle) are not mistaken
// for a degenerate set.
TEST(MeasureTable, NarrowTimeSpanStillFits) {
  measure_table_t t;
  for (int i = 0; i < 15; ++i) {
    const long double y = 2.0L + 0.1L * i;
    // Both added terms vanish at y = 1, which leaves the required 0.1.
    t.add(0.1L + 0.05L * (y - 1) + 0.02L * (y - 1) * (y - 2), y);
  }
  fit_coeffs_t c = sentinel();
  ASSERT_TRUE(t.fit_polynomial(c));
  EXPECT_NEAR(static_cast<double>(measure_table_t::eval_polynomial(c, 4, 2.7L)),
              static_cast<double>(0.1L + 0.05L * 1.7L + 0.02L * 1.7L * 0.7L), 1e-9);
}

TEST(MeasureTable, FourteenCountedSamplesAreTooFew) {
  measure_table_t t;
  for (int i = 0; i < 14; ++i) t.add(0.3L, 2.0L + i);
  for (int i = 0; i < 10; ++i) t.add(0.2L, 1.99L - 0.1L * i);  // below 2 ms: not counted
  fit_coeffs_t c = sentinel();
  EXPECT_FALSE(t.fit_polynomial(c));
  EXPECT_EQ(c, sentinel());
  // The fifteenth sample at or above 2 ms tips the same table into a fit.
  t.add(0.3L, 16.0L);
  EXPECT_TRUE(t.fit_polynomial(c));
}

// Many samples at too few distinct times leave the cubic undetermined: the
// fit says so instead of answering with rounding noise blown up by a pivot
// that should have been 0.
TEST(MeasureTable, TooFewDistinctTimesGiveNoFit) {
  struct degenerate_case {
    const char* name;
    std::vector<long double> times;
  };
  for (const degenerate_case& k : {degenerate_case{"one time", {5.0L}},
                                   degenerate_case{"two times", {3.3L, 7.1L}},
                                   degenerate_case{"two odd times", {2.1L, 12.7L}}}) {
    measure_table_t t;
    for (int i = 0; i < 30; ++i) {
      // Thirty samples, all past 2 ms, clear the count threshold, so only the lack of distinct
      // times can cause the refusal.
      const long double y = k.times[i % k.times.size()];
      t.add(0.05L * y + 0.01L * (i % 3), y);
    }
    fit_coeffs_t c = sentinel();
    EXPECT_FALSE(t.fit_polynomial(c)) << k.name << " c0 " << static_cast<double>(c[0]);
    EXPECT_EQ(c, sentinel()) << k.name;
  }
}

TEST(MeasureTable, ThreeDistinctTimesSettleTheCubic) {
  measure_table_t t;
  for (int i = 0; i < 30; ++i) {
    // Times cycle through 2, 5 and 8; with the fixed point at 1 ms that makes four conditions for
    // four coefficients.
    const long double y = 2.0L + 3 * (i % 3);
    t.add(0.05L * y + 0.05L, y);
  }
  fit_coeffs_t c = sentinel();
  ASSERT_TRUE(t.fit_polynomial(c));
  for (long double y : {2.0L, 5.0L, 8.0L}) {
    EXPECT_NEAR(static_cast<double>(measure_table_t::eval_polynomial(c, 4, y)), static_cast<double>(0.05L * y + 0.05L),
                1e-9);
  }
}

}  // namespace
