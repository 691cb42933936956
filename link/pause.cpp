/*
 * Splits a pause into slices against one monotonic deadline and runs the installed hook between
 * them. Without a hook, or when called from inside it, the pause sleeps straight to the deadline.
 * The hook and its re-entry flag are plain globals without locking.
 */
#include "link/pause.h"

#include <cerrno>
#include <ctime>

namespace drv {

namespace {

wait_hook_t wait_hook = nullptr;
bool in_wait_hook = false;

timespec add_ms(timespec t, unsigned ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // One carry is enough because both parts are below a second: 0.7 s plus 600 ms gives 1.3e9 ns,
  // stored as 1 s and 0.3e9 ns.
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// An absolute deadline survives signal interruptions without drifting.
void sleep_until(const timespec& until) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void run_wait_hook() {
  in_wait_hook = true;
  try {
    wait_hook();
  } catch (...) {
    // Left set, the flag would keep later pauses from calling the hook.
    in_wait_hook = false;
    throw;
  }
  in_wait_hook = false;
}

}  // namespace

wait_hook_t set_wait_hook(wait_hook_t hook) {
  const wait_hook_t previous = wait_hook;
  wait_hook = hook;
  return previous;
}

void pause_ms(unsigned ms) {
  if (ms == 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const timespec until = add_ms(now, ms);
  if (!wait_hook || in_wait_hook) {
    sleep_until(until);
    return;
  }
  for (;;) {
    // Tested again each round because the hook may remove itself.
    if (wait_hook && !in_wait_hook) run_wait_hook();
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!before(now, until)) return;
    const timespec slice_end = add_ms(now, wait_slice_ms);
    if (!before(slice_end, until)) {
      sleep_until(until);
      return;
    }
    sleep_until(slice_end);
  }
}

}  // namespace drv
