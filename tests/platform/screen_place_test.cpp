// Keeping a window on the screens there are.
#include "platform/screen_place.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::screen_rect_t;

// Windows that fit keep their size and move only as far as needed. With the second screen gone, a
// window at x 2000 and 800 wide goes to 1920 - 800 = 1120 and keeps its top at 100. One spanning
// 1800 to 2600 has 120 pixels of width on the primary and 680 on the second, so it moves to 1920.
TEST(KeepOnScreens, WindowAgainstTheScreens) {
  // A full-HD primary screen without its task bar, and one to its right.
  const screen_rect_t primary{0, 0, 1920, 1040};
  // Its right edge is at 1920 + 1280 = 3200, so a 400 wide window lying beyond it comes back to
  // 2800.
  const screen_rect_t second{1920, 0, 1280, 1024};
  const struct {
    const char* name;
    screen_rect_t window;
    std::vector<screen_rect_t> screens;
    screen_rect_t expected;
  } cases[] = {
      {"on the primary screen", {100, 50, 800, 600}, {primary}, {100, 50, 800, 600}},
      {"on the second screen", {2000, 100, 800, 600}, {primary, second}, {2000, 100, 800, 600}},
      {"second screen removed", {2000, 100, 800, 600}, {primary}, {1120, 100, 800, 600}},
      {"far beyond the right and bottom", {9000, 7000, 800, 600}, {primary}, {1120, 440, 800, 600}},
      {"far above and left", {-5000, -3000, 800, 600}, {primary}, {0, 0, 800, 600}},
      {"below the screen", {300, 1500, 800, 600}, {primary}, {300, 440, 800, 600}},
      {"half off the right edge", {1500, 100, 800, 600}, {primary}, {1120, 100, 800, 600}},
      {"across two screens goes to the one holding most",
       {1800, 100, 800, 600}, {primary, second}, {1920, 100, 800, 600}},
      {"larger than the screen", {-10, -10, 2500, 1400}, {primary}, {0, 0, 1920, 1040}},
      {"nearest of two screens", {3500, 200, 400, 300}, {primary, second}, {2800, 200, 400, 300}},
      {"screen not at the origin", {0, 0, 640, 480}, {{-1280, 24, 1280, 1000}}, {-640, 24, 640, 480}},
      {"no screens reported", {9000, 7000, 800, 600}, {}, {9000, 7000, 800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::keep_on_screens(c.window, c.screens), c.expected);
  }
}

// A saved size too small to use grows to the least one and stays on a screen.
TEST(KeepOnScreens, AWindowGrowsToItsLeastSize) {
  // Growing comes before placing: a window at top 1030 and 1 high becomes 480 high and then moves
  // up to 1040 - 480 = 560. The extreme positions would overflow an int if the size were simply
  // added or subtracted.
  const screen_rect_t primary{0, 0, 1920, 1040};
  // Smaller than the least size of 640 by 480, so here the screen's own size wins.
  const screen_rect_t small{0, 0, 600, 400};
  const struct {
    const char* name;
    screen_rect_t window;
    screen_rect_t screen;
    screen_rect_t expected;
  } cases[] = {
      {"a pixel high at the largest top", {100, 2147483647, 800, 21}, primary, {100, 560, 800, 480}},
      {"a pixel high on the screen", {100, 100, 800, 21}, primary, {100, 100, 800, 480}},
      {"a pixel high near the bottom", {100, 1030, 800, 1}, primary, {100, 560, 800, 480}},
      {"a pixel wide at the right edge", {1919, 0, 1, 600}, primary, {1280, 0, 640, 600}},
      {"nothing at all, far left and up", {-2147483647 - 1, -2147483647 - 1, 0, 0}, primary, {0, 0, 640, 480}},
      {"large enough already", {100, 100, 800, 600}, primary, {100, 100, 800, 600}},
      {"a screen smaller than the least size", {0, 0, 1, 1}, small, {0, 0, 600, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::keep_on_screens(c.window, {c.screen}, 640, 480), c.expected);
  }
}

}  // namespace
