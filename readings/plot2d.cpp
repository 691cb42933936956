/*
 * Maps world points to pixels through one scale and offset per axis, and mixes one picture into
 * another. Setting the frame does not refresh the map, so compute_transform must run after it and
 * before to_screen or to_world. compute_screen_points then fills the screen list from the world
 * list.
 */
#include "readings/plot2d.h"

#include <cmath>
#include <limits>

namespace {

// NaN and out-of-range values are dealt with before the cast, which is undefined for them.
std::int32_t trunc32(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

void plot2d_t::compute_transform() {
  scale_x = screen_size.x() / (world_max_.x() - world_min_.x());
  offset_x = screen_origin.x() - world_min_.x() * scale_x;
  // The minus turns y over: a height of 100, origin 0 and world 0 to 5 give scale -20 and offset
  // 100, so 5 lands on 0 and 0 on 100.
  scale_y = -screen_size.y() / (world_max_.y() - world_min_.y());
  offset_y = screen_origin.y() - world_max_.y() * scale_y;
}

spoint2d_t plot2d_t::to_screen(const rpoint2d_t& world) const {
  return spoint2d_t(trunc32(world.x() * scale_x + offset_x), trunc32(world.y() * scale_y + offset_y));
}

const rpoint2d_t& plot2d_t::to_world(const spoint2d_t& screen) {
  // The returned reference is to last_point, which the next to_world, load_point or set_point
  // overwrites.
  last_point = rpoint2d_t((screen.x() - offset_x) / scale_x, (screen.y() - offset_y) / scale_y);
  return last_point;
}

std::size_t plot2d_t::resize(std::size_t n) {
  // Equal lengths let compute_screen_points index both lists by one count.
  world_points.resize(n);
  screen_pts.resize(n);
  return n;
}

void plot2d_t::set_point(std::size_t i, const rpoint2d_t& p) {
  world_points[i] = ipt_t{p.x(), p.y()};
  load_point(i);
}

const rpoint2d_t& plot2d_t::load_point(std::size_t i) {
  last_point = rpoint2d_t(world_points[i].x, world_points[i].y);
  return last_point;
}

void plot2d_t::compute_screen_points() {
  for (std::size_t i = 0; i < world_points.size(); ++i) screen_pts[i] = to_screen(world_points[i]);
}

std::array<std::int32_t, 8> plot2d_t::axis_segments(const rpoint2d_t& low, const rpoint2d_t& cross,
                                                    const rpoint2d_t& high) const {
  const spoint2d_t a = to_screen(rpoint2d_t(cross.x(), low.y()));
  const spoint2d_t b = to_screen(rpoint2d_t(cross.x(), high.y()));
  const spoint2d_t c = to_screen(rpoint2d_t(low.x(), cross.y()));
  const spoint2d_t d = to_screen(rpoint2d_t(high.x(), cross.y()));
  return {a.x(), a.y(), b.x(), b.y(), c.x(), c.y(), d.x(), d.y()};
}

std::array<std::int32_t, 6> plot2d_t::screen_marker(const rpoint2d_t& world, const spoint2d_t& offset1,
                                                    const spoint2d_t& offset2) const {
  const spoint2d_t s = to_screen(world);
  return {s.x(), s.y(), s.x() + offset1.x(), s.y() + offset1.y(), s.x() + offset2.x(), s.y() + offset2.y()};
}

void blend_bitmap(const bitmap24_t& source, const bitmap24_t& destination, std::uint32_t key, float factor,
                  std::int32_t x, std::int32_t y) {
  if (x > destination.width || y > destination.height) return;
  // A source 10 wide in a destination 100 wide starts at its column 3 for x = -3, and stops before
  // its column 5 for x = 95.
  const std::int32_t src_x0 = x < 0 ? -x : 0;
  const std::int32_t src_y0 = y < 0 ? -y : 0;
  const std::int32_t dst_x0 = x > 0 ? x : 0;
  const std::int32_t dst_y0 = y > 0 ? y : 0;
  const std::int32_t src_x1 = source.width + x > destination.width ? destination.width - x : source.width;
  const std::int32_t src_y1 = source.height + y > destination.height ? destination.height - y : source.height;
  const long double f = factor;
  const long double keep = 1.0L - f;
  for (std::int32_t sy = src_y0, dy = dst_y0; sy < src_y1; ++sy, ++dy) {
    const std::uint8_t* s = source.scan_line(sy) + 3 * src_x0;
    std::uint8_t* d = destination.scan_line(dy) + 3 * dst_x0;
    for (std::int32_t sx = src_x0; sx < src_x1; ++sx, s += 3, d += 3) {
      // The colour fills only the low 24 bits, so a key above 0xFFFFFF matches no pixel.
      const std::uint32_t colour = s[0] | (s[1] << 8) | (static_cast<std::uint32_t>(s[2]) << 16);
      if (colour == key) continue;
      for (int k = 0; k < 3; ++k) {
        // With factor 0.25, a 100 under a 200 becomes 75 + 50 = 125.
        const long double v = d[k] * keep + s[k] * f;
        d[k] = v >= 255 ? 255 : static_cast<std::uint8_t>(v);
      }
    }
  }
}
