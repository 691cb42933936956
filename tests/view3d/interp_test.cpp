/*
 * Checks two ways of getting a height from x and y: bilinear blending on a grid of breakpoints,
 * and a distance-weighted mean of scattered points, plus a class that holds a grid together with a
 * scale. Grids need their breakpoints and heights set before they are evaluated, while scattered
 * points may be added before or after the scale. Much of the checking is at the edges, where a
 * division by zero or a vanishing weight would otherwise spoil the result.
 */
#include "view3d/interp.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The heights form a plane, 1 + x + y, so the expected value inside the grid can be worked out by
// hand.
interp_lin_3d_t grid_2x2() {
  interp_lin_3d_t g(2, 2);
  g.set_x(0, 0);
  g.set_x(1, 2);
  g.set_y(0, 0);
  g.set_y(1, 4);
  g.set_z(0, 0, 1);
  g.set_z(1, 0, 3);
  g.set_z(0, 1, 5);
  g.set_z(1, 1, 7);
  return g;
}

struct lin_case_t {
  long double x, y, want;
};

TEST(InterpLin, BilinearClampedNeverExtrapolated) {
  const interp_lin_3d_t g = grid_2x2();
  // At (1, 2) both fractions are one half: the x blend gives 2 on the lower row and 6 on the
  // upper, and their mean is 4.
  const lin_case_t cases[] = {
      {0, 0, 1}, {2, 0, 3}, {0, 4, 5}, {2, 4, 7}, {1, 2, 4}, {1, 0, 2},
      {-5, -5, 1},   // left of and below the grid: the corner
      {9, 9, 7},     // beyond both last breakpoints
      {2, 2, 5},     // exactly on the last x breakpoint: the last column
  };
  for (const auto& c : cases) EXPECT_EQ(g.evaluate(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(InterpLin, DegenerateShapes) {
  EXPECT_EQ(interp_lin_3d_t(0, 3).evaluate(1, 1), 0);
  EXPECT_EQ(interp_lin_3d_t(3, 0).evaluate(1, 1), 0);
  interp_lin_3d_t one(1, 1);
  one.set_z(0, 0, 42);
  EXPECT_EQ(one.evaluate(-100, 100), 42);

  interp_lin_3d_t column(1, 3);  // 1 x N: along y for any x
  for (unsigned j = 0; j < 3; ++j) {
    column.set_y(j, j * 10.0L);
    column.set_z(0, j, j * 2.0L);
  }
  // 15 is halfway between the breakpoints 10 and 20, whose heights are 2 and 4.
  EXPECT_EQ(column.evaluate(123, 15), 3);
  interp_lin_3d_t row(3, 1);  // N x 1: along x for any y
  for (unsigned i = 0; i < 3; ++i) {
    row.set_x(i, i * 10.0L);
    row.set_z(i, 0, i * 2.0L);
  }
  EXPECT_EQ(row.evaluate(5, -7), 1);
}

TEST(InterpLin, ResizeKeepsValuesAndIgnoresBadIndices) {
  interp_lin_3d_t g = grid_2x2();
  g.resize(3, 3);
  // Heights must follow their index pair, not their place in storage, when the grid grows; new
  // cells and breakpoints start at zero.
  EXPECT_EQ(g.z(1, 1), 7);
  EXPECT_EQ(g.z(0, 1), 5);
  EXPECT_EQ(g.z(2, 2), 0);
  EXPECT_EQ(g.x(2), 0);
  interp_lin_3d_t four(4, 4);
  // The setter hands back the value it was given even when nothing is stored. The loop below makes
  // sure the bad index did not spill into another cell.
  EXPECT_EQ(four.set_z(5, 0, 9), 9);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(four.z(i, j), 0);
  EXPECT_EQ(four.set_x(4, 3), 3);
}

// Equal neighbouring breakpoints would divide by zero; the value stays finite.
TEST(InterpLin, EqualBreakpointsGiveFiniteValues) {
  struct case_t {
    long double x0, x1, y0, y1, qx, qy;
  };
  const case_t cases[] = {
      {1, 1, 0, 4, 1, 2},  // zero-width x span
      {0, 2, 3, 3, 1, 3},  // zero-height y span
      {5, 5, 5, 5, 5, 5},  // both
  };
  for (const auto& c : cases) {
    interp_lin_3d_t g = grid_2x2();
    g.set_x(0, c.x0);
    g.set_x(1, c.x1);
    g.set_y(0, c.y0);
    g.set_y(1, c.y1);
    const long double v = g.evaluate(c.qx, c.qy);
    EXPECT_TRUE(std::isfinite(v)) << c.x0 << " " << c.y0;
    // The corner heights run from 1 to 7, and a blend may not leave that span even when a
    // breakpoint interval has no width.
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 7);
  }
  interp_lin_3d_t column(1, 2);
  column.set_y(0, 3);
  column.set_y(1, 3);
  column.set_z(0, 0, 8);
  // The second height is still zero, so 8 shows that the first of the two equal breakpoints
  // supplies the value.
  EXPECT_EQ(column.evaluate(0, 3), 8);
}

TEST(InterpWeight, WeightedMean) {
  interp_weightp_3d_t w;
  EXPECT_EQ(w.evaluate(1, 1), 0);
  w.set_scale(1, 1);
  w.add(0.5, 0.5, 6);
  // With a single point its weight cancels out, so the height is 6 wherever it is asked for.
  EXPECT_NEAR(static_cast<double>(w.evaluate(0.7, 0.1)), 6, 1e-15);
  w.add(1.5, 0.5, 10);
  EXPECT_NEAR(static_cast<double>(w.evaluate(1, 0.5)), 8, 1e-15);  // equal distance: the mean
  // The expected weight is exp(-0.8), for points 0.1 apart.
  EXPECT_NEAR(static_cast<double>(interp_weightp_3d_t::weight(0, 0, 0.1, 0)), 0.449329, 1e-6);
}

TEST(InterpWeight, RescalingEqualsAddingAfterTheScale) {
  interp_weightp_3d_t a, b;
  a.set_scale(1, 1);
  a.add(1, 1000, 3);
  a.add(2, 3000, 5);
  // Changing the scale must carry the points already added along with it, or the distances would
  // mix old and new units.
  a.set_scale(0.5, 0.001);
  b.set_scale(0.5, 0.001);
  b.add(1, 1000, 3);
  b.add(2, 3000, 5);
  EXPECT_EQ(a.evaluate(1.4, 2000), b.evaluate(1.4, 2000));
  EXPECT_EQ(a.count(), 2u);
  EXPECT_EQ(a.item(1).z(), 5);
  a.clear();
  EXPECT_EQ(a.count(), 0u);
}

// Far from every point all weights underflow; the value stays a number.
TEST(InterpWeight, UnderflowGivesTheNearestPoint) {
  interp_weightp_3d_t w;
  w.set_scale(1, 1);
  w.add(0, 0, 4);
  w.add(10, 0, 9);
  // The second point is 4990 away and the first 5000, so the answer is 9 and not a mean or 0 / 0.
  const long double v = w.evaluate(5000, 0);
  EXPECT_EQ(v, 9);
}

TEST(InterpWeight, ZeroRangeNeverGivesAnInfiniteScale) {
  // Zero, negative, NaN and infinite ranges fall back to a scale of 1; a usable range of 4 gives
  // 0.25.
  const long double cases[][2] = {{0, 1}, {-3, 1}, {NAN, 1}, {INFINITY, 1}, {4, 0.25L}};
  for (const auto& c : cases) EXPECT_EQ(reciprocal_range(c[0]), c[1]) << static_cast<double>(c[0]);
  interp_weightp_3d_t w;
  w.set_scale(1, reciprocal_range(0));
  w.add(0.5, 0, 2);
  w.add(0.6, 0, 4);
  EXPECT_TRUE(std::isfinite(w.evaluate(0.55, 0)));
}

TEST(InterpLinWeight, GridOnlyEvaluates) {
  interp_lin_weightp_3d_t g(2, 1);
  EXPECT_EQ(g.scale().x(), 1);
  EXPECT_EQ(g.scale().y(), 1);
  g.set_x(0, 0);
  g.set_x(1, 1);
  g.set_z(0, 0, 2);
  g.set_z(1, 0, 4);
  EXPECT_EQ(g.evaluate(0.5, 0), 3);
  g.set_scale(2.496L, 7000);
  EXPECT_EQ(g.scale().x(), 2.496L);
  // Clearing zeroes the heights but keeps the x breakpoints, so the grid can be filled again
  // without setting them anew.
  g.clear();
  EXPECT_EQ(g.evaluate(0.5, 0), 0);
  EXPECT_EQ(g.grid().x(1), 1);
}

}  // namespace

namespace {

// The grid evaluation is the pointwise one, node by node.
TEST(InterpWeight, GridEqualsPointwise) {
  interp_weightp_3d_t w;
  w.set_scale(1 / 1.2L, 1 / 7000.0L);
  const long double pts[][3] = {{0.1, 900, 3}, {0.4, 2500, 6}, {0.9, 4000, 9}, {1.1, 6500, 12}};
  for (const auto& p : pts) w.add(p[0], p[1], p[2]);
  const std::vector<long double> xs{0, 0.3, 0.75, 1.2}, ys{0, 1000, 5000};
  const auto g = w.evaluate_grid(xs, ys);
  // The result is one flat list with y running fastest: with three y values, node (2, 1) is at 2 *
  // 3 + 1 = 7.
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j < ys.size(); ++j)
      EXPECT_NEAR(static_cast<double>(g[i * ys.size() + j]), static_cast<double>(w.evaluate(xs[i], ys[j])), 1e-12);
  interp_weightp_3d_t far;
  far.set_scale(1, 1);
  far.add(0, 0, 4);
  // The grid form needs the same fallbacks as the pointwise one: the nearest point when the
  // weights underflow, and zero when there are no points.
  EXPECT_EQ(far.evaluate_grid({5000}, {0})[0], 4);
  EXPECT_EQ(interp_weightp_3d_t().evaluate_grid({1, 2}, {3})[1], 0);
}

}  // namespace
