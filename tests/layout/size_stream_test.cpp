/*
 * Checks the stream that turns an extent into channel values by straight lines between rows. Rows
 * go in by rising key, close ends the adding, compute sets the outputs for one extent, and out
 * holds them until the next compute. A row of zeros at key 0 is implied, so one row is enough for
 * a line, and beyond the last key the last line goes on. Results at a key must equal the row
 * exactly, because truncating a value just below it would lose a pixel.
 */
#include "layout/size_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

size_stream_t worked_example() {
  size_stream_t s(3);
  s.add(400, 255, 145, 16).add(800, 615, 185, 20);
  s.close();
  return s;
}

struct example_case_t {
  long double x;
  std::int32_t segment;
  long double out[3];
};

// At 600, halfway between the keys, channel 0 is 255 + 360 x 200 / 400 = 435; at 1000 the same
// slope gives 615 + 180 = 795. A key belongs to the segment that starts there, so 400 is already
// in segment 1.
TEST(SizeStream, WorkedExampleAtEveryExtent) {
  const example_case_t cases[] = {
      {0, 0, {0, 0, 0}},           {200, 0, {127.5L, 72.5L, 8}}, {400, 1, {255, 145, 16}},
      {600, 1, {435, 165, 18}},    {800, 2, {615, 185, 20}},     {1000, 2, {795, 205, 22}},
  };
  size_stream_t s = worked_example();
  for (const auto& c : cases) {
    s.compute(c.x);
    EXPECT_EQ(s.cur_segment(), c.segment) << "x = " << static_cast<double>(c.x);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.out()[i], c.out[i]) << "x = " << static_cast<double>(c.x) << " ch " << i;
  }
  // The breakpoints include the implied 0, while rows and values count just what was added.
  EXPECT_EQ(s.breakpoints(), (std::vector<long double>{0, 400, 800}));
  EXPECT_EQ(s.rows(), 2u);
  EXPECT_EQ(s.values(), (std::vector<std::int32_t>{255, 145, 16, 615, 185, 20}));
}

// Rows of the main window's tables where a slope rounded before multiplying
// gave one unit in the last place less than the integer, which truncated one
// pixel short at the design size.
struct design_case_t {
  const char* what;
  std::int32_t key;
  std::int32_t value;
};

TEST(SizeStream, DesignSizeGivesTheRowExactly) {
  const design_case_t cases[] = {
      {"PanelP2 width under PanelDown", 805, 112},
      {"PanelInj1 top under PanelDiagWtr", 297, 47},
      {"one pixel over 115", 115, 1},
      {"PanelAllTabs left, normal screen", 805, 75},
      {"welcome menu left", 805, -74},
  };
  for (const auto& c : cases) {
    size_stream_t s(1);
    s.add(c.key, c.value).close();
    s.compute(c.key);
    // Compared before the cast as well as after it: 111.99 would become 111, and -73.99 would
    // become -73.
    EXPECT_EQ(s.out()[0], static_cast<long double>(c.value)) << c.what;
    EXPECT_EQ(static_cast<std::int32_t>(s.out()[0]), c.value) << c.what;
  }
}

TEST(SizeStream, EveryKeyReproducesEveryValue) {
  // Every design extent up to 1000 and every value a table could give there.
  std::vector<std::int32_t> values;
  for (std::int32_t v = -200; v <= 1000; ++v) values.push_back(v);
  for (std::int32_t key = 1; key <= 1000; ++key) {
    // One stream per key carries all 1201 values as channels, about 1.2 million comparisons in
    // all; ASSERT stops at the first mismatch.
    size_stream_t s(static_cast<unsigned>(values.size()));
    s.add_row(key, values).close();
    s.compute(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(s.out()[i], static_cast<long double>(values[i])) << "key " << key << " value " << values[i];
    }
  }
}

TEST(SizeStream, MultiRowStreamGivesEachRowAtItsKey) {
  size_stream_t s(2);
  const std::int32_t keys[] = {115, 297, 579, 805, 1213};
  const std::int32_t a[] = {1, 47, 112, 588, 7};
  const std::int32_t b[] = {-3, 0, 111, 805, 1000};
  for (int r = 0; r < 5; ++r) s.add(keys[r], a[r], b[r]);
  s.close();
  for (int r = 0; r < 5; ++r) {
    s.compute(keys[r]);
    EXPECT_EQ(s.out()[0], a[r]) << "key " << keys[r];
    EXPECT_EQ(s.out()[1], b[r]) << "key " << keys[r];
  }
}

