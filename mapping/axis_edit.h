// Storing the breakpoints typed in the axis-edit mode: a text that does not
// convert repeats the previous breakpoint, a value is first held to what the
// controller's 16-bit tick or period-count word can hold, then raised to the
// previous breakpoint so that the axis never falls. Window-free.
#pragma once

#include <cstdint>
#include <string_view>

struct axis_limits_t {
  long double lo = 0;
  long double hi = 0;
  // The step the controller stores in (one tick in ms); 0 when the stored
  // value never reads back below what was written.
  long double grain = 0;
};

// Injection-time breakpoints in ms: 0 .. 65535 ticks, one tick the grain.
axis_limits_t inj_time_axis_limits(long double tick_ms);
// Through the link's tick length.
axis_limits_t inj_time_axis_limits();
// Rpm breakpoints: the rpm range whose period count fits the word and reads
// back as itself, for the controller's rpm type and signal mode (link).
axis_limits_t rpm_axis_limits();

// Breakpoint i from its typed text: parsed as the class library reads a float
// (else `previous`), held to `limits`, then max(x, previous) (ties keep x).
// A value less than half a grain above `previous` is stored as previous plus
// half a grain: the tick conversion truncates, and `previous` itself, read
// back from its tick count, may convert to one tick less and make the axis fall.
long double inj_breakpoint_to_store(std::string_view text, long double previous, const axis_limits_t& limits);
// The same from a value rather than a text.
long double inj_breakpoint_value(long double x, long double previous, const axis_limits_t& limits);
// The same for an rpm breakpoint: a typed figure is taken to its nearest
// whole rpm (halves up; "1800.5" is 1801), compared as unsigned.
std::uint32_t rpm_breakpoint_to_store(std::string_view text, std::uint32_t previous, const axis_limits_t& limits);
std::uint32_t rpm_breakpoint_value(long double x, std::uint32_t previous, const axis_limits_t& limits);
