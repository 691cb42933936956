/*
 * Converts the work-time counters of the live block into hours, minutes and shares, and keeps the
 * service reminder in the parameter image. The reminder is stored as an absolute gas work time, so
 * the time left shrinks as the gas counter runs, without further writes.
 */
#include "link/work_time.h"

#include "link/pause.h"
#include "link/readings_fields.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

constexpr unsigned service_counter_offset = 8;  // image words 4 and 5
constexpr unsigned setter_pause_ms = 5;

void store_service_counter(std::uint32_t value) {
  put_le_dword(&param_image[service_counter_offset], value);
  write_param_dword(service_counter_offset / 2);
  pause_ms(setter_pause_ms);
}

}  // namespace

std::uint32_t get_work_time(bool petrol) {
  return rf::dword(petrol ? rf::petrol_work_time : rf::gas_work_time);
}

std::uint32_t get_work_hours(bool petrol) { return get_work_time(petrol) / 3600; }
// 7384 seconds are 123 whole minutes, which leaves 3 within the hour.
std::uint32_t get_work_minutes(bool petrol) { return get_work_time(petrol) / 60 % 60; }

long double get_work_share(bool petrol) {
  // The sum wraps as the controller's own 32-bit counters would.
  const std::uint32_t sum = get_work_time(true) + get_work_time(false);
  // The small addend keeps the division defined while both counters are 0; its effect on real
  // counts is negligible.
  return get_work_time(petrol) * 100.0L / (sum + 0.0001L);
}

std::uint32_t get_service_counter() {
  return le_dword(&param_image[service_counter_offset]);
}

std::int64_t get_service_left() {
  // Both sides are widened first, so 1000 - 1500 gives -500 instead of wrapping.
  return static_cast<std::int64_t>(get_service_counter()) -
         static_cast<std::int64_t>(get_work_time(false));
}

std::int64_t set_service_left(std::int64_t seconds) {
  const write_cause_t cause("service");
  if (seconds == get_service_left()) return seconds;
  // With 7200 s run on gas, 3600 s left is stored as 10800.
  store_service_counter(static_cast<std::uint32_t>(seconds) + get_work_time(false));
  return seconds;
}

bool get_service_on() { return get_service_counter() != 0; }

bool set_service_on(bool on) {
  const write_cause_t cause("service");
  if (!on && get_service_counter() != 0) store_service_counter(0);
  return on;
}

}  // namespace drv
