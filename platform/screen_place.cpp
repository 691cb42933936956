/*
 * Fits a saved window rectangle onto one of the current screens. The window is grown to its
 * minimum size and returned if one screen contains it; otherwise a screen is picked by overlap,
 * then by distance, and the window is cut and shifted into it. Edges are computed in 64 bits, as
 * left plus width can pass the 32-bit range.
 */
#include "platform/screen_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

std::int64_t right(const screen_rect_t& r) { return std::int64_t{r.left} + r.width; }
std::int64_t bottom(const screen_rect_t& r) { return std::int64_t{r.top} + r.height; }

std::int64_t overlap(const screen_rect_t& a, const screen_rect_t& b) {
  const std::int64_t w = std::min(right(a), right(b)) - std::max<std::int64_t>(a.left, b.left);
  const std::int64_t h = std::min(bottom(a), bottom(b)) - std::max<std::int64_t>(a.top, b.top);
  // Rectangles that only touch share no area and give 0.
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from the window's centre (doubled, to stay in integers)
// to the nearest point of the screen; in long double, as a window saved far
// off every screen squares past 64 bits.
long double distance_to(const screen_rect_t& window, const screen_rect_t& s) {
  // Left 100 and width 301 give 501, twice the centre 250.5.
  const std::int64_t cx = 2 * std::int64_t{window.left} + window.width;
  const std::int64_t cy = 2 * std::int64_t{window.top} + window.height;
  // Zero while the centre is within the screen's span. For a screen from 0 to 1920, a doubled
  // centre of 4200 gives 4200 - 3840 = 360.
  const std::int64_t dx = std::max<std::int64_t>({2 * std::int64_t{s.left} - cx, 0, cx - 2 * right(s)});
  const std::int64_t dy = std::max<std::int64_t>({2 * std::int64_t{s.top} - cy, 0, cy - 2 * bottom(s)});
  return static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
}

bool contains(const screen_rect_t& s, const screen_rect_t& w) {
  return w.left >= s.left && w.top >= s.top && right(w) <= right(s) && bottom(w) <= bottom(s);
}

}  // namespace

screen_rect_t keep_on_screens(const screen_rect_t& saved, const std::vector<screen_rect_t>& screens,
                              std::int32_t min_width, std::int32_t min_height) {
  if (screens.empty()) return saved;
  screen_rect_t window = saved;
  window.width = std::max(window.width, min_width);
  window.height = std::max(window.height, min_height);
  for (const screen_rect_t& s : screens)
    if (contains(s, window)) return window;

  const screen_rect_t* best = &screens.front();
  // Starts below any real overlap, so the first screen is always taken; on a tie the earlier
  // screen stays.
  std::int64_t best_overlap = -1;
  for (const screen_rect_t& s : screens) {
    const std::int64_t o = overlap(window, s);
    if (o > best_overlap) {
      best_overlap = o;
      best = &s;
    }
  }
  // No screen shares any area with the window, so distance decides instead.
  if (best_overlap == 0) {
    long double nearest = std::numeric_limits<long double>::infinity();
    for (const screen_rect_t& s : screens) {
      const long double d = distance_to(window, s);
      if (d < nearest) {
        nearest = d;
        best = &s;
      }
    }
  }
  const screen_rect_t& s = *best;
  screen_rect_t placed = window;
  // The size is cut before the position is set, because the furthest allowed left and top depend
  // on it.
  placed.width = std::clamp(window.width, 0, std::max(s.width, 0));
  placed.height = std::clamp(window.height, 0, std::max(s.height, 0));
  // On a screen from 0 to 1920, a window 400 wide at 1800 moves to 1520; one at -50 moves to 0.
  placed.left = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(window.left, s.left, right(s) - placed.width));
  placed.top = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(window.top, s.top, bottom(s) - placed.height));
  return placed;
}

}  // namespace platform
