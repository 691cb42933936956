// The graphs' arithmetic: live band, curve span, scales, the advanced
// graph's window and the pointer readout.
#include "geometry/axis_walk.h"
#include "mapping/graph_logic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A band includes its lower edge, so 0.1 bar belongs to 0.1..0.2. With turbo the edges are odd
// tenths 0.2 apart: 0.05 falls in -0.1..0.1 and 1.0 in 0.9..1.1.
TEST(GraphLogic, LiveBand) {
  const struct {
    long double p;
    bool turbo;
    long double low, high;
  } rows[] = {{0.47L, false, 0.4L, 0.5L}, {0.05L, false, 0.0L, 0.1L}, {0.05L, true, -0.1L, 0.1L},
              {1.0L, true, 0.9L, 1.1L},   {0.1L, false, 0.1L, 0.2L}};
  for (const auto& r : rows) {
    const live_band_t b = live_band(r.p, r.turbo);
    EXPECT_NEAR(static_cast<double>(b.low()), static_cast<double>(r.low), 1e-12) << static_cast<double>(r.p);
    EXPECT_NEAR(static_cast<double>(b.high()), static_cast<double>(r.high), 1e-12) << static_cast<double>(r.p);
  }
  const live_band_t b = live_band(0.47L, false);
  std::vector<long double> lit;
  // The ticks use the band's own step, so that both edges of 0.4..0.5 meet a label.
  for (long double u : pressure_ticks(samples_top(false), b.step)) {
    if (bounds_band(u, b)) lit.push_back(u);
  }
  ASSERT_EQ(lit.size(), 2u);
  EXPECT_NEAR(static_cast<double>(lit[0]), 0.4, 1e-12);
  EXPECT_NEAR(static_cast<double>(lit[1]), 0.5, 1e-12);
  // Offline the band ends at 0.1 bar and only that label is lit.
  const live_band_t off = live_band(0.05L, false);
  EXPECT_TRUE(bounds_band(0.1L, off));
  EXPECT_FALSE(bounds_band(0.2L, off));
}

TEST(GraphLogic, RightScale) {
  const auto plain = pressure_ticks(samples_top(false), 0.1L);
  ASSERT_EQ(plain.size(), 11u);
  EXPECT_NEAR(static_cast<double>(plain.back()), 1.1, 1e-12);
  // Labels start at 0.1, so steps of 0.2 end at 0.1 + 12 * 0.2 = 2.5 and fall on the edges of
  // turbo bands.
  const auto turbo = pressure_ticks(samples_top(true), 0.2L);
  ASSERT_EQ(turbo.size(), 13u);
  EXPECT_NEAR(static_cast<double>(turbo[1]), 0.3, 1e-12);
  EXPECT_NEAR(static_cast<double>(turbo.back()), 2.5, 1e-12);
}

TEST(GraphLogic, LeftAndBottomScales) {
  const auto pct = percent_ticks(-40, 80);
  EXPECT_EQ(pct.front(), -40);
  EXPECT_EQ(pct.back(), 80);
  EXPECT_EQ(pct.size(), 13u);
  EXPECT_EQ(percent_ticks(-45, 80).front(), -40);  // toward zero
  const auto t = time_ticks(22.0L);
  EXPECT_EQ(t.front(), 0);
  EXPECT_EQ(t.back(), 22);
  EXPECT_TRUE(time_ticks(-1).empty());
  EXPECT_LE(time_ticks(1e30L).size(), 1001u);  // a damaged axis cannot stall a paint
  // Live cell 3 between 2.0 and 3.0 ms lights 2 and 3.
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(in_live_cell(k, 2.0L, 3.0L), k == 2 || k == 3) << k;
}

