// The main-map axes and the searches that place a live value on them.
#include "link/map_axes.h"

#include <gtest/gtest.h>

#include "link/conversions.h"
#include "tests/link/param_wire.h"

namespace {

using MapAxes = ParamWire;

TEST_F(MapAxes, VirtualEndPoints) {
  put_word(0x218, 3636);  // breakpoint 16: 16 ms
  put_word(0x1F8, 4608);  // rpm breakpoint 8: 6000 rpm
  EXPECT_EQ(drv::get_inj_time_axis(0), 0.0L);
  EXPECT_EQ(drv::get_inj_time_axis(16), drv::ticks_to_ms(3636, 1));
  EXPECT_EQ(drv::get_inj_time_axis(17), 1.1 * drv::get_inj_time_axis(16));
  EXPECT_EQ(drv::get_inj_time_axis(100), drv::get_inj_time_axis(17));
  EXPECT_EQ(drv::get_rpm_axis(0), 0u);
  EXPECT_EQ(drv::get_rpm_axis(8), 6000u);
  EXPECT_EQ(drv::get_rpm_axis(9), 6600u);
  EXPECT_EQ(drv::get_rpm_axis(1000), 6600u);
}

// Breakpoint i lies at 0x1F8 + 2i for injection time and at 0x1E8 + 2i for rpm, so the two tables
// adjoin. Writing injection index 0 would hit rpm breakpoint 8, and rpm index 9 would hit
// injection breakpoint 1.
TEST_F(MapAxes, SettersIgnoreIndicesOutsideTheAxis) {
  for (unsigned i : {0u, 17u, 40u}) EXPECT_EQ(drv::set_inj_time_axis(i, 3.5), 3.5) << i;
  for (unsigned i : {0u, 9u, 40u}) EXPECT_EQ(drv::set_rpm_axis(i, 2500), 2500u) << i;
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(drv::param_image, drv::param_image_t{});
}

TEST_F(MapAxes, SettersWriteOnlyAMovedBreakpoint) {
  double ms = elapsed_ms([] { EXPECT_EQ(drv::set_inj_time_axis(2, 2.0), 2.0); });
  EXPECT_EQ(sent(), word_write(0x1FC, 454));
  EXPECT_GE(ms, 6 - 0.5);  // no pause of its own
  // At about 227 counts per ms this is count 455, not 454, yet nothing is sent: small moves are
  // tolerated.
  drv::set_inj_time_axis(2, 2.005);
  EXPECT_TRUE(sent().empty());

  ms = elapsed_ms([] { EXPECT_EQ(drv::set_rpm_axis(1, 1000), 1000u); });
  EXPECT_EQ(sent(), word_write(0x1EA, 27649));
  EXPECT_GE(ms, 11 - 0.5);
  drv::set_rpm_axis(1, 1009);
  EXPECT_TRUE(sent().empty());
  // The count is 27648000 / rpm, so 70 rpm would need 394971.
  drv::set_rpm_axis(1, 70);  // a count beyond 16 bits keeps the largest one
  EXPECT_EQ(sent(), word_write(0x1EA, 0xFFFF));
}

TEST_F(MapAxes, InjectionTimeCellsPutATieInTheLowerCell) {
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, i + 1.0);
  sent();
  const struct {
    double ms;
    std::int32_t narrow, wide;
  } cases[] = {{3.0, 2, 2},    {3.1, 3, 3},    {0.5, 1, 1},   {-1.0, 1, 1},
               {16.5, 16, 16}, {17.0, 16, 16}, {20.0, 16, 17}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::find_inj_time_cell(c.ms, false), c.narrow) << c.ms;
    EXPECT_EQ(drv::find_inj_time_cell(c.ms, true), c.wide) << c.ms;
  }
}

TEST_F(MapAxes, RpmCellsPutATieInTheUpperCell) {
  for (unsigned i = 1; i <= 8; ++i) {
    drv::set_rpm_axis(i, 500 + 500 * i);
    // The ties below depend on each breakpoint reading back exactly after its conversion to a
    // count.
    ASSERT_EQ(drv::get_rpm_axis(i), 500 + 500 * i);
  }
  sent();
  const struct {
    std::uint32_t rpm;
    std::int32_t narrow, wide;
  } cases[] = {{0, 1, 1},    {999, 1, 1},  {1000, 2, 2}, {1499, 2, 2}, {1500, 3, 3},
               {4000, 8, 8}, {4499, 8, 8}, {4500, 8, 9}, {9000, 8, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::find_rpm_cell(c.rpm, false), c.narrow) << c.rpm;
    EXPECT_EQ(drv::find_rpm_cell(c.rpm, true), c.wide) << c.rpm;
  }
}

TEST(LowerBoundWords, FindsTheFirstNotLess) {
  const std::uint16_t words[] = {10, 20, 20, 30, 65535};
  const struct {
    std::uint16_t value;
    std::ptrdiff_t position;
  } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 3}, {30, 3}, {31, 4}, {65535, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(drv::lower_bound_words(words, words + 5, c.value) - words, c.position) << c.value;
  }
  // An empty range returns its start.
  EXPECT_EQ(drv::lower_bound_words(words, words, 5), words);
}

TEST(CorrectionLimits, AreFixed) {
  EXPECT_EQ(drv::map_correction_min(), -40);
  EXPECT_EQ(drv::map_correction_max(), 80);
  EXPECT_EQ(drv::temp_correction_min(), -25);
}

}  // namespace
