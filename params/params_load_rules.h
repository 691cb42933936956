// Window-free conversions from the parameter image to the parameters page's
// controls: list positions, percentages, the service state and text.
#pragma once

#include <cstdint>
#include <string>

namespace params_load {

// A list position for a value read from the controller: values outside the
// list show a valid item instead of none (an empty selection would later be
// written back as -1).
int list_item(long long v, int count);

int rpm_sw_item(std::uint32_t rpm);                     // "500".."2000"
int temp_sw_item(int celsius);                          // "15".."70"
int min_rpm_item(bool on, std::uint32_t rpm);           // "off", "500".."2000"
int max_rpm_item(bool on, std::uint32_t rpm);           // "off", "2000".."8000"
int switch_filter_item(std::uint16_t v);                // "not active", "1,5".."3,0"
int return_time_item(long double seconds);              // "0".."30"
int percent_shown(int v, int full);                     // v * 100 div full
bool level_led_lit(int led, int level);

// 0 no service set, 1 due, 2 up to 6000 s left, 3 up to 60000 s, 4 more.
std::uint8_t service_state_of(bool on, std::int64_t left_s);

struct service_words_t {
  std::string time_left, unit_minutes, beeps;
};
// "<time left> [<minutes> <m>] <beeps>: <status>".
std::string service_text(const service_words_t& w, std::int64_t left_s, int status);

}  // namespace params_load