TEST(SizeStream, SingleRowScalesFromZero) {
  size_stream_t s(3);
  s.add(805, 0, 805, 0).close();
  s.compute(1000);
  EXPECT_EQ(s.out(), (std::vector<long double>{0, 1000, 0}));
  s.compute(0);
  EXPECT_EQ(s.out(), (std::vector<long double>{0, 0, 0}));
}

TEST(SizeStream, ValuesBeyondTheChannelsAreIgnored) {
  size_stream_t s(2);
  s.add(100, 5, 7, 9, 11).close();
  s.compute(200);
  EXPECT_EQ(s.out(), (std::vector<long double>{10, 14}));
  EXPECT_EQ(s.last_values(), (std::vector<long double>{5, 7}));
}

TEST(SizeStream, CopyIsIndependentOfItsSource) {
  size_stream_t src(1);
  src.add(100, 50);
  size_stream_t copy = src;
  src.add(200, 300);
  src.close();
  copy.close();
  EXPECT_EQ(copy.breakpoints().size(), 2u);
  // The copy's last key is 100, so its line runs on to 100 at 200, where the source has a row of
  // its own with 300.
  copy.compute(200);
  src.compute(200);
  EXPECT_EQ(copy.out()[0], 100);
  EXPECT_EQ(src.out()[0], 300);
}

TEST(SizeStream, ClosingTwiceChangesNoResult) {
  size_stream_t s = worked_example();
  s.close();
  EXPECT_EQ(s.rows(), 2u);
  for (long double x : {0.0L, 300.0L, 800.0L, 1000.0L}) {
    size_stream_t once = worked_example();
    once.compute(x);
    s.compute(x);
    EXPECT_EQ(s.out(), once.out());
  }
}

// Streams live as long as the window: a closed one keeps no room grown row
// by row beyond what it holds.
TEST(SizeStream, AClosedStreamKeepsNoSpareRoom) {
  size_stream_t s = worked_example();
  s.close();
  EXPECT_EQ(s.breakpoints().capacity(), s.breakpoints().size());
  EXPECT_EQ(s.values().capacity(), s.values().size());
}

TEST(SizeStream, StreamWithoutRowsComputesZero) {
  // Even without rows, out has one zero for each channel, so a reader can index it.
  size_stream_t s(3);
  s.close();
  EXPECT_EQ(s.rows(), 0u);
  EXPECT_TRUE(s.values().empty());
  s.compute(500);
  EXPECT_EQ(s.out(), (std::vector<long double>{0, 0, 0}));
}

TEST(SizeStream, NoChannelsTakesRowsAndComputesNothing) {
  size_stream_t s(0);
  // A row without values is enough here, and surplus values are dropped; the keys still count: 0,
  // 10 and 20.
  s.add(10).add(20, 1, 2);
  s.close();
  s.compute(15);
  EXPECT_EQ(s.breakpoints().size(), 3u);
  EXPECT_TRUE(s.out().empty());
}

TEST(SizeStream, ExtentsOutsideTheSegmentsStayOnTheLines) {
  // Before the close, at or past the last key, the last line goes on; below
  // 0 the first line does. Neither reads past the segments.
  size_stream_t s(1);
  s.add(400, 200).add(800, 600);
  // The last line has slope 400 / 400 = 1, giving 600 + 200 = 800.
  s.compute(1000);
  EXPECT_EQ(s.out()[0], 800);
  // The first line has slope 200 / 400, giving -50.
  s.compute(-100);
  EXPECT_EQ(s.out()[0], -50);
}

TEST(SizeStream, BrokenRowsAreRefused) {
  size_stream_t s(2);
  EXPECT_THROW(s.add(0, 1, 2), std::invalid_argument);
  EXPECT_THROW(s.add(-5, 1, 2), std::invalid_argument);
  // NaN compares false with everything, so a plain key <= last test would let it through.
  EXPECT_THROW(s.add(std::numeric_limits<long double>::quiet_NaN(), 1, 2), std::invalid_argument);
  s.add(100, 1, 2);
  // Keys must rise strictly, since two rows at one key would leave a segment of length 0 to divide
  // by.
  EXPECT_THROW(s.add(100, 1, 2), std::invalid_argument);
  EXPECT_THROW(s.add(50, 1, 2), std::invalid_argument);
  // Too few values are refused, whereas surplus ones are dropped.
  EXPECT_THROW(s.add(200, 1), std::invalid_argument);
  s.close();
  EXPECT_THROW(s.add(300, 1, 2), std::invalid_argument);
  // The refused rows left the stream as it was.
  EXPECT_EQ(s.breakpoints(), (std::vector<long double>{0, 100}));
}

}  // namespace
