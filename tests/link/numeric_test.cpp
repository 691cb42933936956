/*
 * Checks the helpers for limiting, rounding and linear mapping against worked values, including
 * reversed and zero-width ranges.
 */
#include "link/numeric.h"

#include <gtest/gtest.h>

TEST(Numeric, ClampAndRoundHalfUp) {
  EXPECT_EQ(clamp(5, 1, 3), 3);
  EXPECT_EQ(clamp(0, 1, 3), 1);
  EXPECT_EQ(clamp(2, 3, 1), 3);  // lo above hi wins
  EXPECT_EQ(round_half_up(2.5L), 3);
  // Halves go towards plus infinity, so -2.5 gives -2 while -2.6 gives -3.
  EXPECT_EQ(round_half_up(-2.5L), -2);
  EXPECT_EQ(round_half_up(-2.6L), -3);
  EXPECT_EQ(round_half_up(0.49L), 0);
}

struct map_case_t {
  long double x0, x1, y0, y1;
  long double x;
  bool clamp_in, clamp_out;
  long double expected;
};

// Equal input ends give the middle of the outputs, (0 + 1) / 2 = 0.5, whatever x is. Input
// clamping turns 20 into 10 before the mapping; output clamping turns -30 into 0 after it.
TEST(Numeric, LinearMapCases) {
  const map_case_t cases[] = {
      {0, 10, 0, 100, 5, false, false, 50},
      {0, 10, 0, 100, 20, false, false, 200},
      {0, 10, 0, 100, 20, true, false, 100},
      {0, 10, 0, 100, -3, false, true, 0},
      {10, 0, 0, 100, 0, false, false, 0},  // reversed ends keep y0 at the lower end
      {10, 0, 0, 100, 10, false, false, 100},
      {3, 15, 1.0L, 0.3L, 20, false, true, 0.3L},
      {4, 4, 0, 1, -100, false, false, 0.5L},
      {4, 4, 0, 1, 1e6L, true, true, 0.5L},
      {0, 10, 7, 7, 123, false, false, 7},
  };
  for (const map_case_t& c : cases) {
    linear_map_t m;
    m.set(c.x0, c.x1, c.y0, c.y1);
    EXPECT_NEAR(static_cast<double>(m.apply(c.x, c.clamp_in, c.clamp_out)),
                static_cast<double>(c.expected), 1e-12)
        << c.x0 << ".." << c.x1 << " at " << c.x;
  }
  linear_map_t falling;
  falling.set(3, 15, 1.0L, 0.3L);
  EXPECT_EQ(falling.out_min, 0.3L);
  EXPECT_EQ(falling.out_max, 1.0L);
  // 1.0 - 0.7 * (9 - 3) / 12 = 0.65.
  EXPECT_NEAR(static_cast<double>(falling.apply(9, false, false)), 0.65, 1e-15);
  linear_map_t reversed;
  reversed.set(10, 0, 0, 100);
  EXPECT_EQ(reversed.in_min(), 0);
  EXPECT_EQ(reversed.in_max(), 10);
}
