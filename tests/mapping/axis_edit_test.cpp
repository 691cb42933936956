// Storing typed breakpoints when the axis-edit mode is left.
#include "mapping/axis_edit.h"

#include <gtest/gtest.h>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/map_axes.h"

namespace {

TEST(AxisEdit, InjectionTimeBreakpoints) {
  const axis_limits_t limits = inj_time_axis_limits(0.0044L);
  EXPECT_EQ(limits.lo, 0);
  EXPECT_NEAR(static_cast<double>(limits.hi), 65535 * 0.0044, 1e-9);
  const struct {
    const char* text;
    long double previous, want;
  } rows[] = {
      {"5.0", 6.0L, 6.0022L},     // raised to the previous breakpoint (and half a tick)
      {"4.5", 4.0L, 4.5L},        //
      {"", 3.0L, 3.0022L},        // does not convert: the previous one
      {"4,5", 3.0L, 3.0022L},     // not a number with '.' as the separator
      {" 7 ", 3.0L, 7.0L},        // blanks around are read as the class library does
      {"500", 3.0L, limits.hi},   // more than the tick word holds
      {"1e9", 3.0L, limits.hi},   //
  };
  for (const auto& r : rows) {
    EXPECT_NEAR(static_cast<double>(inj_breakpoint_to_store(r.text, r.previous, limits)), static_cast<double>(r.want),
                1e-12)
        << r.text;
  }
}

TEST(AxisEdit, RpmBreakpoints) {
  const axis_limits_t limits{425, 900000};
  const struct {
    const char* text;
    std::uint32_t previous, want;
  } rows[] = {{"2500", 2000, 2500},   {"1800", 2000, 2000}, {"", 3000, 3000},   {"12.5", 3000, 3000},
              {"100", 0, 425},        {"-5", 0, 425},
              // Held to what the word can hold, as an injection time is.
              {"99999999999", 3000, 900000},
              // A decimal mark typed: the nearest whole rpm, halves up, never
              // the digits without the mark.
              {"2500.4", 2000, 2500}, {"2500.5", 2000, 2501}, {"1800.6", 1000, 1801}, {"x", 3000, 3000}};
  for (const auto& r : rows) EXPECT_EQ(rpm_breakpoint_to_store(r.text, r.previous, limits), r.want) << r.text;
}

struct AxisEditLink : ::testing::Test {
  void SetUp() override {
    drv::param_image.fill(0);
    drv::set_tick_lengths(0);
  }
  void TearDown() override { drv::param_image.fill(0); }
};

// Below the lowest rpm the period-count word can hold, a stored breakpoint
// would read back as 0 and the axis would fall; held to the limit it stays.
TEST_F(AxisEditLink, LowRpmIsHeldToWhatTheWordCanHold) {
  drv::set_rpm_axis(1, 100);
  EXPECT_EQ(drv::get_rpm_axis(1), 0u);  // what an unchecked value leaves

  const axis_limits_t limits = rpm_axis_limits();
  ASSERT_GT(limits.lo, 0);
  ASSERT_GT(limits.hi, limits.lo);
  const std::uint32_t x = rpm_breakpoint_to_store("100", drv::get_rpm_axis(0), limits);
  drv::set_rpm_axis(1, x);
  EXPECT_GE(drv::get_rpm_axis(1), x - 25);
  EXPECT_GT(drv::get_rpm_axis(1), 0u);
  // And the limits themselves store and read back.
  for (long double end : {limits.lo, limits.hi}) {
    const auto rpm = static_cast<std::uint32_t>(end);
    const std::uint32_t count = drv::rpm_to_count(rpm, 0);
    EXPECT_GE(count, 1u) << rpm;
    EXPECT_LE(count, 65499u) << rpm;
  }
}

// Raising a typed time to the previous breakpoint stores the previous tick
// count, not one less: the axis does not fall by a tick where times repeat.
TEST_F(AxisEditLink, AxisNeverFallsWhenStoredInOrder) {
  const char* typed[16] = {"1", "2", "1.5", "", "400", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
  const axis_limits_t limits = inj_time_axis_limits();
  for (unsigned i = 1; i <= 16; ++i) {
    const long double x = inj_breakpoint_to_store(typed[i - 1], drv::get_inj_time_axis(i - 1), limits);
    drv::set_inj_time_axis(i, static_cast<double>(x));
  }
  for (unsigned i = 1; i <= 16; ++i) EXPECT_GE(drv::get_inj_time_axis(i), drv::get_inj_time_axis(i - 1)) << i;
  EXPECT_NEAR(static_cast<double>(drv::get_inj_time_axis(5)), static_cast<double>(limits.hi), 0.005);
}

}  // namespace
