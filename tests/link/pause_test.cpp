// The link's pauses with a wait hook: the hook keeps running through long
// pauses, is never entered twice, and no pause ends early because of it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/pause.h"

namespace {

using clock_type = std::chrono::steady_clock;

int hook_calls = 0;
int hook_depth = 0;
int deepest = 0;
unsigned nested_pause_ms = 0;
std::chrono::milliseconds hook_busy{0};

void counting_hook() {
  ++hook_calls;
  ++hook_depth;
  deepest = std::max(deepest, hook_depth);
  if (hook_busy.count() > 0) std::this_thread::sleep_for(hook_busy);
  if (nested_pause_ms) drv::pause_ms(nested_pause_ms);
  --hook_depth;
}

struct WaitHook : ::testing::Test {
  drv::wait_hook_t saved = nullptr;
  void SetUp() override {
    hook_calls = hook_depth = deepest = 0;
    nested_pause_ms = 0;
    hook_busy = std::chrono::milliseconds(0);
    saved = drv::set_wait_hook(counting_hook);
  }
  void TearDown() override { drv::set_wait_hook(saved); }
};

double elapsed_ms(clock_type::time_point since) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - since).count();
}

TEST_F(WaitHook, NoPauseEndsBeforeItsLength) {
  struct case_t {
    unsigned ms;
    bool hooked;
    int hook_busy_ms;
  };
  const case_t cases[] = {
      {2, false, 0}, {2, true, 0},  {20, true, 0},  {250, true, 0},
      {5, true, 15}, {25, true, 7}, {250, false, 0},
  };
  for (const case_t& c : cases) {
    drv::set_wait_hook(c.hooked ? counting_hook : nullptr);
    hook_busy = std::chrono::milliseconds(c.hook_busy_ms);
    const auto start = clock_type::now();
    drv::pause_ms(c.ms);
    EXPECT_GE(elapsed_ms(start), c.ms) << c.ms << " ms, hook busy " << c.hook_busy_ms;
  }
}

TEST_F(WaitHook, RunsAtTheStartOfEveryPauseAndAgainThroughALongOne) {
  drv::pause_ms(2);
  EXPECT_EQ(hook_calls, 1);
  hook_calls = 0;
  drv::pause_ms(0);  // no pause, no call
  EXPECT_EQ(hook_calls, 0);
  // A sleep is never longer than a slice, so a long pause calls it many times.
  drv::pause_ms(200);
  EXPECT_GE(hook_calls, 2);
  EXPECT_EQ(deepest, 1);
}

TEST_F(WaitHook, APauseInsideTheHookDoesNotCallItAgain) {
  nested_pause_ms = 30;
  const auto start = clock_type::now();
  drv::pause_ms(50);
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(hook_calls, 1);
  // The nested pause is a plain pause; the outer one still lasts its length.
  EXPECT_GE(elapsed_ms(start), 50.0);
}

TEST_F(WaitHook, ReplacingTheHookHandsBackThePreviousOne) {
  EXPECT_EQ(drv::set_wait_hook(nullptr), &counting_hook);
  drv::pause_ms(15);
  EXPECT_EQ(hook_calls, 0);
  EXPECT_EQ(drv::set_wait_hook(counting_hook), nullptr);
}

}  // namespace
