// World-to-screen mapping of a 2D graph, and the blending of one 24-bit
// picture into another. Window-free: pictures are passed as raw pixel views.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/points.h"

// A plot's frame (screen rectangle and the world range shown in it), the
// linear map between them, and a curve kept as world points and the screen
// points computed from them. World y grows upwards, screen y downwards.
struct plot2d_t {
  struct ipt_t {
    long double x = 0;
    long double y = 0;
  };

  void set_screen_size(const rpoint2d_t& p) { screen_size = p; }
  void set_screen_origin(const rpoint2d_t& p) { screen_origin = p; }
  void set_world_min(const rpoint2d_t& p) { world_min_ = p; }
  void set_world_max(const rpoint2d_t& p) { world_max_ = p; }
  rpoint2d_t& world_min() { return world_min_; }
  rpoint2d_t& world_max() { return world_max_; }

  // world_min.x lands on the left edge, world_max.x on the right edge,
  // world_max.y on the top edge and world_min.y on the bottom edge. Both
  // ranges must be non-empty: an empty one gives meaningless coefficients.
  void compute_transform();

  // Truncation toward zero, no rounding; coordinates beyond the 32-bit range
  // are held at its ends and a meaningless one (from an empty range) gives 0.
  spoint2d_t to_screen(const rpoint2d_t& world) const;
  spoint2d_t to_screen(const ipt_t& world) const { return to_screen(rpoint2d_t(world.x, world.y)); }
  // Unrounded; the result is also kept in last_point.
  const rpoint2d_t& to_world(const spoint2d_t& screen);
  const rpoint2d_t& to_world(std::int32_t x, std::int32_t y) { return to_world(spoint2d_t(x, y)); }

  // Both point lists take n points; new ones are (0, 0). Returns n.
  std::size_t resize(std::size_t n);
  std::size_t point_count() const { return screen_pts.size(); }
  // Indexes below point_count() only.
  long double set_x(std::size_t i, long double x) { return world_points[i].x = x; }
  long double set_y(std::size_t i, long double y) { return world_points[i].y = y; }
  void set_point(std::size_t i, const rpoint2d_t& p);
  const rpoint2d_t& load_point(std::size_t i);
  void compute_screen_points();
  const spoint2d_t& screen_point(std::size_t i) const { return screen_pts[i]; }
  std::vector<spoint2d_t> screen_points() const { return screen_pts; }

  // The vertical axis through cross.x from low.y to high.y, then the
  // horizontal axis through cross.y from low.x to high.x: x0 y0 x1 y1 x2 y2 x3 y3.
  std::array<std::int32_t, 8> axis_segments(const rpoint2d_t& low, const rpoint2d_t& cross,
                                            const rpoint2d_t& high) const;
  // s = to_screen(world), s + offset1, s + offset2 as x y pairs.
  std::array<std::int32_t, 6> screen_marker(const rpoint2d_t& world, const spoint2d_t& offset1,
                                            const spoint2d_t& offset2) const;

  rpoint2d_t last_point;
  rpoint2d_t screen_size;
  rpoint2d_t screen_origin;
  long double scale_x = 0;
  long double offset_x = 0;
  long double scale_y = 0;
  long double offset_y = 0;
  std::vector<ipt_t> world_points;
  std::vector<spoint2d_t> screen_pts;

 private:
  rpoint2d_t world_min_;
  rpoint2d_t world_max_;
};

// A 24-bit picture in memory: three bytes per pixel, rows `stride` bytes
// apart. A QImage of Format_BGR888 keeps the byte order of the class
// library's 24-bit bitmaps: {img.bits(), img.width(), img.height(), img.bytesPerLine()}.
struct bitmap24_t {
  std::uint8_t* bits = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;
  std::uint8_t* scan_line(std::int32_t y) const { return bits + stride * y; }
};

// Mixes `source` into `destination` with the source's top-left corner at
// (x, y), clipped to the destination. A source pixel whose three bytes, read
// as a little-endian number, equal `key` leaves the destination pixel alone;
// every other pixel's bytes become trunc(dst * (1 - factor) + src * factor),
// at most 255.
void blend_bitmap(const bitmap24_t& source, const bitmap24_t& destination, std::uint32_t key, float factor,
                  std::int32_t x, std::int32_t y);
