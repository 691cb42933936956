// The pixels of a thin line as the Windows drawing interface sets them:
// Bresenham from one end towards the other, the far end left out. The
// canvas's dotted lines and the oscilloscope's traces walk the same pixels.
#pragma once

#include <cstdlib>

namespace widgets {

// Calls visit(x, y) for each pixel from (x, y) towards (bx, by), (bx, by) left out.
template <typename Visit>
[[gnu::always_inline]] inline void walk_line(int x, int y, int bx, int by, Visit&& visit) {
  const int dx = std::abs(bx - x), sx = x < bx ? 1 : -1;
  const int dy = -std::abs(by - y), sy = y < by ? 1 : -1;
  int err = dx + dy;
  while (x != bx || y != by) {
    visit(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace widgets
