// The wait pump: when it lets the window's events run during a link wait,
// and that nothing runs it twice.
#include "shell/link_pump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

struct fake_clock_t {
  link_pump_t::clock_type::time_point t{};
  link_pump_t::clock_type::time_point operator()() const { return t; }
};

TEST(LinkPump, PumpsOnlyWhenTheLoopHasWaitedLongEnough) {
  enum class act_t { handler, wait };
  struct step_t {
    int advance_ms;
    act_t act;
    std::uint64_t pumps_after;
  };
  // Interval 16 ms. A handler of a few 2 ms waits never pumps; a long one
  // pumps once per interval, counted from the last pump.
  const std::vector<step_t> steps = {
      {1000, act_t::handler, 0},  // long idle before: the loop was free
      {2, act_t::wait, 0},        {2, act_t::wait, 0},  {2, act_t::wait, 0},
      {9, act_t::wait, 0},        // 15 ms into the handler
      {1, act_t::wait, 1},        // 16 ms: pump
      {10, act_t::wait, 1},       {5, act_t::wait, 1},  {1, act_t::wait, 2},
      {40, act_t::handler, 2},    // the next handler starts afresh
      {15, act_t::wait, 2},       {20, act_t::wait, 3},
  };
  fake_clock_t clock;
  int pumped = 0;
  link_pump_t pump([&] { ++pumped; }, 16ms, std::ref(clock));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    clock.t += std::chrono::milliseconds(steps[i].advance_ms);
    if (steps[i].act == act_t::handler)
      pump.handler_started();
    else
      pump.on_wait();
    EXPECT_EQ(pump.pumps(), steps[i].pumps_after) << "step " << i;
  }
  EXPECT_EQ(static_cast<std::uint64_t>(pumped), pump.pumps());
}

TEST(LinkPump, IsMarkedBusyWhilePumpingAndNeverRunsTwice) {
  fake_clock_t clock;
  link_pump_t* self = nullptr;
  std::vector<bool> seen_busy;
  link_pump_t pump(
      [&] {
        seen_busy.push_back(self->pumping());
        // What runs inside the pump can neither pump again nor pass for a
        // fresh handler.
        clock.t += 100ms;
        self->on_wait();
        self->handler_started();
      },
      16ms, std::ref(clock));
  self = &pump;
  clock.t += 20ms;
  pump.on_wait();
  EXPECT_EQ(pump.pumps(), 1u);
  EXPECT_EQ(seen_busy, std::vector<bool>{true});
  EXPECT_FALSE(pump.pumping());
  // The interval counts from the end of the last pump.
  clock.t += 15ms;
  pump.on_wait();
  EXPECT_EQ(pump.pumps(), 1u);
  clock.t += 1ms;
  pump.on_wait();
  EXPECT_EQ(pump.pumps(), 2u);
}

TEST(LinkPump, AThrowingPumpLeavesItReady) {
  fake_clock_t clock;
  bool fail = true;
  link_pump_t pump(
      [&] {
        if (fail) throw std::runtime_error("boom");
      },
      16ms, std::ref(clock));
  clock.t += 20ms;
  EXPECT_THROW(pump.on_wait(), std::runtime_error);
  EXPECT_FALSE(pump.pumping());
  fail = false;
  clock.t += 20ms;
  pump.on_wait();
  EXPECT_EQ(pump.pumps(), 2u);
}

// A handler that pumped is a long operation: when it ends, the events that
// came in after its last pump go through the pump once more (for the window
// to drop the input among them), once. A short handler ends with no pump.
TEST(LinkPump, ALongOperationEndsWithOneMorePump) {
  fake_clock_t clock;
  std::vector<bool> busy_when_pumped;
  link_pump_t* self = nullptr;
  link_pump_t pump([&] { busy_when_pumped.push_back(self->pumping()); }, 16ms, std::ref(clock));
  self = &pump;
  pump.handler_started();
  clock.t += 5ms;
  pump.on_wait();
  EXPECT_FALSE(pump.long_operation());
  EXPECT_FALSE(pump.handler_ended());
  EXPECT_EQ(pump.pumps(), 0u);

  pump.handler_started();
  clock.t += 20ms;
  pump.on_wait();
  EXPECT_TRUE(pump.long_operation());
  EXPECT_TRUE(pump.handler_ended());
  EXPECT_EQ(pump.pumps(), 2u);
  EXPECT_EQ(busy_when_pumped, (std::vector<bool>{true, true}));
  EXPECT_FALSE(pump.long_operation());
  EXPECT_FALSE(pump.handler_ended());
  EXPECT_EQ(pump.pumps(), 2u);
}

}  // namespace
