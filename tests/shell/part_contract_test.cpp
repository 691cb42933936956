// The two broadcasts: order, mask copies, re-entry and nesting.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/part_contract.h"

namespace {

// One logged update: who ran it and which change bits it was given. Comparing whole lists of these
// checks order, masks and the number of calls together.
struct seen_t {
  std::string who;
  std::uint32_t mask;
  bool operator==(const seen_t&) const = default;
};

// Lets the test library print a failed comparison as a name and a hexadecimal mask.
std::ostream& operator<<(std::ostream& os, const seen_t& s) {
  return os << s.who << ":" << std::hex << s.mask;
}

// Shared by all parts and windows of a test, so the entries show the order across both groups.
struct journal_t {
  std::vector<seen_t> updates;
  std::vector<std::string> ticks;
};

struct fake_part_t final : page_part_t {
  std::string name;
  journal_t* log = nullptr;
  // Runs after the pass has been logged, so the log holds the mask as it arrived even if this
  // callback clears bits or throws.
  std::function<void(fake_part_t&)> on_pass;  // acts inside the pass
  int passes = 0;
  int inits = 0;
  std::size_t updates_before_tick = 0;  // broadcast updates logged when it last ticked

  void init() override {
    ++inits;
    update_depth = 0;
  }
  void update() override {
    // The body runs through the guard, which counts a call made during a running pass and repeats
    // the pass afterwards. Calling the body directly would recurse.
    run_update(*this, [&] {
      ++passes;
      log->updates.push_back({name, change_mask});
      if (on_pass) on_pass(*this);
    });
  }
  void tick() override {
    // Taken from the shared log, this tells whether a broadcast had finished before the tick phase
    // began.
    updates_before_tick = log->updates.size();
    log->ticks.push_back(name);
  }
};

struct fake_window_t final : broadcast_window_t {
  std::string name;
  journal_t* log = nullptr;
  window_state_t state;
  std::vector<tick_status_t> ticks_seen;

  window_state_t& broadcast_state() override { return state; }
  void update() override {
    run_update(state, [&] { log->updates.push_back({name, state.change_mask}); });
  }
  void tick() override {
    // Copied during the tick, because the caller's tick words are cleared once all targets have
    // run.
    ticks_seen.push_back(state.tick_status);
    log->ticks.push_back(name);
  }
};

struct Broadcast : ::testing::Test {
  journal_t log;
  // The pointer lists filled in SetUp point into these two vectors, so neither may change size
  // afterwards.
  std::vector<fake_part_t> parts{10};
  std::vector<fake_window_t> windows{4};
  std::vector<page_part_t*> part_ptrs;
  std::vector<broadcast_window_t*> window_ptrs;
  std::uint32_t change_mask = 0;
  tick_status_t status;

  void SetUp() override {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      parts[i].name = "p" + std::to_string(i);
      parts[i].log = &log;
      part_ptrs.push_back(&parts[i]);
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
      windows[i].name = "w" + std::to_string(i);
      windows[i].log = &log;
      window_ptrs.push_back(&windows[i]);
    }
  }
  broadcast_targets_t targets() { return {part_ptrs, window_ptrs}; }
  // Bits are added to the shared mask rather than replacing it, and the broadcast takes that same
  // variable, so an update running inside can add bits for the targets still to come.
  void broadcast(std::uint32_t bits) {
    change_mask |= bits;
    update_all(change_mask, targets());
  }
  // The expected log of an undisturbed broadcast: ten parts, then four windows, all with the same
  // mask.
  std::vector<seen_t> everyone(std::uint32_t mask) const {
    std::vector<seen_t> v;
    for (const auto& p : parts) v.push_back({p.name, mask});
    for (const auto& w : windows) v.push_back({w.name, mask});
    return v;
  }
  // After a broadcast no target may keep a mask or a raised depth. A depth left behind would make
  // the next update look like a nested call.
  void expect_all_quiet() const {
    for (const auto& p : parts) {
      EXPECT_EQ(p.change_mask, 0u) << p.name;
      EXPECT_EQ(p.dirty, 0u) << p.name;
      EXPECT_EQ(p.update_depth, 0u) << p.name;
    }
    for (const auto& w : windows) {
      EXPECT_EQ(w.state.change_mask, 0u) << w.name;
      EXPECT_EQ(w.state.update_depth, 0u) << w.name;
    }
  }
};

