/*
 * Checks the plot's mapping between world and screen coordinates, its point storage, and the
 * blending of 24-bit pictures. The mapping tests mostly share one frame whose numbers can be
 * worked out by hand, and they pin down how fractions are cut and what degenerate frames give. The
 * blending tests build small pictures in memory, blend one into another and read single bytes
 * back.
 */
#include "readings/plot2d.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Screen x is 10 + 8 * wx, from 200 pixels over 25 units, and screen y is 20 + (100 - wy) / 2, as
// world y grows upwards. World (12.5, 0) therefore lands on (110, 70). The transform is computed
// last, once origin, size and both world corners are set.
plot2d_t example_frame() {
  plot2d_t p;
  p.set_screen_origin(rpoint2d_t(10, 20));
  p.set_screen_size(rpoint2d_t(200, 100));
  p.set_world_min(rpoint2d_t(0, -100));
  p.set_world_max(rpoint2d_t(25, 100));
  p.compute_transform();
  return p;
}

struct map_case {
  long double wx, wy;
  std::int32_t sx, sy;
};

class PlotMapping : public ::testing::TestWithParam<map_case> {};

TEST_P(PlotMapping, WorldToScreenTruncates) {
  const plot2d_t p = example_frame();
  const map_case& c = GetParam();
  const spoint2d_t s = p.to_screen(rpoint2d_t(c.wx, c.wy));
  EXPECT_EQ(s.x(), c.sx);
  EXPECT_EQ(s.y(), c.sy);
}

// Fractions are cut towards zero, not down: -0.5 gives 0, where rounding down would give -1.
INSTANTIATE_TEST_SUITE_P(Frame, PlotMapping,
                         ::testing::Values(map_case{0, 100, 10, 20}, map_case{25, -100, 210, 120},
                                           map_case{12.5L, 0, 110, 70},
                                           map_case{12.4875L, 100, 109, 20},   // 109.9 -> 109
                                           map_case{-1.3125L, 100, 0, 20},     // -0.5 -> 0
                                           map_case{-2.5L, 101, -10, 19}));   // -10 exact, 19.5 -> 19

TEST(PlotMapping, BackToWorldStaysOnTheTruncationSide) {
  plot2d_t p = example_frame();
  for (long double x = 0; x <= 25; x += 0.37L)
    for (long double y = -100; y <= 100; y += 3.1L) {
      // The result is copied because to_world returns a reference to last_point, which the next
      // call overwrites. The screen values here are positive, so cutting them moves the point left
      // and up by less than one pixel: below 0.125 in world x and below 2 in world y.
      const rpoint2d_t w = p.to_world(p.to_screen(rpoint2d_t(x, y)));
      EXPECT_LE(w.x(), x + 1e-15L);
      EXPECT_GT(w.x(), x - 1 / p.scale_x);
      EXPECT_GE(w.y(), y - 1e-15L);  // screen y grows downwards
      EXPECT_LT(w.y(), y + 1 / -p.scale_y);
    }
  EXPECT_EQ(&p.to_world(5, 5), &p.last_point);
}

TEST(PlotPoints, ResizeKeepsTheFrontAndAddsZeros) {
  plot2d_t p = example_frame();
  EXPECT_EQ(p.resize(25), 25u);
  for (std::size_t i = 0; i < 25; ++i) p.set_point(i, rpoint2d_t(i, 2.0L * i));
  EXPECT_EQ(p.load_point(7).y(), 14);
  // Shrinking to 8 drops points 8 to 24 for good; growing again must bring zeros there, not the
  // old values.
  p.resize(8);
  EXPECT_EQ(p.point_count(), 8u);
  EXPECT_EQ(p.world_points[7].x, 7);
  p.resize(25);
  EXPECT_EQ(p.point_count(), 25u);
  for (std::size_t i = 8; i < 25; ++i) {
    EXPECT_EQ(p.world_points[i].x, 0);
    EXPECT_EQ(p.world_points[i].y, 0);
  }
  p.compute_screen_points();
  // Point 0 is world (0, 0), which is the left edge and half way down the frame.
  EXPECT_EQ(p.screen_point(0).x(), 10);
  EXPECT_EQ(p.screen_point(0).y(), 70);
  EXPECT_EQ(p.screen_points().size(), 25u);
}

TEST(PlotPoints, AxisSegmentsAndMarker) {
  const plot2d_t p = example_frame();
  const auto a = p.axis_segments(rpoint2d_t(0, -100), rpoint2d_t(0, 0), rpoint2d_t(25, 100));
  // Four numbers per segment: the vertical axis from (10, 120) to (10, 20), then the horizontal
  // one from (10, 70) to (210, 70).
  EXPECT_EQ(a, (std::array<std::int32_t, 8>{10, 120, 10, 20, 10, 70, 210, 70}));
  const auto m = p.screen_marker(rpoint2d_t(12.5L, 0), spoint2d_t(-3, 0), spoint2d_t(-20, -5));
  // Both offsets count from the mapped point (110, 70), not from each other: 110 - 3 = 107 and 110
  // - 20 = 90.
  EXPECT_EQ(m, (std::array<std::int32_t, 6>{110, 70, 107, 70, 90, 65}));
}

