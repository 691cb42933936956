// The heartbeat: counters, poll ticks, live polling and replay steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/timer_loop.h"

namespace {

// Drives timer_tick one tick at a time against a scripted link and checks what it reports and
// which link calls it makes. The fake stands in for the port and the recording: tests set its
// plain fields, and it logs the port calls in order and the restored samples apart from them. The
// fixture owns the status, flags and index that timer_tick updates, so these carry over from tick
// to tick. Since work falls on every fourth tick, the tests step in groups of four, three quiet
// ticks and then the one that acts.
struct fake_link_t final : tick_link_t {
  bool online = false;
  bool answers = true;
  std::uint32_t samples = 0;
  std::vector<std::string> calls;
  std::vector<std::uint32_t> restored;
  std::vector<bool> restored_viz;

  bool is_online() override { return online; }
  bool poll_readings() override {
    calls.push_back("poll");
    return answers;
  }
  void request_readings() override { calls.push_back("request"); }
  std::uint32_t trip_count() override { return samples; }
  bool restore(std::uint32_t i, bool viz) override {
    // An index at or past the end is refused and not recorded, so restored holds just the samples
    // that were really applied.
    if (i >= samples) return false;
    restored.push_back(i);
    restored_viz.push_back(viz);
    return true;
  }
  std::uint32_t writes = 0;
  bool unconfirmed = false;
  bool confirm_takes = true;  // false: the read-back is cut short
  std::uint32_t write_count() override { return writes; }
  bool writes_unconfirmed() override { return unconfirmed; }
  void confirm_writes() override {
    calls.push_back("confirm");
    // The count moves even when the read-back fails, so the code under test sees its own resend as
    // a fresh write.
    ++writes;  // a resend
    if (confirm_takes) unconfirmed = false;
  }
};

struct TimerLoop : ::testing::Test {
  tick_status_t status;
  fake_link_t link;
  std::uint8_t trip_flags = 0;
  std::uint32_t trip_index = 0;

  // One tick followed by what the tick broadcast does to words 0 and 1.
  tick_status_t tick() {
    timer_tick(status, trip_flags, trip_index, link);
    // The copy must be taken before the bits are cleared, or tests would see zeros. The counters
    // are left alone and keep running.
    const tick_status_t seen = status;
    status.frame_bits = 0;
    status.tick_bits = 0;
    return seen;
  }
};

TEST_F(TimerLoop, EveryFourthTickIsAPollTick) {
  for (std::uint32_t n = 1; n <= 8; ++n) {
    const tick_status_t s = tick();
    // Ticks 4 and 8 are the poll ticks here, so poll_count reads 0 up to tick 3, 1 from tick 4 and
    // 2 at tick 8.
    const bool poll = n % 4 == 0;
    EXPECT_EQ(s.tick_bits, poll ? 3u : 1u) << n;
    EXPECT_EQ(s.frame_bits, frame_bit::none) << n;
    EXPECT_EQ(s.tick_count, n);
    EXPECT_EQ(s.poll_count, n / 4) << n;
  }
  EXPECT_TRUE(link.calls.empty());  // offline: the port is never touched
}

TEST_F(TimerLoop, OnlinePollCollectsThenRequestsWhateverThePollGave) {
  link.online = true;
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    link.answers = answers;
    link.calls.clear();
    // Each round takes exactly four ticks, so the second starts in the same phase without
    // resetting status.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tick().frame_bits, frame_bit::none);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(tick().frame_bits, answers ? frame_bit::live : frame_bit::none);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"poll", "request"}));
  }
}

TEST_F(TimerLoop, ReplayAppliesOneSamplePerPollTickAndStopsOrWrapsAtTheEnd) {
  struct case_t {
    bool loop;
    std::vector<std::uint32_t> applied;
  };
  // Five poll ticks meet three samples: without loop the last two apply nothing, with loop they
  // apply 0 and 1 again.
  for (const case_t& c : {case_t{false, {0, 1, 2}}, case_t{true, {0, 1, 2, 0, 1}}}) {
    SCOPED_TRACE(c.loop);
    // This also puts the link back offline, so replay is shown to run without a connection. Status
    // is not reset, but 20 ticks per case keep the phase.
    link = {};
    link.samples = 3;
    trip_index = 0;
    trip_flags = trip_flag::loaded | trip_flag::playing | (c.loop ? trip_flag::loop : 0);
    std::vector<std::uint32_t> replay_ticks;
    for (int poll = 0; poll < 5; ++poll) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(tick().frame_bits, frame_bit::none);
      const tick_status_t s = tick();
      if (s.frame_bits == frame_bit::replay) replay_ticks.push_back(s.poll_count);
    }
    EXPECT_EQ(link.restored, c.applied);
    EXPECT_EQ(replay_ticks.size(), c.applied.size());
    if (!c.loop) {
      // The index rests one past the last sample, equal to the sample count.
      EXPECT_EQ(trip_index, 3u);
    }
  }
}

