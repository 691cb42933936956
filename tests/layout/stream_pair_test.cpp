/*
 * Checks how a horizontal and a vertical stream are scaled together and then reconciled. Rows go
 * in through h() and v(), close() ends the adding, and compute() fills out() on each side; a
 * channel whose min flag is set then gets the smaller of its two outputs on both. The later tests
 * cover pairs that can be switched off and pairs kept by name.
 */
#include "layout/stream_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using outs_t = std::vector<long double>;

// A pair whose h gives `h` at width 100 and whose v gives `v` at height 100.
size_stream_pair_t pair_giving(const outs_t& h, const outs_t& v) {
  size_stream_pair_t p(static_cast<unsigned>(h.size()));
  std::vector<std::int32_t> hr, vr;
  // Rows hold integers, so each wanted output is stored ten times over at key 1000: 805 becomes
  // 8050, and at size 100 that gives 8050 * 100 / 1000 = 805.
  for (long double x : h) hr.push_back(static_cast<std::int32_t>(x * 10));
  for (long double x : v) vr.push_back(static_cast<std::int32_t>(x * 10));
  p.h().add_row(1000, hr);
  p.v().add_row(1000, vr);
  p.h().close();
  p.v().close();
  return p;
}

struct min_case_t {
  const char* what;
  outs_t h, v;
  std::vector<int> flags;
  outs_t want_h, want_v;
};

TEST(StreamPair, FlaggedChannelsTakeTheSmallerAxis) {
  const min_case_t cases[] = {
      {"font follows the smaller axis", {0, 805, 12}, {10, 580, 9}, {2}, {0, 805, 9}, {10, 580, 9}},
      {"h smaller", {0, 805, 7}, {10, 580, 9}, {2}, {0, 805, 7}, {10, 580, 7}},
      {"equal outputs stay", {3, 4, 5}, {6, 7, 5}, {2}, {3, 4, 5}, {6, 7, 5}},
      {"no flag, no change", {0, 805, 12}, {10, 580, 9}, {}, {0, 805, 12}, {10, 580, 9}},
      {"every channel flagged", {1, 20, 3}, {2, 10, 3}, {0, 1, 2}, {1, 10, 3}, {1, 10, 3}},
  };
  for (const auto& c : cases) {
    size_stream_pair_t p = pair_giving(c.h, c.v);
    for (int f : c.flags) p.set_min_flag(f, 1);
    p.compute(100, 100);
    EXPECT_EQ(p.h().out(), c.want_h) << c.what;
    EXPECT_EQ(p.v().out(), c.want_v) << c.what;
  }
}

TEST(StreamPair, UncomparableOutputsKeepTheHorizontalOne) {
  size_stream_pair_t p = pair_giving({1}, {2});
  p.set_min_flag(0, 1);
  // An ordering comparison with NaN is false, so the result hangs on the side that is kept then: h
  // stays, and the 2 on the vertical side is overwritten with NaN.
  p.compute(std::numeric_limits<long double>::quiet_NaN(), 100);
  EXPECT_TRUE(std::isnan(p.h().out()[0]));
  EXPECT_TRUE(std::isnan(p.v().out()[0]));
}

TEST(StreamPair, FlagsSetClearAndChain) {
  size_stream_pair_t p(9);
  size_stream_pair_t& same = p.set_min_flag(2, 1).set_min_flag(3, 7).set_min_flag(4, 1);
  EXPECT_EQ(&same, &p);
  // The flag is kept as the number given, not reduced to 0 or 1.
  EXPECT_EQ(p.min_flag(3), 7);
  p.set_min_flag(3, 0);
  EXPECT_EQ(p.min_flag(3), 0);
  p.min_flag(8) = 1;
  EXPECT_EQ(p.min_flag(8), 1);
  EXPECT_EQ(p.channels(), 9u);
  EXPECT_EQ(p.h().channels(), 9u);
  EXPECT_EQ(p.v().channels(), 9u);
}

TEST(StreamPair, StreamWithFewerChannelsCopiedInIsSafe) {
  size_stream_pair_t p(3);
  p.set_min_flag(2, 1);
  // The flag stays on channel 2 while h now has channel 0 alone, so compute() must not reach for a
  // partner there; v keeps its 3.
  p.h() = size_stream_t(1);
  p.h().add(10, 5).close();
  p.v().add(10, 1, 2, 3).close();
  p.compute(10, 10);
  EXPECT_EQ(p.h().out(), (outs_t{5}));
  EXPECT_EQ(p.v().out(), (outs_t{1, 2, 3}));
}

TEST(SwitchStreamPair, DisabledOnesAreNeverComputed) {
  switch_size_stream_pair_t on(2, 1), off(2, 0);
  for (auto* p : {&on, &off}) {
    p->h().add(100, 10, 20).close();
    p->v().add(100, 30, 40).close();
    p->compute(200, 300);
  }
  EXPECT_EQ(on.h().out(), (outs_t{20, 40}));
  EXPECT_EQ(on.v().out(), (outs_t{90, 120}));
  // A switched-off pair still has one output per channel, left at zero.
  EXPECT_EQ(off.h().out(), (outs_t{0, 0}));
  EXPECT_EQ(off.v().out(), (outs_t{0, 0}));
  EXPECT_EQ(off.enabled(), 0);
}

TEST(NamedStreams, GetKeepsAnExistingStream) {
  child_anonymous_resizer_t named;
  switch_size_stream_pair_t& first = named.get("Settings", 15, 1);
  first.set_min_flag(2, 1);
  first.h().add(300, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // The name exists already, so the 2 and the 0 are ignored: the pair stays at 15 channels and
  // enabled.
  switch_size_stream_pair_t& again = named.get("Settings", 2, 0);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.channels(), 15u);
  EXPECT_EQ(again.enabled(), 1);
  EXPECT_EQ(again.min_flag(2), 1);
  EXPECT_EQ(again.h().breakpoints().size(), 2u);
  EXPECT_EQ(&named.find("Settings"), &first);
}

TEST(NamedStreams, NamesAreExactAndIndependent) {
  child_anonymous_resizer_t named;
  named.get("LegendCor-", 22, 1);
  named.get("legendcor-", 2, 1);
  EXPECT_EQ(named.find("LegendCor-").channels(), 22u);
  EXPECT_EQ(named.find("legendcor-").channels(), 2u);
  EXPECT_THROW(named.find("Legend"), std::out_of_range);
}

}  // namespace