TEST(PlotMapping, DegenerateFramesGiveNoWildCoordinates) {
  plot2d_t p;
  p.set_screen_size(rpoint2d_t(100, 100));
  p.set_world_min(rpoint2d_t(1, 1));
  // Equal corners make the world span zero, so the scale is infinite and the mapping yields no
  // number; that must come out as 0.
  p.set_world_max(rpoint2d_t(1, 1));
  p.compute_transform();
  const spoint2d_t s = p.to_screen(rpoint2d_t(1, 1));  // infinity minus infinity
  EXPECT_EQ(s.x(), 0);
  EXPECT_EQ(s.y(), 0);
  // A span of about 1e-15 gives a finite scale near 1e17, so a point 1e6 away lies far outside 32
  // bits and must stop at the largest value. The y scale is negative, so -1e6 also ends at the
  // positive limit.
  p.set_world_max(rpoint2d_t(1 + 1e-15L, 1 + 1e-15L));
  p.compute_transform();
  const spoint2d_t t = p.to_screen(rpoint2d_t(1e6L, -1e6L));
  EXPECT_EQ(t.x(), 2147483647);
  EXPECT_EQ(t.y(), 2147483647);
}

// A picture of three bytes per pixel with no padding between rows. The view points into px, so
// blending into it changes this object, and it must not outlive the picture.
struct picture_t {
  std::int32_t w, h;
  std::vector<std::uint8_t> px;
  picture_t(std::int32_t width, std::int32_t height, std::uint8_t fill)
      : w(width), h(height), px(static_cast<std::size_t>(3 * width * height), fill) {}
  bitmap24_t view() { return bitmap24_t{px.data(), w, h, 3 * w}; }
  // k picks one of the pixel's three bytes; in a picture 4 wide, pixel (1, 1) starts at byte 3 *
  // (4 + 1) = 15.
  std::uint8_t at(std::int32_t x, std::int32_t y, int k = 0) const {
    return px[static_cast<std::size_t>(3 * (y * w + x) + k)];
  }
  void set(std::int32_t x, std::int32_t y, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    std::uint8_t* p = &px[static_cast<std::size_t>(3 * (y * w + x))];
    p[0] = b0;
    p[1] = b1;
    p[2] = b2;
  }
};

TEST(BlendBitmap, MixesByTheWeight) {
  picture_t dst(4, 4, 100), src(2, 2, 201);
  blend_bitmap(src.view(), dst.view(), 0xFFFFFF, 0.5f, 1, 1);
  // Half of 100 plus half of 201 is 150.5, cut to 150. The 2 by 2 source covers columns and rows 1
  // to 2, so the corners keep 100.
  EXPECT_EQ(dst.at(1, 1), 150);
  EXPECT_EQ(dst.at(2, 2, 2), 150);
  EXPECT_EQ(dst.at(0, 0), 100);
  EXPECT_EQ(dst.at(3, 3), 100);
}

TEST(BlendBitmap, KeyColourLeavesTheDestination) {
  picture_t dst(3, 1, 10), src(3, 1, 0xFF);
  // The other two source pixels are all 0xFF and match the key; at full weight only this one
  // replaces the destination.
  src.set(1, 0, 0x33, 0x22, 0x11);  // not the key
  blend_bitmap(src.view(), dst.view(), 0xFFFFFF, 1.0f, 0, 0);
  EXPECT_EQ(dst.at(0, 0), 10);
  EXPECT_EQ(dst.at(1, 0, 0), 0x33);
  EXPECT_EQ(dst.at(2, 0), 10);
  // The key is the pixel's bytes read little-endian.
  picture_t dst2(1, 1, 10), src2(1, 1, 0);
  src2.set(0, 0, 0x33, 0x22, 0x11);
  blend_bitmap(src2.view(), dst2.view(), 0x112233, 1.0f, 0, 0);
  EXPECT_EQ(dst2.at(0, 0), 10);
}

TEST(BlendBitmap, ClipsAtEveryEdge) {
  picture_t dst(10, 4, 0), src(8, 2, 0);
  // Row 0 carries column number plus one, so a value read back tells which source column landed
  // there.
  for (std::int32_t x = 0; x < 8; ++x) src.set(x, 0, static_cast<std::uint8_t>(x + 1), 0, 0);
  blend_bitmap(src.view(), dst.view(), 0xFFFFFF, 1.0f, -5, 0);
  EXPECT_EQ(dst.at(0, 0), 6);  // source column 5 lands on column 0
  EXPECT_EQ(dst.at(2, 0), 8);
  // Source column 7, the last, lands on column 2, so column 3 stays untouched.
  EXPECT_EQ(dst.at(3, 0), 0);

  picture_t dst2(10, 4, 0);
  blend_bitmap(src.view(), dst2.view(), 0xFFFFFF, 1.0f, 10, 0);  // x equal to the width: nothing
  blend_bitmap(src.view(), dst2.view(), 0xFFFFFF, 1.0f, 0, 5);   // below the picture: nothing
  for (const std::uint8_t b : dst2.px) EXPECT_EQ(b, 0);

  picture_t dst3(10, 4, 0);
  // Only source row 0 and its columns 0 to 2 still fit, which puts the values 1 to 3 in the last
  // three columns.
  blend_bitmap(src.view(), dst3.view(), 0xFFFFFF, 1.0f, 7, 3);  // right and bottom clipped
  EXPECT_EQ(dst3.at(7, 3), 1);
  EXPECT_EQ(dst3.at(9, 3), 3);
}

}  // namespace