// The curve has ten points per ms and ends at point 300: 2..7 ms gives 20..70, and 31 ms is
// already past the end. The row with 2147483647 needs the limit applied before a 32-bit
// multiplication by ten, which would overflow.
TEST(GraphLogic, CurveSpanStaysOnTheCurvesOwnPoints) {
  const struct {
    std::int32_t low, high;
    std::optional<std::pair<int, int>> want;
  } rows[] = {{2, 7, std::pair{20, 70}},  {50, -1, std::nullopt},  {-3, 45, std::pair{0, 300}},
              {31, 40, std::nullopt},     {30, 30, std::pair{300, 300}}, {2, 2147483647, std::pair{20, 300}}};
  for (const auto& r : rows) {
    const auto s = curve_span(r.low, r.high);
    // Fatal on a mismatch, because the checks below dereference r.want whenever s holds a value.
    ASSERT_EQ(s.has_value(), r.want.has_value()) << r.low << ".." << r.high;
    if (s) {
      EXPECT_EQ(s->first, r.want->first);
      EXPECT_EQ(s->last, r.want->second);
    }
  }
}

struct FollowLive : ::testing::Test {
  rpoint2d_t low{0, 0.05L};
  rpoint2d_t high{22, 1.15L};
  rpoint2d_t fraction{0.4L, 0.3L};
  // The centre kept between calls, so calls within one test depend on each other. gtest builds a
  // new fixture for each test, which starts it at (-1, -1) again.
  rpoint2d_t mark{-1, -1};
  view_window_t follow(std::vector<rpoint2d_t> trace) { return follow_live_point(trace, low, high, fraction, mark); }
};

TEST_F(FollowLive, WindowSizeAndCentre) {
  // The sides are fractions of the range: 22 * 0.4 = 8.8 ms and (1.15 - 0.05) * 0.3 = 0.33 bar.
  const view_window_t w = follow({{10, 0.6L}});
  EXPECT_NEAR(static_cast<double>(w.world_max.x() - w.world_min.x()), 8.8, 1e-12);
  EXPECT_NEAR(static_cast<double>(w.world_max.y() - w.world_min.y()), 0.33, 1e-12);
  EXPECT_NEAR(static_cast<double>((w.world_min.x() + w.world_max.x()) / 2), 10, 1e-12);
  EXPECT_NEAR(static_cast<double>((w.world_min.y() + w.world_max.y()) / 2), 0.6, 1e-12);
}

TEST_F(FollowLive, SmallDriftsDoNotMoveTheWindow) {
  follow({{10, 0.6L}});
  const view_window_t same = follow({{10.015L, 0.605L}});
  EXPECT_EQ((same.world_min.x() + same.world_max.x()) / 2, 10);
  EXPECT_NEAR(static_cast<double>((same.world_min.y() + same.world_max.y()) / 2), 0.6, 1e-15);
  // Drift is measured from the kept centre, not from the last point: 10.02 is only 0.005 past
  // 10.015 but 0.02 from 10, which is enough to move the window.
  const view_window_t moved = follow({{10.02L, 0.6L}});
  EXPECT_NEAR(static_cast<double>((moved.world_min.x() + moved.world_max.x()) / 2), 10.02, 1e-12);
}

TEST_F(FollowLive, TheMeanOfTheTraceIsFollowed) {
  const view_window_t w = follow({{8, 0.5L}, {10, 0.6L}, {12, 0.7L}});
  EXPECT_NEAR(static_cast<double>((w.world_min.x() + w.world_max.x()) / 2), 10, 1e-12);
  EXPECT_NEAR(static_cast<double>((w.world_min.y() + w.world_max.y()) / 2), 0.6, 1e-12);
}

TEST_F(FollowLive, TheWindowStaysInsideTheRange) {
  for (const rpoint2d_t p : {rpoint2d_t(21.9L, 1.14L), rpoint2d_t(0, 0.05L), rpoint2d_t(50, -3)}) {
    // Drops the previous centre, so that the points are judged independently. Centred on 21.9 the
    // window would reach 21.9 + 4.4 = 26.3, past 22.
    mark = rpoint2d_t(-1, -1);
    const view_window_t w = follow({p});
    EXPECT_GE(w.world_min.x(), low.x() - 1e-12L);
    EXPECT_GE(w.world_min.y(), low.y() - 1e-12L);
    EXPECT_LE(w.world_max.x(), high.x() + 1e-12L);
    EXPECT_LE(w.world_max.y(), high.y() + 1e-12L);
  }
  // An empty trace has no mean; a division by its zero count must not reach the window.
  EXPECT_TRUE(std::isfinite(static_cast<double>(follow({}).world_min.x())));
}

