// A graph's scattered changes are covered by rectangles weighed against the
// pixels they send besides: every changed pixel is covered, moved grid lines
// and samples each keep a rectangle of their own, and the count is held.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/widgets/pixel_picture.h"
#include "widgets/changed_cover.h"

namespace {

using pixel_test::changed_pixels;
using pixel_test::covered_pixels;
using pixel_test::uncovered;

// A graph's picture: white ground, with a grid's dotted lines (one pixel in
// three).
struct picture_t : pixel_test::picture_t {
  picture_t(int w, int h) : pixel_test::picture_t(w, h, 0xFFFFFFFFu) {}
  void dotted_upright(int x, int y0, int y1, std::uint32_t c) {
    for (int y = y0; y <= y1; y += 3) at(x, y) = c;
  }
  void dotted_level(int y, int x0, int x1, std::uint32_t c) {
    for (int x = x0; x <= x1; x += 3) at(x, y) = c;
  }
};

constexpr std::uint32_t grid = 0xFFC0C0C0u, ink = 0xFF000000u, red = 0xFFFF0000u;

}  // namespace

TEST(ChangedCover, CoversScatteredChangesTightlyWithFewRectangles) {
  struct case_t {
    const char* what;
    std::function<void(picture_t&)> was, is;
    long long rect_cost;
    std::size_t most;
    double most_ratio;  // covered / changed at most
  };
  const auto upright_lines = [](int shift) {
    return [shift](picture_t& p) {
      for (int x = 20; x < 400; x += 48) p.dotted_upright(x + shift, 2, 80, grid);
    };
  };
  const auto samples = [](int dx, int dy) {
    return [dx, dy](picture_t& p) {
      for (int k = 0; k < 12; ++k) {
        p.fill(30 + 28 * k + dx, 70 - 5 * k + dy, 7, 6, ink);
        p.fill(31 + 28 * k + dx, 71 - 5 * k + dy, 5, 4, red);
      }
    };
  };
  const auto nothing = [](picture_t&) {};
  const std::vector<case_t> cases = {
      // Each line where it was and is, with the rows between its dots: one
      // rectangle a line, not one a dot nor one across the lines.
      {"upright dotted lines moved sideways", upright_lines(0), upright_lines(3), 64, 64, 6.0},
      {"level dotted lines moved down", [](picture_t& p) { for (int y = 10; y < 90; y += 20) p.dotted_level(y, 5, 390, grid); },
       [](picture_t& p) { for (int y = 10; y < 90; y += 20) p.dotted_level(y + 2, 5, 390, grid); }, 64, 64, 3.0},
      {"samples moved along a slope", samples(0, 0), samples(3, 1), 64, 64, 2.0},
      {"lines and samples moved together",
       [&](picture_t& p) {
         upright_lines(0)(p);
         samples(0, 0)(p);
       },
       [&](picture_t& p) {
         upright_lines(2)(p);
         samples(2, 0)(p);
       },
       64, 64, 3.5},
      {"few rectangles asked for: joined, every change still covered", samples(0, 0), samples(3, 1), 64, 3, 1e9},
      {"a block changed whole", nothing, [](picture_t& p) { p.fill(100, 20, 60, 30, red); }, 64, 64, 1.0},
      {"only the unused top byte changed", nothing, [](picture_t& p) { p.at(7, 7) = 0x00FFFFFFu; }, 64, 64, 0},
      {"nothing changed", samples(1, 1), samples(1, 1), 64, 64, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    picture_t was(408, 95), is(408, 95);
    c.was(was);
    c.is(is);
    const auto rects = widgets::changed_cover(was.rows(), is.rows(), c.rect_cost, c.most);
    EXPECT_LE(rects.size(), c.most);
    EXPECT_EQ(uncovered(was, is, rects), "");
    for (const auto& r : rects) {
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right(), was.width);
      EXPECT_LE(r.bottom(), was.height);
    }
    const long long changed = changed_pixels(was, is);
    if (changed == 0) {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    EXPECT_LE(static_cast<double>(covered_pixels(rects, was.width, was.height)), c.most_ratio * changed + 16);
  }
}

// A rectangle more is worth its cost in pixels: changes a few pixels apart
// share one, changes far apart keep their own.
TEST(ChangedCover, JoinsChangesOnlyWhereARectangleCostsMore) {
  struct case_t {
    int gap;              // unchanged rows between two 10 x 4 changes
    long long rect_cost;  // pixels
    std::size_t rects;
  };
  for (const case_t& c : {case_t{1, 64, 1}, case_t{6, 64, 1}, case_t{8, 64, 2}, case_t{8, 100, 1},
                          case_t{30, 64, 2}, case_t{30, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " cost " << c.rect_cost);
    const picture_t was(60, 60);
    picture_t is = was;
    is.fill(10, 5, 10, 4, red);
    is.fill(10, 9 + c.gap, 10, 4, red);
    const auto rects = widgets::changed_cover(was.rows(), is.rows(), c.rect_cost, 64);
    EXPECT_EQ(rects.size(), c.rects);
    EXPECT_EQ(uncovered(was, is, rects), "");
  }
}

// Pictures of another size have nothing in common: all of the new one.
TEST(ChangedCover, PicturesOfAnotherSizeAreChangedWhole) {
  const picture_t a(10, 5), b(12, 5);
  const auto rects = widgets::changed_cover(a.rows(), b.rows(), 64, 8);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (widgets::pixel_rect_t{0, 0, 12, 5}));
}
