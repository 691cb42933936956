/*
 * Checks the conversions between speeds and timer counts, and between milliseconds and ticks,
 * against fixed numbers. They depend on shared state, the parameter image and the tick lengths, so
 * the fixture resets both before and after each test, and a test changes just what it needs. Much
 * of the checking is at the edges, where input has no exact answer.
 */
#include "link/conversions.h"

#include <gtest/gtest.h>

#include <limits>

#include "link/blocks.h"

namespace {

struct Conversions : ::testing::Test {
  void SetUp() override {
    drv::param_image.fill(0);
    drv::set_tick_lengths(0);
  }
  void TearDown() override {
    drv::param_image.fill(0);
    drv::set_tick_lengths(0);
  }
  static void set_rpm_signal_mode(unsigned mode) {
    // Replaces the two low bits and keeps the others; mode must be 0 to 3, as a larger one would
    // spill into them.
    drv::param_image[0x221] = static_cast<std::uint8_t>((drv::param_image[0x221] & ~3u) | mode);
  }
};

TEST_F(Conversions, RpmAtVariant0) {
  EXPECT_EQ(drv::rpm_to_count(1000, 0), 27649u);
  EXPECT_EQ(drv::count_to_rpm(27649, 0), 1000u);
  EXPECT_EQ(drv::count_to_rpm(65499, 0), 400u);
  EXPECT_EQ(drv::count_to_rpm(65500, 0), 0u);
  EXPECT_EQ(drv::count_to_rpm(0, 0), 1200000000u);
  EXPECT_EQ(drv::rpm_to_count(1010, 0), drv::rpm_to_count(1000, 0));
  EXPECT_EQ(drv::rpm_to_count(0, 0), drv::rpm_to_count(200, 0));
  EXPECT_EQ(drv::rpm_to_count(200, 0), 138248u);
  EXPECT_EQ(drv::rpm_to_count(1000, 7), 0u);
  EXPECT_EQ(drv::count_to_rpm(27649, 7), 0u);
}

// Speeds are cut to steps of 25, so 1 to 24 would become a divisor of zero; 0 itself is read as
// 200 instead.
TEST_F(Conversions, RpmBelow25SaturatesInsteadOfDividingByZero) {
  for (std::uint32_t rpm : {1u, 12u, 24u}) {
    EXPECT_EQ(drv::rpm_to_count(rpm, 0), std::numeric_limits<std::uint32_t>::max()) << rpm;
    EXPECT_GT(drv::rpm_to_count(rpm, 0), drv::rpm_to_count(25, 0));
  }
}

TEST_F(Conversions, RpmTypesRoundTrip) {
  // Every type reads back its own count as the rpm it was made from.
  for (std::uint8_t type = 0; type <= 6; ++type) {
    for (std::uint32_t rpm : {800u, 1000u, 2500u, 6000u}) {
      const std::uint32_t count = drv::rpm_to_count(rpm, type);
      ASSERT_LE(count, 65499u);
      EXPECT_EQ(drv::count_to_rpm(count, type), rpm) << int(type) << " " << rpm;
    }
  }
}

TEST_F(Conversions, RpmSignalMode2UsesTheInjectionTick) {
  set_rpm_signal_mode(2);
  // The same division gives 13636 below; cut to a multiple of 25 it is 545 * 25 = 13625.
  EXPECT_EQ(drv::count_to_rpm(1000, 0), 13625u);
  EXPECT_EQ(drv::rpm_to_count(1000, 0), 13636u);
  EXPECT_EQ(drv::count_to_rpm(0, 0), 0u);
}

TEST_F(Conversions, Milliseconds) {
  // A tick is 0.0044 ms here: 1 / 0.0044 = 227.3, cut to 227.
  EXPECT_EQ(drv::ms_to_ticks(1.0f, 1), 227);
  EXPECT_EQ(drv::ticks_to_ms(227, 1), 0.99879998f);
  EXPECT_EQ(drv::ticks_to_ms(59, 0), 0.25959998f);
  EXPECT_EQ(drv::ms_to_ticks(0.25959998f, 1), 58);
  EXPECT_EQ(drv::ms_to_ticks(drv::ticks_to_ms(60, 1), 1), 60);
  EXPECT_EQ(drv::ms_to_ticks(-0.1f, 1), -22);  // truncates toward zero
  EXPECT_EQ(drv::byte_ticks_to_ms(-10, 1), drv::ticks_to_ms(-10, 1));
  drv::set_tick_lengths(1);
  EXPECT_EQ(drv::ms_to_ticks(1.0f, 1), 246);
  EXPECT_EQ(drv::ms_to_ticks_for_defaults(1.0f, 2), 246);
  EXPECT_FLOAT_EQ(drv::rpm_tick_s, 4.0e-6f);
}

TEST_F(Conversions, MillisecondsBeyondTheTickWordSaturate) {
  // The upper limit is that of an unsigned 16-bit word and the lower that of a signed one.
  EXPECT_EQ(drv::ms_to_ticks(1.0e9f, 1), 65535);
  EXPECT_EQ(drv::ms_to_ticks(-1.0e9f, 1), -32768);
  EXPECT_EQ(drv::ms_to_ticks(std::numeric_limits<float>::infinity(), 1), 65535);
  EXPECT_EQ(drv::ms_to_ticks(std::numeric_limits<float>::quiet_NaN(), 1), 0);
}

}  // namespace