TEST_F(Broadcast, InitRunsEveryPartOnce) {
  init_all(targets());
  for (const auto& p : parts) EXPECT_EQ(p.inits, 1) << p.name;
}

TEST_F(Broadcast, EveryTargetSeesTheMaskOnceInFixedOrderThenItIsCleared) {
  // The zero mask belongs here: a broadcast without any bits still has to reach every target.
  for (std::uint32_t mask : {0u, change_bit::connected, change_bit::tab_changed | change_bit::leaving_tab}) {
    SCOPED_TRACE(mask);
    log.updates.clear();
    broadcast(mask);
    EXPECT_EQ(log.updates, everyone(mask));
    EXPECT_EQ(change_mask, 0u);
    expect_all_quiet();
  }
}

TEST_F(Broadcast, BitsAddedByAnUpdateReachOnlyTheTargetsAfterIt) {
  parts[3].on_pass = [&](fake_part_t&) { change_mask |= change_bit::obd_link_changed; };
  broadcast(change_bit::image_replaced);
  ASSERT_EQ(log.updates.size(), 14u);
  for (std::size_t i = 0; i < log.updates.size(); ++i) {
    const std::uint32_t expected =
        change_bit::image_replaced | (i > 3 ? change_bit::obd_link_changed : 0u);
    EXPECT_EQ(log.updates[i].mask, expected) << log.updates[i];
  }
  EXPECT_EQ(change_mask, 0u);
}

// The window's own part goes unconnected the way the shell does it: it adds
// bit 5, starts a nested broadcast and then clears the bits it handled.
TEST_F(Broadcast, NestedBroadcastReachesEveryOtherTargetOnceAndRunsThePassAgain) {
  parts[0].on_pass = [&](fake_part_t& self) {
    if (self.change_mask & change_bit::go_unconnected) {
      change_mask |= change_bit::obd_no_link;
      // This reaches part 0 again while its first pass is still running, so that call is only
      // counted. The other thirteen targets run at once with both bits.
      update_all(change_mask, targets());
      // With the handled bits gone, the repeated pass does not enter this branch again. Otherwise
      // each pass would start another broadcast.
      self.change_mask &= ~change_bit::source_lost;
    }
    self.change_mask &= ~change_bit::obd_no_link;
  };
  broadcast(change_bit::go_unconnected);

  const std::uint32_t both = change_bit::go_unconnected | change_bit::obd_no_link;
  std::vector<seen_t> expected{{"p0", change_bit::go_unconnected}};
  for (std::size_t i = 1; i < parts.size(); ++i) expected.push_back({parts[i].name, both});
  for (const auto& w : windows) expected.push_back({w.name, both});
  expected.push_back({"p0", 0});  // the counted nested call: one more pass, nothing left
  // The nested broadcast has cleared the shared mask, so when the outer one continues, the
  // remaining targets run a second time with no bits.
  for (std::size_t i = 1; i < parts.size(); ++i) expected.push_back({parts[i].name, 0});
  for (const auto& w : windows) expected.push_back({w.name, 0});
  EXPECT_EQ(log.updates, expected);
  EXPECT_EQ(parts[0].passes, 2);
  EXPECT_EQ(change_mask, 0u);
  expect_all_quiet();
}

TEST_F(Broadcast, SelfCallsFromInsideAnUpdateOnlyCountOneMorePassEach) {
  for (int calls : {1, 2}) {
    SCOPED_TRACE(calls);
    fake_part_t& p = parts[5];
    p.passes = 0;
    int made = 0;
    p.on_pass = [&](fake_part_t& self) {
      // The counter lives outside the callback, so the first pass makes all the calls and the
      // repeated ones make none. If every pass made its own calls, the update would never end.
      while (made < calls) {
        ++made;
        const int before = self.passes;
        self.update();
        EXPECT_EQ(self.passes, before);  // returned at once
      }
    };
    p.dirty = 0x4;
    p.update();
    // Two calls from inside the first pass lead to two further passes, three in all. They are not
    // merged into one.
    EXPECT_EQ(p.passes, 1 + calls);
    EXPECT_EQ(p.update_depth, 0u);
    EXPECT_EQ(p.dirty, 0u);
  }
}