TEST(GraphLogic, AdvancedGridLines) {
  const auto turbo = band_lines(0.0L, 1.0L, 0.2L);  // 0.1, 0.3, 0.5, 0.7, 0.9
  ASSERT_EQ(turbo.size(), 5u);
  EXPECT_EQ(turbo.front(), 0);
  EXPECT_EQ(turbo.back(), 4);
  const auto plain = band_lines(0.25L, 0.58L, 0.1L);  // 0.3, 0.4, 0.5
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain.front(), 2);
  EXPECT_EQ(whole_ms_lines(3.2L, 7.0L), (std::vector<std::int32_t>{4, 5, 6, 7}));
}

// A damaged axis (a replayed or erased image) gets as few lines and labels as
// a sound one, spread over its whole range rather than piled at its start.
TEST(GraphLogic, ScalesStayFewOverAnyRange) {
  // The bands row holds line numbers: 1e6 bar in steps of 0.1 is about 1e7 lines, hence 9e6. The
  // 1e30 row asks only for 2e9, close to the 32-bit limit of 2147483647, and the percent row spans
  // 4e9, more than a signed 32-bit difference can hold.
  const struct {
    const char* what;
    std::vector<long double> values;
    long double low, high;  // the range the values must reach across
  } cases[] = {
      {"time 700 ms", [] { auto t = time_ticks(700); return std::vector<long double>(t.begin(), t.end()); }(), 0, 600},
      {"time 1e30", [] { auto t = time_ticks(1e30L); return std::vector<long double>(t.begin(), t.end()); }(), 0, 2e9L},
      {"whole ms", [] { auto t = whole_ms_lines(-3.5L, 5000); return std::vector<long double>(t.begin(), t.end()); }(), -3, 4000},
      {"bands", [] { auto t = band_lines(0, 1e6L, 0.1L); return std::vector<long double>(t.begin(), t.end()); }(), -1, 9e6L},
      {"pressure", pressure_ticks(1e9L, 0.1L), 0.1L, 0.9e9L},
      {"percent", [] { auto t = percent_ticks(-2000000000, 2000000000); return std::vector<long double>(t.begin(), t.end()); }(), -2e9L, 1.5e9L},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.values.empty()) << c.what;
    EXPECT_LE(c.values.size(), max_axis_marks) << c.what;
    EXPECT_GE(c.values.front(), c.low) << c.what;
    EXPECT_GE(c.values.back(), c.high) << c.what;
    for (std::size_t k = 1; k < c.values.size(); ++k) EXPECT_GT(c.values[k], c.values[k - 1]) << c.what;
  }
  // A painter's own room for labels holds too.
  EXPECT_LE(time_ticks(700, 12).size(), 12u);
  EXPECT_GE(time_ticks(700, 12).back(), 600);
  EXPECT_LE(whole_ms_lines(0, 300, 10).size(), 10u);
  // Comparisons with NaN are false and converting it to an integer is undefined, so it needs its
  // own way out to an empty list.
  EXPECT_TRUE(time_ticks(std::nan("")).empty());
  EXPECT_TRUE(pressure_ticks(std::nan(""), 0.1L).empty());
}

TEST(GraphLogic, PointerReadout) {
  // Figures are rounded, not cut: 0.449 reads 0.45. The percent unit follows its figure without a
  // blank, unlike the others.
  EXPECT_EQ(pointer_readout(5, 3.7L, 12.4L, 0.449L, "ms", "%", "bar"), "(5; 3.70 [ms]; 12[%]; 0.45 [bar])");
}

}  // namespace
