// The rectangles a new value repaints are worked out from two pictures of
// the control, without a window: every changed pixel is covered, by few
// rectangles that hold few unchanged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/widgets/pixel_picture.h"
#include "widgets/changed_area.h"

namespace {

using pixel_test::changed_pixels;
using pixel_test::covered_pixels;
using pixel_test::picture_t;
using pixel_test::uncovered;

// A glyph-like pattern: a ring of `c` in a box, as a digit's strokes lie.
void ring(picture_t& p, int x, int y, int w, int h, std::uint32_t c) {
  p.fill(x, y, w, 2, c);
  p.fill(x, y + h - 2, w, 2, c);
  p.fill(x, y, 2, h, c);
  p.fill(x + w - 2, y, 2, h, c);
}

}  // namespace

TEST(ChangedArea, CoversEveryChangeWithFewRectanglesAndLittleBesides) {
  struct case_t {
    const char* what;
    std::function<void(picture_t&)> change;
    std::size_t most;
    double most_ratio;  // covered / changed at most
  };
  const std::uint32_t bar = 0xFF30A040u, text = 0xFFFFFFFFu;
  const std::vector<case_t> cases = {
      {"a bar's end moved right by a few columns", [&](picture_t& p) { p.fill(40, 4, 6, 14, bar); }, 6, 1.0},
      {"a bar's end moved, its edge column blended",
       [&](picture_t& p) {
         p.fill(40, 4, 6, 14, bar);
         p.fill(46, 4, 1, 14, 0xFF2A6A30u);
       },
       6, 1.0},
      {"one digit of a value text changed", [&](picture_t& p) { ring(p, 60, 5, 8, 12, text); }, 6, 1.6},
      {"two digits apart and the bar's end", [&](picture_t& p) {
         ring(p, 20, 5, 8, 12, text);
         ring(p, 70, 5, 8, 12, text);
         p.fill(100, 4, 3, 14, bar);
       },
       6, 1.6},
      {"scattered single pixels joined down to two rectangles", [&](picture_t& p) {
         for (int i = 0; i < 10; ++i) p.at(5 + 11 * i, 2 + (i * 7) % 18) = text;
       },
       2, 1e9},
      {"dotted lines across the picture moved down a row", [&](picture_t& p) {
         for (int line = 0; line < 4; ++line)
           for (int x = 0; x < 120; x += 5) {
             p.at(x, 2 + 5 * line) = text;
             p.at(x, 3 + 5 * line) = text;
           }
       },
       16, 6},
      {"the whole bar's colour changed", [&](picture_t& p) { p.fill(2, 4, 110, 14, 0xFFC03020u); }, 6, 1.0},
      {"only the unused top byte changed", [&](picture_t& p) { p.at(3, 3) = 0x00202020u; }, 6, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const picture_t was(120, 22);
    picture_t is = was;
    c.change(is);
    const auto rects = widgets::changed_rects(was.rows(), is.rows(), c.most);
    EXPECT_LE(rects.size(), c.most);
    EXPECT_EQ(uncovered(was, is, rects), "");
    const long long changed = changed_pixels(was, is);
    if (changed == 0) {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    EXPECT_LE(static_cast<double>(covered_pixels(rects, was.width, was.height)), c.most_ratio * changed + 16);
    for (const auto& r : rects) {
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right(), was.width);
      EXPECT_LE(r.bottom(), was.height);
    }
  }
}

// Rows with room past their pixels (a picture's stride) are read as rows:
// the padding is never taken for pixels.
TEST(ChangedArea, ReadsRowsByTheirStride) {
  const int w = 10, h = 4, stride_pixels = 16;
  std::vector<std::uint32_t> a(static_cast<std::size_t>(stride_pixels) * h, 0xFF000000u);
  std::vector<std::uint32_t> b = a;
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride_pixels; ++x) b[static_cast<std::size_t>(y) * stride_pixels + x] = 0xFFFFFFFFu;
  b[static_cast<std::size_t>(2) * stride_pixels + 7] = 0xFF00FF00u;
  const auto rows = [&](const std::vector<std::uint32_t>& p) {
    return widgets::pixel_rows_t{reinterpret_cast<const std::uint8_t*>(p.data()), w, h, stride_pixels * 4};
  };
  const auto rects = widgets::changed_rects(rows(a), rows(b));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (widgets::pixel_rect_t{7, 2, 1, 1}));
}