TEST_F(Broadcast, AThrowingUpdateLeavesNoRaisedDepthAndNoStaleMask) {
  bool fail = true;
  parts[2].on_pass = [&](fake_part_t&) {
    if (fail) throw std::runtime_error("update failed");
  };
  EXPECT_THROW(broadcast(change_bit::connected), std::runtime_error);
  // The bits of the failed broadcast are dropped, not kept for the next one, which must deliver
  // image_replaced alone.
  EXPECT_EQ(change_mask, 0u);
  EXPECT_EQ(parts[2].update_depth, 0u);
  EXPECT_EQ(parts[2].change_mask, 0u);
  // Parts 0, 1 and 2 are in the log; part 2 was logged before its callback threw.
  EXPECT_EQ(log.updates.size(), 3u);  // the rest of that broadcast is skipped

  fail = false;
  log.updates.clear();
  broadcast(change_bit::image_replaced);
  EXPECT_EQ(log.updates, everyone(change_bit::image_replaced));
}

// The exception leaves part 7, the nested broadcast, part 0's running pass and the outer broadcast
// in turn. Each level has to put back its own depth and mask on the way out.
TEST_F(Broadcast, ThrowInsideNestedBroadcastRestoresEveryDepth) {
  parts[0].on_pass = [&](fake_part_t& self) {
    if (self.change_mask & change_bit::go_unconnected) {
      change_mask |= change_bit::obd_no_link;
      update_all(change_mask, targets());
    }
  };
  parts[7].on_pass = [&](fake_part_t&) { throw std::runtime_error("inner"); };
  EXPECT_THROW(broadcast(change_bit::go_unconnected), std::runtime_error);
  expect_all_quiet();
  EXPECT_EQ(change_mask, 0u);
}

TEST_F(Broadcast, TickRunsPartsThenWindowsWithCopiesAndClearsTheTickWords) {
  // In order: frame bits, tick bits, tick count and poll count. The first two describe this tick
  // only and are cleared afterwards; the counts run on.
  status = {frame_bit::live, tick_bit::timer | tick_bit::poll, 40, 10};
  tick_all(change_mask, status, 0, targets());
  std::vector<std::string> expected;
  for (const auto& p : parts) expected.push_back(p.name);
  for (const auto& w : windows) expected.push_back(w.name);
  EXPECT_EQ(log.ticks, expected);
  EXPECT_TRUE(log.updates.empty());
  for (const auto& w : windows) {
    ASSERT_EQ(w.ticks_seen.size(), 1u);
    EXPECT_EQ(w.ticks_seen[0].frame_bits, frame_bit::live);
    EXPECT_EQ(w.ticks_seen[0].tick_bits, tick_bit::timer | tick_bit::poll);
    EXPECT_EQ(w.ticks_seen[0].tick_count, 40u);
    EXPECT_EQ(w.ticks_seen[0].poll_count, 10u);
  }
  EXPECT_EQ(status.frame_bits, 0u);
  EXPECT_EQ(status.tick_bits, 0u);
  EXPECT_EQ(status.tick_count, 40u);
  EXPECT_EQ(status.poll_count, 10u);
}

