// Work-time counters of the live block and the service counter of the image.
#pragma once

#include <cstdint>

namespace drv {

// Seconds run on petrol (true) or gas (false).
std::uint32_t get_work_time(bool petrol);
std::uint32_t get_work_hours(bool petrol);
std::uint32_t get_work_minutes(bool petrol);  // 0..59 within the hour
// Share of that counter in both, percent; 0 while both are 0.
long double get_work_share(bool petrol);

// The service counter is the gas work time at which the next service falls
// due; 0 means no reminder.
std::uint32_t get_service_counter();
// Seconds of gas work left; negative once the service is overdue.
std::int64_t get_service_left();
// Stores and sends a new counter unless `seconds` is what is left already.
std::int64_t set_service_left(std::int64_t seconds);
bool get_service_on();
// False clears a set reminder; true changes nothing.
bool set_service_on(bool on);

}  // namespace drv
