/*
 * Converts what is picked or typed on the parameters page into the figures the setters take, and
 * decides small matters such as key steps and group toggling, without touching a widget. The
 * conversions depend on their arguments alone, apart from the temperature percentage, which reads
 * the lowest correction from the link layer. The button table carries getter and setter pointers
 * next to its bounds, and button_step works out the next value without calling them. The two axis
 * write-backs walk points 1 to 6 in order and store through a callback, whose returned value
 * becomes the lower limit for the next point.
 */
#include "params/params_write_rules.h"

#include <algorithm>
#include <cmath>

#include "link/map_axes.h"
#include "link/numeric.h"
#include "link/params.h"
#include "platform/number_text.h"
#include "readings/entry_rules.h"
#include "readings/value_actions.h"

// Item 3 gives 810. An item of -1 would still give a plausible 410, so the choice has to be a
// valid one beforehand.
std::uint32_t rpm_sw_value(int item) { return static_cast<std::uint32_t>(100 * item + 510); }

int temp_sw_value(int item) { return item + 15; }

std::uint32_t min_rpm_value(int item) { return static_cast<std::uint32_t>(100 * item + 410); }

std::uint32_t max_rpm_value(int item) { return static_cast<std::uint32_t>(100 * item + 1910); }

std::int32_t switch_filter_value(int item) { return item > 0 ? 1400 + 100 * item : 0; }

std::int32_t fill_delay_hundredths(double seconds) {
  return static_cast<std::int32_t>(round_half_up(static_cast<long double>(seconds) * 100));
}

long double hold_asked(long double now, long double asked) {
  if (std::isnan(asked)) return now;
  // As the controller's word reads: floor(100 - raw 100/29).
  const auto shown = [](long double raw) { return std::floor(100 - raw * 100 * (1.0L / 29)); };
  long double raw = std::max(0.0L, round_half_up((100 - asked) * 0.29L));
  // A smaller raw word means a larger hold, hence -1 for a step up. At raw 0 the limit keeps it
  // there, so asking above 100 stays at 100.
  if (shown(raw) == now && asked != now) raw = std::max(0.0L, raw + (asked > now ? -1 : 1));
  return shown(raw);
}

// Truncation means 50 percent is stored as 127, not 128.
int brightness_from_percent(long double percent) { return static_cast<int>(std::trunc(percent * 0.01L * 255)); }

int beep_from_percent(long double percent) { return static_cast<int>(std::trunc(percent * 0.01L * 33)); }

std::int64_t service_seconds(double minutes) {
  return static_cast<std::int64_t>(round_half_up(static_cast<long double>(minutes) * 60));
}

const step_button_row_t step_button_rows[2] = {
    {"ButtonExtraInPlus", "ButtonExtraInMinus", 0, 5, 0.1L, drv::get_extra_inj, drv::set_extra_inj},
    {"ButtonAccelPlus", "ButtonAccelMinus", 1, 25, 0.1L, drv::get_accel_rich, drv::set_accel_rich},
};

long double button_step(const step_button_row_t& row, long double current, int direction) {
  if (std::isnan(current)) return current;
  // From 4.95 with a bound of 5 the step ends at 5; a current 7 stays 7 on plus and becomes 6.9 on
  // minus.
  if (direction > 0) return current >= row.hi ? current : std::min(current + row.step, row.hi);
  return current <= row.lo ? current : std::max(current - row.step, row.lo);
}

std::uint16_t toggle_groups(std::uint16_t shown, std::uint16_t own, std::uint16_t set) {
  // With own 0010 and set 0110, shown 1100 becomes 1010: groups outside the set keep their state.
  if (shown & own) return static_cast<std::uint16_t>(shown & ~own);
  return static_cast<std::uint16_t>((shown & ~set) | own);
}

bool is_list_choice(int item, int count) { return item >= 0 && item < count; }

int temp_key_change(std::uint16_t vk, bool shift) {
  int change = 0;
  if (vk == 107 || vk == 187) change = 1;
  else if (vk == 109 || vk == 189) change = -1;
  return shift ? 5 * change : change;
}

std::int32_t temp_percent_value(std::int32_t g, std::int32_t percent) {
  // Floor after adding a half keeps halves going up below zero too: a change of -2.5 becomes -2,
  // and -2.6 becomes -3.
  return g + static_cast<std::int32_t>(std::floor(percent_change(g, drv::temp_correction_min(), percent) + 0.5L));
}

namespace {

// A typed temperature point: its nearest whole degree ("25.5" is 26, never
// the 255 of dropping the mark), `fallback` when it is no number.
std::int32_t typed_point(const std::string& text, std::int32_t fallback) {
  const std::optional<long double> v = platform::parse_float(text);
  return v && !std::isnan(*v) ? nearest_whole(*v) : fallback;
}

}  // namespace

std::array<std::int32_t, 6> axis_writeback(const std::array<std::string, 6>& texts, std::int32_t first_prev,
                                           const std::function<std::int32_t(unsigned, std::int32_t)>& write) {
  std::array<std::int32_t, 6> stored{};
  std::int32_t prev = first_prev;
  for (unsigned i = 1; i <= 6; ++i) {
    std::int32_t v = typed_point(texts[i - 1], prev);
    v = std::max(v, prev);
    prev = stored[i - 1] = write(i, v);
  }
  return stored;
}

std::array<std::int32_t, 6> axis_writeback(const std::array<std::string, 6>& texts,
                                           const std::array<std::string, 6>& shown,
                                           const std::array<std::int32_t, 6>& now, std::int32_t first_prev,
                                           const std::function<std::int32_t(unsigned, std::int32_t)>& write) {
  std::array<std::int32_t, 6> stored = now;
  std::int32_t prev = first_prev;
  bool prev_written = false;
  for (unsigned i = 1; i <= 6; ++i) {
    const std::int32_t was = now[i - 1];
    if (!axis_text_untouched(texts[i - 1], shown[i - 1]))
      stored[i - 1] = write(i, std::max(typed_point(texts[i - 1], prev), prev));
    else if (prev_written && was < prev)
      stored[i - 1] = write(i, prev);
    // A write that ends in the old value does not count, so it pushes nothing. With 10, 20, 30,
    // 40, 50, 60 stored and 45 typed for point 2, points 3 and 4 are raised to 45 in turn; point 5
    // already lies above and ends the chain.
    prev_written = stored[i - 1] != was;
    prev = stored[i - 1];
  }
  return stored;
}
