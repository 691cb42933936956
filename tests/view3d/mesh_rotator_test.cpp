/*
 * Checks how the plots place data in their box and how a mouse drag becomes a rotation, both as
 * plain arithmetic without a GL context. The mesh tests set bounds, rebuild the maps and then read
 * converted points or vertices. The rotator tests feed press, move and release events and measure
 * the resulting matrix by its angle, so they don't depend on the sign of the turn.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "view3d/meshplot.h"
#include "view3d/mouse_rotator.h"

namespace {

meshplot3d_t unit_box(glfpoint3d_t lo, glfpoint3d_t hi) {
  meshplot3d_t m;
  m.world_origin() = glfpoint3d_t(-0.5f, -0.5f, -0.5f);
  m.world_size() = glfpoint3d_t(1, 1, 1);
  m.data_min() = lo;
  m.data_max() = hi;
  // The bounds must be set before this call, which derives the data-to-world mapping from them.
  m.update_maps();
  return m;
}

TEST(MeshPlot, DataToWorld) {
  const meshplot3d_t m = unit_box({0, 0, -10}, {1.2f, 7000, 30});
  struct case_t {
    glfpoint3d_t in, want;
  };
  const case_t cases[] = {
      {{0, 0, -10}, {-0.5f, -0.5f, -0.5f}},
      {{0.6f, 3500, 10}, {0, 0, 0}},
      {{5, 9000, 99}, {0.5f, 0.5f, 0.5f}},  // beyond the data: the upper face
      {{-1, -1, -99}, {-0.5f, -0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    const glfpoint3d_t& w = m.to_world(c.in);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], c.want[k], 1e-6) << k;
  }
  // Equal bounds put every value at the centre instead of dividing by zero.
  const meshplot3d_t flat = unit_box({0, 5, 1}, {1, 5, 0});  // equal and reversed bounds
  EXPECT_FLOAT_EQ(flat.to_world({0, 123, 0})[1], 0.f);
  EXPECT_FLOAT_EQ(flat.to_world({0, 0, 0})[2], -0.5f);
}

TEST(MeshPlot, VerticesAndSizes) {
  meshplot3d_t m = unit_box({0, 0, 0}, {2, 2, 2});
  EXPECT_EQ(m.set_surface_count(0), 0u);
  EXPECT_EQ(m.update_vertices(), 0u);
  m.set_surface_count(1);
  const auto n = m.set_grid_size(0, 3, 2);
  EXPECT_EQ(n[0], 3u);
  EXPECT_EQ(n[1], 2u);
  m.x_at(0, 2) = 2;
  m.y_at(0, 1) = 2;
  // Unlike to_world, vertices are not clamped: 4 in a range of 0..2 maps to 2 - 0.5 = 1.5.
  m.z_at(0, 2, 1) = 4;  // beyond the data: beyond the box
  EXPECT_EQ(m.update_vertices(), 1u);
  EXPECT_FLOAT_EQ(m.vertices(0)[2][1].z(), 1.5f);
  EXPECT_FLOAT_EQ(m.vertices(0)[2][1].x(), 0.5f);
  // Shrinking the grid discards the points outside it, so growing it again yields 0 rather than
  // the old 4.
  m.set_grid_size(0, 1, 2);
  EXPECT_EQ(m.vertices(0).size(), 1u);
  m.set_grid_size(0, 3, 2);
  EXPECT_EQ(m.z_value(0, 2, 1), 0.f);
}

double angle_of(const matrix4f_t& m) {  // rotation angle from the trace
  // The trace of a rotation is 1 + 2 cos(angle). Rounding can push the quotient just past 1, where
  // acos would return NaN, hence the clamp. The result lies in 0..180 and carries no direction.
  return std::acos(std::clamp((m[0] + m[5] + m[10] - 1) / 2.0, -1.0, 1.0)) * 180 / M_PI;
}

TEST(MouseRotator, Drags) {
  struct case_t {
    float w, h, x0, y0, x1, y1;
    double degrees;
  };
  const case_t cases[] = {
      {401, 401, 200, 200, 200, 200, 0},     // a click without movement
      {401, 401, 200, 200, 400, 200, 180},   // centre to the right edge: half a turn
      {401, 401, 200, 200, 200, 400, 180},   // centre to the bottom edge
      {401, 401, 300, 120, 300, 120, 0},     // back onto the start point
  };
  for (const auto& c : cases) {
    gl_mouse_rotator_t r(c.w, c.h);
    r.mouse_down(c.x0, c.y0);
    // The detour shows that only the start and the current point count, not the path between them.
    r.mouse_move(c.x1 + 10, c.y1 + 10);
    r.mouse_move(c.x1, c.y1);
    EXPECT_NEAR(angle_of(r.matrix()), c.degrees, 1e-3) << c.x1 << "," << c.y1;
    r.mouse_up();
    // Releasing the button must keep the turn exactly as the drag left it.
    EXPECT_NEAR(angle_of(r.matrix()), c.degrees, 1e-3);
    EXPECT_FALSE(r.dragging());
  }
}

TEST(MouseRotator, SphereMapping) {
  gl_mouse_rotator_t r(401, 401);
  // The corner (-1, 1) lies outside the unit circle and is pulled back to its rim, with z 0.
  const point3d_t<double> corner = r.map_to_sphere(0, 0);
  EXPECT_NEAR(corner.x(), -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(corner.y(), std::sqrt(0.5), 1e-12);
  EXPECT_EQ(corner.z(), 0);
  const point3d_t<double> centre = r.map_to_sphere(200, 200);
  EXPECT_EQ(centre.z(), 1);
  // Sizes 1 and 0 leave no usable span to divide by, yet the point must still land on the rim.
  for (float s : {1.f, 0.f}) {
    gl_mouse_rotator_t tiny(s, s);
    const point3d_t<double> p = tiny.map_to_sphere(0.2f, 0.3f);
    EXPECT_NEAR(p.x() * p.x() + p.y() * p.y(), 1, 1e-9);
    EXPECT_EQ(p.z(), 0);
  }
}

TEST(MouseRotator, FixedAnglesAndStrayEvents) {
  gl_mouse_rotator_t a, b;
  a.rotate(90, 0, 0, 2);
  b.rotate(90, 0, 0, 1);
  // The axis length must not matter, only its direction.
  EXPECT_EQ(a.committed(), b.committed());
  // Column-major: R is the transpose of glRotate's matrix (by -angle).
  EXPECT_NEAR(b.committed()[1], -1, 1e-6);
  EXPECT_NEAR(b.committed()[4], 1, 1e-6);
  const matrix4d_t before = a.committed();
  // Without a preceding mouse_down, moves and releases change nothing.
  a.mouse_move(10, 10);
  a.mouse_up();
  EXPECT_EQ(a.committed(), before);
  gl_mouse_rotator_t tilt(400, 300);
  tilt.rotate(75, 1, 0, 0);
  // The two axes are perpendicular, so the half-angle cosines simply multiply, giving about 80
  // degrees in total.
  tilt.rotate(-30, 0, 0, 1);
  // Composed: cos(theta/2) = cos(37.5 deg) cos(15 deg).
  EXPECT_NEAR(angle_of(tilt.matrix()), 2 * std::acos(std::cos(37.5 * M_PI / 180) * std::cos(15 * M_PI / 180)) * 180 / M_PI, 1e-4);
  matrix4d_t q;
  // A zero quaternion has no length to normalise by and yields the identity.
  quaternion_to_matrix(0, 0, 0, 0, q);
  matrix4d_t id;
  matrix4_identity(id);
  EXPECT_EQ(q, id);
}

}  // namespace