TEST_F(Broadcast, AReplaySampleReloadsTheImageBeforeAnyTickUnlessVisualisationOnly) {
  struct case_t {
    std::uint8_t trip_flags;
    bool broadcast;
  };
  for (const case_t c : {case_t{trip_flag::loaded | trip_flag::playing, true},
                         case_t{trip_flag::loaded | trip_flag::playing | trip_flag::viz_only, false}}) {
    SCOPED_TRACE(c.trip_flags);
    log = {};
    // Set again for each case, because the previous tick has cleared both words.
    status.frame_bits = frame_bit::replay;
    status.tick_bits = tick_bit::timer | tick_bit::poll;
    tick_all(change_mask, status, c.trip_flags, targets());
    if (c.broadcast) {
      EXPECT_EQ(log.updates, everyone(change_bit::image_replaced));
      // The first part to tick already finds all 14 updates in the log, so no target ticks on the
      // old image.
      EXPECT_EQ(parts[0].updates_before_tick, log.updates.size());
    } else {
      EXPECT_TRUE(log.updates.empty());
    }
    // The visualisation flag holds back only the reload; parts and windows tick in both cases.
    EXPECT_EQ(log.ticks.size(), parts.size() + windows.size());
    EXPECT_EQ(change_mask, 0u);
    EXPECT_EQ(status.frame_bits, 0u);
  }
}

// If the words survived the exception, the next tick would handle the same frame and timer bits
// again. The count of 7 must stay.
TEST_F(Broadcast, AThrowingTickStillClearsTheTickWords) {
  struct bad_t final : page_part_t {
    void init() override {}
    void update() override {}
    void tick() override { throw std::runtime_error("tick"); }
  } bad;
  std::vector<page_part_t*> list{&bad};
  status = {frame_bit::none, tick_bit::timer, 7, 1};
  EXPECT_THROW(tick_all(change_mask, status, 0, {list, {}}), std::runtime_error);
  EXPECT_EQ(status.frame_bits, 0u);
  EXPECT_EQ(status.tick_bits, 0u);
  EXPECT_EQ(status.tick_count, 7u);
}

}  // namespace

// A page's screen over a run of ticks: each fresh tick brings a new reading;
// out of sight nothing is shown, and in sight the screen holds the latest
// reading, shown once for each reading or sight that needs it.
TEST(LiveView, ShowsTheLatestReadingOnlyInSightAndOnceOnComingIntoSight) {
  struct step_t {
    bool fresh, seen;
    bool shows;
  };
  // Three readings arrive out of sight, numbers 3 to 5. Coming into sight then shows number 5 in a
  // single call, and the following tick in sight shows nothing.
  const step_t steps[] = {
      {false, true, false},  // nothing came yet
      {true, true, true},    {false, true, false}, {true, true, true},
      {true, false, false},  // out of sight: three readings pass
      {false, false, false}, {true, false, false}, {true, false, false},
      {false, true, true},   // comes into sight between readings
      {false, true, false},  {true, false, false},
      {true, true, true},    // comes into sight with a reading
      {false, false, false}, {false, true, false},  // out and back with nothing new
  };
  live_view_t view;
  int reading = 0, shown = 0, shows = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const step_t& s = steps[i];
    if (s.fresh) ++reading;
    const int shows_before = shows;
    show_live(view, s.fresh, s.seen, [&] {
      shown = reading;
      ++shows;
    });
    // Counting the calls in each step catches a reading that is shown twice, which comparing the
    // shown value alone would miss.
    EXPECT_EQ(shows - shows_before, s.shows ? 1 : 0);
    if (s.seen) {
      EXPECT_EQ(shown, reading);
    }
    // The flag means that a reading has arrived which the screen does not hold yet. It is set in
    // sight or out of it and cleared by a show.
    EXPECT_EQ(view.behind, reading > shown);
  }
}

TEST(LiveView, AShowThatThrowsIsShownAgainAtTheNextTickInSight) {
  live_view_t view;
  int tries = 0;
  const auto failing = [&] {
    ++tries;
    throw std::runtime_error("show");
  };
  EXPECT_THROW(show_live(view, true, true, failing), std::runtime_error);
  // The flag may only be cleared after the show has returned, or the reading that failed to appear
  // would be lost.
  EXPECT_TRUE(view.behind);
  int shows = 0;
  // Out of sight the retry has to wait, and the flag stays set.
  show_live(view, false, false, [&] { ++shows; });
  EXPECT_EQ(shows, 0);
  // No fresh reading comes with this tick; the flag left by the failed show is enough to bring the
  // screen up to date.
  show_live(view, false, true, [&] { ++shows; });
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(tries, 1);
  EXPECT_FALSE(view.behind);
}
