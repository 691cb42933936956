// The page's data: init, the fresh-tick refill with a fit every 40th tick,
// the reset after a disconnection and the live trace.
#include "mapping/mapping_data.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

learned_table_t learned_line(int count) {
  learned_table_t t = empty_learned_table(false);
  for (int i = 0; i < count; ++i) {
    t.has_petrol[i] = t.has_gas[i] = true;
    t.petrol[i] = 2.0L + 0.25L * i;
    t.gas[i] = 2.2L + 0.25L * i;
  }
  return t;
}

TEST(Map2dData, InitSetsThePlotsAndColours) {
  map_2d_t d;
  d.init();
  EXPECT_EQ(d.correction_plot.point_count(), 36u);
  EXPECT_EQ(d.correction_plot.world_min().y(), -45);
  ASSERT_EQ(d.samples_plot.point_count(), 602u);
  EXPECT_EQ(d.samples_plot.world_points[300].x, 300 * 0.1L);
  EXPECT_EQ(d.samples_plot.world_points[301].x, 0);
  EXPECT_EQ(d.samples_plot.world_min().y(), 0.05L);
  EXPECT_EQ(d.petrol_table.fit_term_count, 4u);
  EXPECT_EQ(d.gas_table.fit_min_points, 15u);
  EXPECT_EQ(bgr_to_qrgb(d.colors.petrol_brush_color), qRgb(255, 0, 0));
  EXPECT_EQ(bgr_to_qrgb(d.colors.petrol_curve_color), qRgb(0xEC, 0x46, 0x51));
}

TEST(Map2dData, FitsRunEveryFortiethFreshTick) {
  map_2d_t d;
  d.init();
  const learned_table_t learned = learned_line(20);
  int first_fit = 0;
  for (int tick = 1; tick <= 39 && first_fit == 0; ++tick) {
    d.fresh_tick(learned);
    EXPECT_EQ(d.petrol_table.samples.size(), 20u);  // refilled every tick
    if (d.petrol_fit_ok) first_fit = tick;
  }
  EXPECT_EQ(first_fit, 39);
  EXPECT_TRUE(d.gas_fit_ok);
  // Emptied learned tables: the flags keep their values until the next 40th tick.
  const learned_table_t empty = empty_learned_table(false);
  for (int tick = 1; tick < 40; ++tick) {
    d.fresh_tick(empty);
    ASSERT_TRUE(d.petrol_fit_ok) << tick;
  }
  EXPECT_TRUE(d.petrol_table.samples.empty());
  d.fresh_tick(empty);
  EXPECT_FALSE(d.petrol_fit_ok);
  EXPECT_FALSE(d.gas_fit_ok);
}

TEST(Map2dData, ResetDropsFitsSamplesAndProposal) {
  map_2d_t d;
  d.init();
  d.petrol_fit_ok = d.gas_fit_ok = d.proposal_ready = true;
  d.petrol_table.add(0.3L, 4);
  d.reset();
  EXPECT_FALSE(d.petrol_fit_ok || d.gas_fit_ok || d.proposal_ready);
  EXPECT_TRUE(d.petrol_table.samples.empty());
}

// A curve's kept values are the fit's at every point, after any change of
// a coefficient, of their count, or back to values it held before.
TEST(CurveValues, AreTheFitsValuesAfterEveryChange) {
  fit_coeffs_t a{};
  a[0] = 0.1L, a[1] = 0.08L, a[2] = 0.0012L, a[3] = -1e-5L;
  fit_coeffs_t b = a;
  b[3] = 2e-5L;
  fit_coeffs_t beyond = a;
  beyond[4] = 1;  // past a count of 4: the same curve
  const struct {
    const fit_coeffs_t* coeffs;
    std::uint32_t terms;
  } steps[] = {{&a, 4}, {&a, 4}, {&b, 4}, {&b, 3}, {&a, 4}, {&beyond, 4}, {&beyond, 5}, {&a, 5}};
  curve_values_t kept;
  int step = 0;
  for (const auto& s : steps) {
    const std::vector<long double>& y = kept.of(*s.coeffs, s.terms);
    ASSERT_EQ(y.size(), 301u) << step;
    for (int i = 0; i < 301; ++i)
      ASSERT_EQ(y[static_cast<std::size_t>(i)], measure_table_t::eval_polynomial(*s.coeffs, s.terms, 0.1L * i))
          << "step " << step << " point " << i;
    ++step;
  }
}

// Placed through the kept points, a plot's screen points are those worked
// out afresh after every kind of change: none, a frame moved or resized, a
// world point's x or y changed, points added.
TEST(ScreenPoints, AreThePlotsPointsAfterEveryChange) {
  map_2d_t d;
  d.init();
  plot2d_t& plot = d.samples_plot;
  plot.set_screen_origin(rpoint2d_t(40, 300));
  plot.set_screen_size(rpoint2d_t(500, 260));
  plot.set_world_max(rpoint2d_t(20, 1.15L));
  for (std::size_t i = 0; i < plot.point_count(); ++i) plot.set_y(i, 0.05L + 0.003L * static_cast<long double>(i % 301));
  plot.compute_transform();
  struct change_t {
    const char* what;
    std::function<void(plot2d_t&)> apply;
  };
  const change_t changes[] = {
      {"nothing", [](plot2d_t&) {}},
      {"the frame moved", [](plot2d_t& p) { p.set_screen_origin(rpoint2d_t(41, 300)); }},
      {"the frame resized", [](plot2d_t& p) { p.set_screen_size(rpoint2d_t(500, 200)); }},
      {"the range changed", [](plot2d_t& p) { p.set_world_max(rpoint2d_t(25, 1.15L)); }},
      {"a y changed", [](plot2d_t& p) { p.set_y(450, 0.9L); }},
      {"an x changed", [](plot2d_t& p) { p.set_x(17, 1.75L); }},
      {"points added", [](plot2d_t& p) { p.resize(610); }},
      {"nothing again", [](plot2d_t&) {}},
  };
  for (const change_t& c : changes) {
    c.apply(plot);
    plot.compute_transform();
    d.samples_placed.place(plot);
    plot2d_t fresh = plot;
    fresh.screen_pts.assign(fresh.screen_pts.size(), spoint2d_t(-7, -7));
    fresh.compute_screen_points();
    ASSERT_EQ(plot.point_count(), fresh.point_count()) << c.what;
    for (std::size_t i = 0; i < plot.point_count(); ++i) {
      ASSERT_EQ(plot.screen_point(i).x(), fresh.screen_point(i).x()) << c.what << " " << i;
      ASSERT_EQ(plot.screen_point(i).y(), fresh.screen_point(i).y()) << c.what << " " << i;
    }
  }
}

TEST(Map23dData, LiveTraceKeepsTheLastTenPoints) {
  map_23d_t a;
  a.init();
  ASSERT_EQ(a.live_trace.size(), 1u);
  EXPECT_EQ(a.live_trace[0].y(), 0.05L);
  EXPECT_EQ(a.live_mark.x(), -1);
  for (int i = 0; i < 15; ++i) a.push_live(rpoint2d_t(i, 0.1L * i));
  ASSERT_EQ(a.live_trace.size(), 10u);
  EXPECT_EQ(a.live_trace.front().x(), 5);
  EXPECT_EQ(a.live_trace.back().x(), 14);
  a.reset();
  EXPECT_EQ(a.live_trace.size(), 1u);
}

}  // namespace