TEST_F(TimerLoop, ReplayStartsAtTheSliderIndexAndPassesVisualisationOnly) {
  link.samples = 10;
  trip_index = 6;
  trip_flags = trip_flag::loaded | trip_flag::playing | trip_flag::viz_only;
  for (int i = 0; i < 4; ++i) tick();
  EXPECT_EQ(link.restored, (std::vector<std::uint32_t>{6}));
  EXPECT_EQ(link.restored_viz, (std::vector<bool>{true}));
  EXPECT_EQ(trip_index, 7u);

  trip_flags = trip_flag::loaded;  // paused: nothing moves
  // Eight ticks hold two poll ticks, so a replay still running would have reached index 9.
  for (int i = 0; i < 8; ++i) tick();
  EXPECT_EQ(trip_index, 7u);
}

TEST_F(TimerLoop, LiveFrameAndReplaySampleOnTheSameTick) {
  link.online = true;
  link.samples = 1;
  trip_flags = trip_flag::loaded | trip_flag::playing;
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(tick().frame_bits, frame_bit::live | frame_bit::replay);
}

// A write is read back once the writes have paused for a second of ticks,
// between collecting the live answer and sending the next request; never
// offline or with a recording loaded. A read-back cut short is tried again
// after as long.
TEST_F(TimerLoop, WritesAreConfirmedOnceTheyPauseAndOnlyOnline) {
  struct case_t {
    const char* name;
    bool online;
    std::uint8_t trip;
    bool takes;
    unsigned confirms;  // in 200 ticks after the write
  };
  const case_t cases[] = {
      {"online", true, 0, true, 1},
      {"read-back cut short", true, 0, false, 3},
      {"offline", false, 0, true, 0},
      {"recording loaded", true, trip_flag::loaded, true, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    status = {};
    link = {};
    link.online = c.online;
    link.confirm_takes = c.takes;
    trip_flags = c.trip;
    // Two full poll rounds without writes, ending on a poll tick, so the write below comes at a
    // known phase.
    for (int i = 0; i < 8; ++i) tick();
    link.calls.clear();
    link.writes = 1;
    link.unconfirmed = true;
    // The first tick that can notice the new write count is the next one, tick 9.
    const std::uint32_t written_at = status.tick_count + 1;
    std::vector<std::uint32_t> confirmed_at;
    for (int i = 0; i < 200; ++i) {
      // Remembering the old length limits the scan to calls made by this tick, so each confirm is
      // paired with the right tick count.
      const std::size_t before = link.calls.size();
      tick();
      for (std::size_t k = before; k < link.calls.size(); ++k) {
        if (link.calls[k] != "confirm") continue;
        confirmed_at.push_back(status.tick_count);
        // The asserts guard the neighbour lookups: k - 1 would wrap at zero and k + 1 could run
        // off the end.
        ASSERT_GE(k, 1u);
        EXPECT_EQ(link.calls[k - 1], "poll");
        ASSERT_LT(k + 1, link.calls.size());
        EXPECT_EQ(link.calls[k + 1], "request");
      }
    }
    ASSERT_EQ(confirmed_at.size(), c.confirms);
    // The first gap runs from the write, later ones from the previous read-back, whose resend
    // starts the quiet time anew.
    std::uint32_t last = written_at;
    for (const std::uint32_t at : confirmed_at) {
      EXPECT_GE(at - last, confirm_quiet_ticks);
      EXPECT_LT(at - last, confirm_quiet_ticks + 4);  // the next poll tick
      last = at;
    }
  }
}

// Writes that go on put the read-back off until they pause.
TEST_F(TimerLoop, WritesThatGoOnPutTheReadBackOff) {
  link.online = true;
  link.unconfirmed = true;
  for (std::uint32_t i = 0; i < 3 * confirm_quiet_ticks; ++i) {
    // A write every 10 ticks keeps restarting the quiet time, which holds only while
    // confirm_quiet_ticks is well above 10.
    if (i % 10 == 0) ++link.writes;
    tick();
  }
  EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "confirm"), 0);
  // The four extra ticks make sure a poll tick falls after the quiet time. The read-back then
  // clears unconfirmed, so no second one follows.
  for (std::uint32_t i = 0; i < confirm_quiet_ticks + 4; ++i) tick();
  EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "confirm"), 1);
}

}  // namespace