// The rows are read several pixels at a time: a change at any column of
// rows of any width, before, across and after such a stretch and in its
// tail, is found as itself, and a change in the unused top byte alone is
// none. Rows laid out without padding, so that a read past a row's end
// would meet the next row's pixels.
TEST(ChangedArea, FindsAChangeAtEveryColumnOfRowsOfAnyWidth) {
  struct case_t {
    std::uint32_t was, is;
    bool changed;
  };
  const std::vector<case_t> cases = {
      {0xFF202020u, 0xFF202021u, true},   // the blue channel's lowest bit
      {0xFF202020u, 0xFFA02020u, true},   // the red channel's highest
      {0xFF202020u, 0x00202020u, false},  // the top byte alone
      {0x00000000u, 0xFF000000u, false},
  };
  for (const case_t& c : cases) {
    for (int w = 1; w <= 21; ++w) {
      for (int x = 0; x < w; ++x) {
        for (int y : {0, 1, 2}) {
          SCOPED_TRACE("width " + std::to_string(w) + ", pixel " + std::to_string(x) + "," + std::to_string(y));
          const picture_t was(w, 3, c.was);
          picture_t is(w, 3, c.was);
          is.at(x, y) = c.is;
          const auto rects = widgets::changed_rects(was.rows(), is.rows(), 4);
          if (c.changed) {
            ASSERT_EQ(rects.size(), 1u);
            EXPECT_EQ(rects[0], (widgets::pixel_rect_t{x, y, 1, 1}));
          } else {
            EXPECT_TRUE(rects.empty());
          }
        }
      }
    }
  }
}

// Changes in a row a few equal pixels apart are one run; far apart, two.
// An equal row between changed ones finishes the rectangles above it.
TEST(ChangedArea, JoinsRunsAFewPixelsApartAndSplitsAtEqualRows) {
  struct case_t {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels x, y
    std::vector<widgets::pixel_rect_t> expected;
  };
  const std::vector<case_t> cases = {
      {"two pixels three apart", {{9, 1}, {12, 1}}, {{9, 1, 4, 1}}},
      {"two pixels far apart", {{5, 1}, {35, 1}}, {{5, 1, 1, 1}, {35, 1, 1, 1}}},
      {"a column broken by an equal row", {{17, 0}, {17, 1}, {17, 3}}, {{17, 0, 1, 2}, {17, 3, 1, 1}}},
      {"a column down the rows", {{30, 0}, {30, 1}, {30, 2}, {30, 3}}, {{30, 0, 1, 4}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const picture_t was(40, 4);
    picture_t is = was;
    for (const auto& [x, y] : c.changed) is.at(x, y) = 0xFFFFFFFFu;
    auto rects = widgets::changed_rects(was.rows(), is.rows(), 8);
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) {
      return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    });
    EXPECT_EQ(rects, c.expected);
  }
}

// Pictures of another size have nothing in common: all of the new one.
TEST(ChangedArea, PicturesOfAnotherSizeAreChangedWhole) {
  const picture_t a(10, 5), b(12, 5);
  const auto rects = widgets::changed_rects(a.rows(), b.rows());
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (widgets::pixel_rect_t{0, 0, 12, 5}));
}

// A slanted needle's reach, cut along it: every point of the needle and of
// its shadow lies in a stretch, and the stretches hold far less than the
// needle's bounding box.
TEST(ChangedArea, ANeedleCutAlongItsLengthHoldsItAndItsShadow) {
  struct case_t {
    widgets::pixel_point_t from, to;
    int pieces;
  };
  const widgets::pixel_point_t shift{2, 3};
  const double half = 3, margin = 2;
  for (const case_t& c : {case_t{{10, 100}, {100, 10}, 6}, case_t{{50, 50}, {50, 120}, 3}, case_t{{5, 5}, {6, 6}, 1},
                          case_t{{100, 20}, {20, 60}, 0}}) {
    const auto rects = widgets::stretch_rects(c.from, c.to, shift, half, margin, c.pieces);
    ASSERT_EQ(rects.size(), static_cast<std::size_t>(std::max(c.pieces, 1)));
    const auto inside = [&](double x, double y) {
      for (const auto& r : rects)
        if (x >= r.left && x < r.right() && y >= r.top && y < r.bottom()) return true;
      return false;
    };
    // Points of the axis and of its shadow, and across the width.
    for (int i = 0; i <= 100; ++i) {
      const double t = i / 100.0;
      const double x = c.from.x + t * (c.to.x - c.from.x), y = c.from.y + t * (c.to.y - c.from.y);
      for (const double d : {-half, 0.0, half}) {
        EXPECT_TRUE(inside(x + d, y)) << x << "," << y;
        EXPECT_TRUE(inside(x, y + d)) << x << "," << y;
        EXPECT_TRUE(inside(x + shift.x + d, y + shift.y)) << x << "," << y;
      }
    }
    long long held = 0;
    for (const auto& r : rects) held += r.area();
    const double box = (std::abs(c.to.x - c.from.x) + shift.x + 2 * (half + margin) + 2) *
                       (std::abs(c.to.y - c.from.y) + shift.y + 2 * (half + margin) + 2);
    if (c.pieces >= 6) {
      EXPECT_LT(static_cast<double>(held), 0.5 * box);
    }
  }
}

