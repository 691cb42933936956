/*
 * Reads, changes and searches the breakpoints of the injection-time and rpm axes, which are stored
 * as words in the parameter image. Point 0 is a fixed zero and any point past the last is 1.1
 * times the last; only the points between are stored and can be set. Setters skip changes below a
 * threshold and return the requested value whether or not they wrote it.
 */
#include "link/map_axes.h"

#include <array>
#include <cmath>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/curve_store.h"
#include "link/params.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

// The base is one word before point 1, and that word, 0x1F8, is rpm breakpoint 8. Index 0 must
// therefore never reach breakpoint().
constexpr unsigned inj_time_base = 0x1F8;  // breakpoint i at base + 2i
constexpr unsigned rpm_base = 0x1E8;
constexpr unsigned inj_time_points = 16;
constexpr unsigned rpm_points = 8;
constexpr int axis_tick_flag = 1;
constexpr double end_point_factor = 1.1;
constexpr double inj_time_threshold = 0.01;
constexpr long double rpm_threshold = 10;
constexpr unsigned rpm_pause_ms = 5;

std::uint16_t breakpoint(unsigned base, unsigned i) { return le_word(&param_image[base + 2 * i]); }

}  // namespace

long double get_inj_time_axis(unsigned i) {
  if (i == 0) return 0;
  if (i > inj_time_points) return end_point_factor * get_inj_time_axis(inj_time_points);
  return ticks_to_ms(breakpoint(inj_time_base, i), axis_tick_flag);
}

double set_inj_time_axis(unsigned i, double ms) {
  const write_cause_t cause("inj_time_axis");
  if (i == 0 || i > inj_time_points) return ms;
  // Written as a negated >= so that a NaN also returns here without a write.
  if (!(std::fabs(ms - get_inj_time_axis(i)) >= inj_time_threshold)) return ms;
  write_image_word(inj_time_base + 2 * i,
                   fit_word(ms_to_ticks(static_cast<float>(ms), axis_tick_flag)), 0);
  return ms;
}

const std::uint16_t* lower_bound_words(const std::uint16_t* first, const std::uint16_t* last,
                                       std::uint16_t value) {
  return bisect_lower_bound(first, last, value);
}

std::int32_t find_inj_time_cell(double ms, bool wide) {
  // A negative time is below every breakpoint, not a huge count.
  const std::uint16_t t = fit_word(ms_to_ticks(static_cast<float>(ms), axis_tick_flag));
  std::array<std::uint16_t, inj_time_points> words{};
  for (unsigned i = 1; i <= inj_time_points; ++i) words[i - 1] = breakpoint(inj_time_base, i);
  // Results run from 1 to 16, or to 17 when wide, where a time above the last breakpoint gets a
  // cell of its own.
  const unsigned searched = wide ? inj_time_points : inj_time_points - 1;
  const std::uint16_t* found = lower_bound_words(words.data(), words.data() + searched, t);
  return static_cast<std::int32_t>(found - words.data()) + 1;
}

std::uint32_t get_rpm_axis(unsigned i) {
  if (i == 0) return 0;
  if (i > rpm_points) {
    return static_cast<std::uint32_t>(
        std::trunc(static_cast<long double>(end_point_factor) * get_rpm_axis(rpm_points)));
  }
  return count_to_rpm(breakpoint(rpm_base, i), get_rpm_type());
}

std::uint32_t set_rpm_axis(unsigned i, std::uint32_t rpm) {
  const write_cause_t cause("rpm_axis");
  if (i == 0 || i > rpm_points) return rpm;
  // Signed arithmetic: going from 3500 to 3000 must give -500, where unsigned subtraction would
  // wrap.
  const long double moved = static_cast<long double>(rpm) - get_rpm_axis(i);
  if (std::fabs(moved) < rpm_threshold) return rpm;
  write_image_word(rpm_base + 2 * i, fit_word(rpm_to_count(rpm, get_rpm_type())), rpm_pause_ms);
  return rpm;
}

std::int32_t find_rpm_cell(std::uint32_t rpm, bool wide) {
  const unsigned last = rpm_points + (wide ? 1 : 0);
  // Relies on ascending breakpoints. An rpm equal to breakpoint 3 falls into cell 4.
  for (unsigned i = 1; i < last; ++i) {
    if (rpm < get_rpm_axis(i)) return static_cast<std::int32_t>(i);
  }
  return static_cast<std::int32_t>(last);
}

}  // namespace drv
