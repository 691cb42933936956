/*
 * Computes what the parameters page shows from the arguments alone, with no shared state. The list
 * functions scale a value, shift it to the list's first entry and clamp it, so one outside the
 * list lands on an end item.
 */
#include "params/params_load_rules.h"

#include "link/numeric.h"
#include "platform/float_format.h"

namespace params_load {

int list_item(long long v, int count) {
  if (count <= 0) return -1;
  if (v < 0) return 0;
  return v >= count ? count - 1 : static_cast<int>(v);
}

namespace {
int rhu_clamped(long double x, int lo, int hi) {
  return static_cast<int>(::clamp(::round_half_up(x), lo, hi));
}
}  // namespace

// 1260 rpm gives 12.6 - 5 = 7.6, which rounds to item 8, "1300".
int rpm_sw_item(std::uint32_t rpm) { return rhu_clamped(rpm * 0.01L - 5, 0, 15); }

int temp_sw_item(int celsius) { return static_cast<int>(::clamp(celsius - 15, 0, 55)); }

int min_rpm_item(bool on, std::uint32_t rpm) {
  return on ? rhu_clamped(rpm * 0.01L - 4, 1, 16) : 0;
}

int max_rpm_item(bool on, std::uint32_t rpm) {
  return on ? rhu_clamped(rpm * 0.01L - 19, 1, 61) : 0;
}

int switch_filter_item(std::uint16_t v) {
  // 1500 / 100 - 14 = 1, the first entry after "not active"; zero is tested apart because the
  // clamp starts at 1.
  return v == 0 ? 0 : static_cast<int>(::clamp(v / 100 - 14, 1, 16));
}

int return_time_item(long double seconds) {
  // Truncation toward zero; a time past the list shows its last item.
  return list_item(static_cast<long long>(seconds), 31);
}

int percent_shown(int v, int full) { return full == 0 ? 0 : v * 100 / full; }

bool level_led_lit(int led, int level) { return led == 0 ? level == 0 : level >= led; }

std::uint8_t service_state_of(bool on, std::int64_t left_s) {
  if (!on) return 0;
  // Each limit passed adds one: 7000 s passes two, giving 3.
  return static_cast<std::uint8_t>(1 + (left_s > 0) + (left_s > 6000) + (left_s > 60000));
}

std::string service_text(const service_words_t& w, std::int64_t left_s, int status) {
  return w.time_left + format_float(" [#0 ", static_cast<long double>(left_s / 60)) +
         w.unit_minutes + "] " + w.beeps + format_float(": #0", status);
}

}  // namespace params_load
