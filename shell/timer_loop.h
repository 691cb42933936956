// One tick of the 20 ms heartbeat, apart from the window that owns the timer.
#pragma once

#include <cstdint>

#include "shell/part_contract.h"

// What a tick needs of the controller link and of the loaded drive recording.
class tick_link_t {
 public:
  virtual bool is_online() = 0;
  // Collects the answer to the previous request; true when it was stored.
  virtual bool poll_readings() = 0;
  virtual void request_readings() = 0;
  virtual std::uint32_t trip_count() = 0;
  // Applies replay sample i; false when i is out of range.
  virtual bool restore(std::uint32_t index, bool viz_only) = 0;
  // Parameter writes made so far, and whether any is not yet confirmed.
  virtual std::uint32_t write_count() = 0;
  virtual bool writes_unconfirmed() = 0;
  // Reads back what was written, sends what was lost once more and keeps
  // what it found for the caller to report.
  virtual void confirm_writes() = 0;

 protected:
  ~tick_link_t() = default;
};

// About a second of ticks without a parameter write before the writes are
// read back; a read-back cut short is tried again after as long.
inline constexpr std::uint32_t confirm_quiet_ticks = 50;

// Fills words 0 and 1 of `status` and advances its counters; on every fourth
// tick collects the live answer and sends the next request while online, and
// steps a playing recording. Between the two, once the writes have paused,
// confirms them: the live poll waits for that read-back only. Never while
// offline or with a recording loaded. The tick broadcast is the caller's.
void timer_tick(tick_status_t& status, std::uint8_t trip_flags, std::uint32_t& trip_index,
                tick_link_t& link);
