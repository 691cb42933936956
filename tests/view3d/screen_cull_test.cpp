#include <gtest/gtest.h>

#include "view3d/screen_cull.h"

namespace {

// A 100 x 100 viewport seen straight, without perspective: window x and y
// are the object's x and y, plus 50 times one.
screen_view_t flat_view() {
  const float scale[16] = {0.02f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.02f, 0, -1, -1, 0, 1};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int viewport[4] = {0, 0, 100, 100};
  return make_screen_view(scale, identity, viewport);
}

struct tri_t {
  float p[3][3];
};

// Corners in window pixels, z 0.
tri_t tri(float ax, float ay, float bx, float by, float cx, float cy) {
  return {{{ax, ay, 0}, {bx, by, 0}, {cx, cy, 0}}};
}

bool covers(const tri_t& t, bool cull_back) { return may_cover_pixels(flat_view(), t.p[0], t.p[1], t.p[2], cull_back); }

TEST(ScreenCull, CoveringTriangleIsKept) {
  const tri_t t = tri(10, 10, 30, 10, 10, 30);  // counter-clockwise
  EXPECT_TRUE(covers(t, true));
  EXPECT_TRUE(covers(t, false));
}

TEST(ScreenCull, FacingAwayIsDroppedOnlyWhenCulled) {
  const tri_t t = tri(10, 10, 10, 30, 30, 10);  // clockwise
  EXPECT_FALSE(covers(t, true));
  EXPECT_TRUE(covers(t, false));
}

TEST(ScreenCull, SliverBetweenCentresIsDropped) {
  // Between the centres 10.5 and 11.5 of x, across a whole row of centres.
  EXPECT_FALSE(covers(tri(10.6f, 5, 11.4f, 5, 11, 40), false));
  // A speck inside one pixel, away from its centre.
  EXPECT_FALSE(covers(tri(20.1f, 20.1f, 20.3f, 20.1f, 20.1f, 20.3f), false));
  // A long thin triangle whose box holds many centres but which passes
  // between them.
  EXPECT_FALSE(covers(tri(10.2f, 10.0f, 20.2f, 20.0f, 10.3f, 10.0f), false));
  // One whose box holds too many centres to try is kept.
  EXPECT_TRUE(covers(tri(10.2f, 10.0f, 40.2f, 40.0f, 10.3f, 10.0f), false));
}

TEST(ScreenCull, CentreOnOrNearAnEdgeIsKept) {
  // The centre (20.5, 20.5) on a corner, and just outside an edge.
  EXPECT_TRUE(covers(tri(20.5f, 20.5f, 22, 20.5f, 20.5f, 22), true));
  EXPECT_TRUE(covers(tri(20.505f, 20, 22, 20, 20.505f, 22), true));
  // A speck around a centre.
  EXPECT_TRUE(covers(tri(30.4f, 30.4f, 30.6f, 30.4f, 30.5f, 30.6f), true));
}

TEST(ScreenCull, NearlyFlatTriangleIsKeptAsEitherFacing) {
  // Its winding may come out either way once the corners are rounded.
  EXPECT_TRUE(covers(tri(10, 10.5f, 30, 10.5f, 20, 10.5001f), true));
  EXPECT_TRUE(covers(tri(10, 10.5f, 20, 10.5001f, 30, 10.5f), true));
}

TEST(ScreenCull, BehindTheEyeIsNotJudged) {
  // Perspective: w = -z, so a corner at z >= 0 is behind the eye.
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int viewport[4] = {0, 0, 100, 100};
  const screen_view_t v = make_screen_view(identity, projection, viewport);
  const float a[3] = {0.001f, 0, 1}, b[3] = {0.002f, 0, -1}, c[3] = {0.001f, 0.001f, -1};
  EXPECT_TRUE(may_cover_pixels(v, a, b, c, true));
  // A speck in front of the eye, between the centres (about 52.75).
  const float d[3] = {0.1101f, 0.1101f, -2}, e[3] = {0.1102f, 0.1101f, -2}, f[3] = {0.1101f, 0.1102f, -2};
  EXPECT_FALSE(may_cover_pixels(v, d, e, f, false));
}

}  // namespace