// Columns added in any order are kept as few sorted spans: spans that
// touch or overlap are one, those a column apart stay two.
TEST(ChangedArea, ColumnSpansJoinWhatTouchesAndKeepWhatLiesApart) {
  using spans_t = std::vector<std::pair<int, int>>;
  struct case_t {
    const char* what;
    spans_t added;
    spans_t kept;
  };
  const std::vector<case_t> cases = {
      {"nothing", {}, {}},
      {"an empty span is none", {{5, 5}, {7, 3}}, {}},
      {"apart, added out of order", {{20, 25}, {2, 4}, {10, 12}}, {{2, 4}, {10, 12}, {20, 25}}},
      {"touching", {{2, 4}, {4, 6}}, {{2, 6}}},
      {"one column apart", {{2, 4}, {5, 6}}, {{2, 4}, {5, 6}}},
      {"overlapping the one before", {{10, 20}, {15, 30}}, {{10, 30}}},
      {"over several", {{2, 4}, {10, 12}, {20, 25}, {3, 21}}, {{2, 25}}},
      {"inside one", {{2, 40}, {10, 12}}, {{2, 40}}},
      {"before all, reaching the first", {{10, 12}, {20, 22}, {1, 10}}, {{1, 12}, {20, 22}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    widgets::column_spans_t spans;
    for (const auto& [first, end] : c.added) spans.add(first, end);
    EXPECT_EQ(spans.spans(), c.kept);
    for (int x = -1; x < 45; ++x) {
      const bool in = std::any_of(c.kept.begin(), c.kept.end(), [x](auto s) { return x >= s.first && x < s.second; });
      EXPECT_EQ(spans.contains(x), in) << x;
    }
  }
}

// Two pictures that differ only in some columns, read only there, give the
// rectangles a reading of the whole pictures gives: changes in one span or
// several, a few columns apart or far, at the pictures' edges, spans
// reaching past them.
TEST(ChangedArea, ReadInTheirChangedColumnsThePicturesGiveTheWholeReadingsRectangles) {
  struct case_t {
    const char* what;
    std::vector<std::pair<int, int>> columns;  // read, holding every change
    std::function<void(picture_t&)> change;
  };
  const std::uint32_t bar = 0xFF30A040u, text = 0xFFFFFFFFu;
  const std::vector<case_t> cases = {
      {"a bar's end", {{40, 47}}, [&](picture_t& p) { p.fill(40, 4, 6, 14, bar); }},
      {"a bar's end and a text far off", {{10, 14}, {60, 80}},
       [&](picture_t& p) {
         p.fill(10, 4, 3, 14, bar);
         ring(p, 62, 5, 8, 12, text);
       }},
      {"two changes two columns apart, in two spans", {{30, 33}, {35, 40}},
       [&](picture_t& p) {
         p.fill(31, 4, 2, 14, bar);
         p.fill(35, 6, 3, 5, text);
       }},
      {"two changes three columns apart, in two spans", {{30, 33}, {36, 40}},
       [&](picture_t& p) {
         p.fill(31, 4, 2, 14, bar);
         p.fill(36, 6, 3, 5, text);
       }},
      {"spans wider than the changes", {{0, 50}, {70, 120}},
       [&](picture_t& p) {
         ring(p, 20, 5, 8, 12, text);
         p.fill(100, 4, 3, 14, bar);
       }},
      {"at the first and last columns, spans past the edges", {{-5, 2}, {117, 130}},
       [&](picture_t& p) {
         p.fill(0, 2, 1, 10, bar);
         p.fill(118, 3, 2, 9, text);
       }},
      {"a column with no change at all", {{50, 51}}, [](picture_t&) {}},
      {"scattered ticks", {{5, 6}, {16, 17}, {27, 28}, {38, 39}, {49, 50}, {60, 61}},
       [&](picture_t& p) {
         for (int i = 0; i < 6; ++i) p.fill(5 + 11 * i, 12 + i % 3, 1, 5, text);
       }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const picture_t was(120, 22);
    picture_t is = was;
    c.change(is);
    widgets::column_spans_t within;
    for (const auto& [first, end] : c.columns) within.add(first, end);
    for (const std::size_t most : {std::size_t(1), std::size_t(2), std::size_t(6)}) {
      const auto whole = widgets::changed_rects(was.rows(), is.rows(), most);
      const auto read = widgets::changed_rects(was.rows(), is.rows(), most, within);
      EXPECT_EQ(read, whole) << "at most " << most;
      EXPECT_EQ(uncovered(was, is, read), "");
    }
  }
}
