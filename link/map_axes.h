// The two axes of the main correction maps: 16 injection-time breakpoints
// (words 0x1fa..0x218, ticks) and 8 rpm breakpoints (words 0x1ea..0x1f8,
// period counts), with the searches that place a live value on them.
#pragma once

#include <cstdint>

namespace drv {

// Breakpoint 0 is a virtual 0; past the last one a virtual end point of 1.1
// times the last breakpoint.
long double get_inj_time_axis(unsigned i);
// Breakpoints 1..16 only; writes when x moved by 0.01 ms or more; no pause.
double set_inj_time_axis(unsigned i, double ms);
// Lower-bound cell 1..16 over breakpoints 1..15 (1..17 over 1..16 when wide):
// a time equal to breakpoint k lies in cell k.
std::int32_t find_inj_time_cell(double ms, bool wide);

std::uint32_t get_rpm_axis(unsigned i);
// Breakpoints 1..8 only; writes when x moved by 10 rpm or more, then 5 ms.
std::uint32_t set_rpm_axis(unsigned i, std::uint32_t rpm);
// First breakpoint above x: cell 1..8 (1..9 when wide); a tie goes up.
std::int32_t find_rpm_cell(std::uint32_t rpm, bool wide);

// The position of the first element not less than `value`, by bisection.
// The searches of the maps and curves all share it.
template <typename It, typename T>
It bisect_lower_bound(It first, It last, const T& value) {
  auto length = last - first;
  while (length > 0) {
    const auto half = length / 2;
    if (first[half] < value) {
      first += half + 1;
      length -= half + 1;
    } else {
      length = half;
    }
  }
  return first;
}

const std::uint16_t* lower_bound_words(const std::uint16_t* first, const std::uint16_t* last,
                                       std::uint16_t value);

// Range of the main-map and advanced-map corrections, in percent, and the
// lowest temperature correction the parameters page offers.
constexpr std::int32_t map_correction_min() { return -40; }
constexpr std::int32_t map_correction_max() { return 80; }
constexpr std::int32_t temp_correction_min() { return -25; }

}  // namespace drv
