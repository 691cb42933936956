/*
 * Works out which values an axis breakpoint can take and fits typed or computed ones to them. The
 * text functions parse and hand on to the value functions, which clamp to the limits and then lift
 * the result to the previous breakpoint, so ascending order wins over the upper limit.
 */
#include "mapping/axis_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "link/conversions.h"
#include "link/params.h"
#include "platform/number_text.h"

namespace {

constexpr long double max_ticks = 65535;
// count_to_rpm reads larger period counts as a stopped engine (0 rpm).
constexpr std::uint32_t max_rpm_count = 65499;
constexpr std::uint32_t rpm_grain = 25;
constexpr int max_search_steps = 4096;

}  // namespace

axis_limits_t inj_time_axis_limits(long double tick_ms) { return {0, max_ticks * tick_ms, tick_ms}; }

axis_limits_t inj_time_axis_limits() { return inj_time_axis_limits(drv::inj_tick_ms[0]); }

axis_limits_t rpm_axis_limits() {
  const std::uint8_t type = drv::get_rpm_type();
  const auto fits = [&](std::uint32_t rpm) {
    const std::uint32_t count = drv::rpm_to_count(rpm, type);
    return count >= 1 && count <= max_rpm_count;
  };
  // The lowest rpm whose count fits, from the rpm the largest count reads as.
  std::uint32_t lo = drv::count_to_rpm(max_rpm_count, type);
  // The rpm that a count reads as may not convert back to a count that fits, so the search steps
  // up by 25, at most 4096 times.
  for (int i = 0; i < max_search_steps && !fits(lo); ++i) lo += rpm_grain;
  // When no usable rpm is found, the whole 32-bit range is allowed.
  if (!fits(lo)) return {0, static_cast<long double>(std::numeric_limits<std::uint32_t>::max()), 0};
  // The highest: count 1 reads as the top; walk down to one that stores.
  std::uint32_t hi = drv::count_to_rpm(1, type);
  hi -= hi % rpm_grain;
  for (int i = 0; i < max_search_steps && hi > lo && !fits(hi); ++i) hi -= rpm_grain;
  // Taking the larger of the two keeps lo <= hi, which std::clamp requires.
  return {static_cast<long double>(lo), static_cast<long double>(std::max(hi, lo)), 0};
}

long double inj_breakpoint_to_store(std::string_view text, long double previous, const axis_limits_t& limits) {
  return inj_breakpoint_value(platform::parse_float_or(text, previous), previous, limits);
}

long double inj_breakpoint_value(long double x, long double previous, const axis_limits_t& limits) {
  x = std::clamp(x, limits.lo, limits.hi);
  if (previous > x) x = previous;
  // Keeps neighbours at least half a grain apart: after 2.000 with a grain of 0.010, an entry of
  // 1.5 becomes 2.005.
  if (limits.grain > 0 && x < previous + limits.grain / 2) x = previous + limits.grain / 2;
  return x;
}

std::uint32_t rpm_breakpoint_to_store(std::string_view text, std::uint32_t previous, const axis_limits_t& limits) {
  const std::optional<long double> typed = platform::parse_float(text);
  // Unreadable text and NaN fall back to the previous breakpoint; NaN would pass through the clamp
  // and make the cast to an integer undefined.
  if (!typed || std::isnan(*typed)) return rpm_breakpoint_value(previous, previous, limits);
  return rpm_breakpoint_value(std::floor(*typed + 0.5L), previous, limits);
}

std::uint32_t rpm_breakpoint_value(long double x, std::uint32_t previous, const axis_limits_t& limits) {
  x = std::clamp(x, limits.lo, limits.hi);
  const auto v = static_cast<std::uint32_t>(x);
  return previous > v ? previous : v;
}
