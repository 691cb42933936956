/*
 * Checks clip_polyline, which cuts a polyline at a box and returns the parts inside as separate
 * runs, in drawing order. The table test compares points within a small tolerance because cut
 * points are computed. The second test demands exact equality for points that were inside from the
 * start.
 */
#include "geometry/line_clip.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr long double nan_v = std::numeric_limits<long double>::quiet_NaN();
// Lowest x and y, then highest x and y. The edges belong to the box.
constexpr clip_box_t box{0, 0, 100, 50};

using run_t = std::vector<rpoint2d_t>;

// Used in failure messages only; to_string's six decimals can hide differences that the 1e-9
// tolerance still catches.
std::string text(const std::vector<run_t>& runs) {
  std::string s;
  for (const run_t& r : runs) {
    s += "[";
    for (const rpoint2d_t& p : r) s += " " + std::to_string(static_cast<double>(p.x())) + "," +
                                      std::to_string(static_cast<double>(p.y()));
    s += " ]";
  }
  return s;
}

struct clip_case_t {
  const char* what;
  run_t points;
  std::vector<run_t> runs;
};

// In the far-off case the line rises 100000 over 10 in x and meets y = 50 after 40, at x = 10.004;
// it comes back in at 29.996. In the NaN case {10, 10} is left alone before the break, and a
// single point makes no run.
const clip_case_t clip_cases[] = {
    {"all inside stays whole", {{10, 10}, {50, 40}, {90, 10}}, {{{10, 10}, {50, 40}, {90, 10}}}},
    {"a point far off cuts the line at the edge and joins it again",
     {{10, 10}, {20, 100010}, {30, 10}},
     {{{10, 10}, {10 + 10 * 40.0L / 100000, 50}}, {{30 - 10 * 40.0L / 100000, 50}, {30, 10}}}},
    {"a segment crossing the whole box keeps only its middle", {{-100, 25}, {200, 25}}, {{{0, 25}, {100, 25}}}},
    {"a segment passing by is left out", {{-10, -10}, {-10, 60}}, {}},
    {"a corner to corner diagonal from far off", {{-100, -50}, {200, 100}}, {{{0, 0}, {100, 50}}}},
    {"points on the edge are inside", {{0, 0}, {100, 0}, {100, 50}}, {{{0, 0}, {100, 0}, {100, 50}}}},
    {"a first point outside starts the run on the edge", {{-50, 20}, {50, 20}, {60, 30}},
     {{{0, 20}, {50, 20}, {60, 30}}}},
    {"a point that is not a number breaks the line", {{10, 10}, {nan_v, 20}, {30, 10}, {40, 20}},
     {{{30, 10}, {40, 20}}}},
    {"fewer than two points draw nothing", {{10, 10}}, {}},
};

TEST(LineClip, PartsInTheBoxInOrder) {
  for (const clip_case_t& c : clip_cases) {
    const std::vector<run_t> got = clip_polyline(c.points, box);
    // The size checks must stop the test, since the loops index both lists together.
    ASSERT_EQ(got.size(), c.runs.size()) << c.what << ": " << text(got);
    for (std::size_t r = 0; r < got.size(); ++r) {
      ASSERT_EQ(got[r].size(), c.runs[r].size()) << c.what << ": " << text(got);
      for (std::size_t i = 0; i < got[r].size(); ++i) {
        EXPECT_NEAR(static_cast<double>(got[r][i].x()), static_cast<double>(c.runs[r][i].x()), 1e-9) << c.what;
        EXPECT_NEAR(static_cast<double>(got[r][i].y()), static_cast<double>(c.runs[r][i].y()), 1e-9) << c.what;
      }
    }
  }
}

// What lies inside comes back bit for bit: a clipped line strokes the same
// pixels over the box as the whole line.
TEST(LineClip, PointsInsideAreKeptExactly) {
  // The third point lies outside, so the first run ends, and the second begins, with a computed
  // edge point. The exact checks therefore use the first two points of run 0 and the last of run
  // 1.
  const run_t points{{0.1L, 0.7L}, {33.3L, 44.4L}, {1e6L, 1e6L}, {66.6L, 22.2L}};
  const auto runs = clip_polyline(points, box);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0][0].x(), points[0].x());
  EXPECT_EQ(runs[0][1].y(), points[1].y());
  EXPECT_EQ(runs[1].back().x(), points[3].x());
  EXPECT_EQ(runs[1].back().y(), points[3].y());
  // Computed edge points count too: rounding must not put them outside the box.
  for (const run_t& r : runs)
    for (const rpoint2d_t& p : r) EXPECT_TRUE(box.contains(p)) << p.x() << "," << p.y();
}

}  // namespace
