/*
 * Checks the point types and their free functions against small values worked out by hand, with no
 * state shared between tests. Results that binary floating point holds exactly are compared
 * exactly. A tolerance of 1e-15 is used where a rounded factor such as 1/3, 0.6 or 0.8 enters.
 */
#include "geometry/points.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Points, DefaultsAreZero) {
  EXPECT_EQ(rpoint2d_t().x(), 0);
  EXPECT_EQ(spoint2d_t()[1], 0);
  EXPECT_EQ((point2d_t<std::uint32_t>()[0]), 0u);
  const point3d_t<float> f;
  EXPECT_EQ(f.x() + f.y() + f.z(), 0.0f);
  EXPECT_EQ((point3d_t<std::int32_t>().z()), 0);
}

TEST(Points, ArithmeticLeavesOperandsAlone) {
  const rpoint2d_t a(2, 5), b(3, 1);
  const rpoint2d_t d = a - b;
  EXPECT_EQ(d.x(), -1);
  EXPECT_EQ(d.y(), 4);
  const rpoint2d_t h = a * 0.5L;
  EXPECT_EQ(h.x(), 1);
  EXPECT_EQ(h.y(), 2.5L);
  EXPECT_EQ((a + b).x(), 5);
  EXPECT_EQ(a.x(), 2);
  EXPECT_EQ(b.y(), 1);
  spoint2d_t s(10, 20);
  s -= spoint2d_t(3, 30);
  EXPECT_EQ(s.x(), 7);
  EXPECT_EQ(s.y(), -10);
}

TEST(Points, DivisionMultipliesByTheReciprocal) {
  const rpoint2d_t p(1, 3);
  const long double three = 3;
  const long double r = 1.0L / three;
  const rpoint2d_t q = p / three;
  // The expected values use the same rounded reciprocal as the operator, so exact equality holds
  // even though 1/3 has no finite binary form.
  EXPECT_EQ(q.x(), 1 * r);
  EXPECT_EQ(q.y(), 3 * r);
  // The reciprocal of zero is infinity: 0 * inf gives NaN and 2 * inf stays infinite.
  const rpoint2d_t z = rpoint2d_t(0, 2) / 0.0L;
  EXPECT_TRUE(std::isnan(z.x()));
  EXPECT_TRUE(std::isinf(z.y()));
}

TEST(Points, AccumulateAndVectorProducts) {
  const std::vector<rpoint2d_t> v{{1, 2}, {3, 4}, {5, 6}};
  const rpoint2d_t init(10, 10);
  EXPECT_EQ(accumulate_points(v.begin(), v.begin(), init).x(), 10);
  const rpoint2d_t one = accumulate_points(v.begin(), v.begin() + 1, init);
  EXPECT_EQ(one.x(), 11);
  EXPECT_EQ(one.y(), 12);
  const rpoint2d_t centre = accumulate_points(v.begin(), v.end(), rpoint2d_t()) / 3.0L;
  EXPECT_NEAR(static_cast<double>(centre.x()), 3.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(centre.y()), 4.0, 1e-15);

  const point3d_t<double> a(1, 2, 3), b(4, 5, 6);
  const point3d_t<double> aa = cross_product(a, a);
  EXPECT_EQ(aa.x(), 0);
  EXPECT_EQ(aa.y(), 0);
  EXPECT_EQ(aa.z(), 0);
  // x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3.
  const point3d_t<double> c = cross_product(a, b);
  EXPECT_EQ(c.x(), -3);
  EXPECT_EQ(c.y(), 6);
  EXPECT_EQ(c.z(), -3);
  EXPECT_EQ(dot_product(a, b), 32);
  const point3d_t<double> unit(0.6, 0.8, 0);
  EXPECT_NEAR(static_cast<double>(dot_product(unit, unit)), 1.0, 1e-15);
}
