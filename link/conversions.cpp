/*
 * Converts between raw controller counts and physical units, using tick lengths held in two
 * globals. set_tick_lengths must run before the conversions whenever the controller variant
 * changes, since the results scale with them. The rpm pair also reads the signal mode from
 * param_image on each call, so the same count can give another rpm once that byte changes.
 * Conversions back to counts saturate instead of overflowing.
 */
#include "link/conversions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "link/blocks.h"

namespace drv {

std::array<float, 2> inj_tick_ms{0.0044f, 0.0044f};
float rpm_tick_s = 4.34e-6f;

void set_tick_lengths(std::uint8_t variant) {
  if (variant != 0) {
    inj_tick_ms = {0.0040553f, 0.0040553f};
    rpm_tick_s = 4.0e-6f;
  } else {
    inj_tick_ms = {0.0044f, 0.0044f};
    rpm_tick_s = 4.34e-6f;
  }
}

namespace {

constexpr unsigned rpm_signal_offset = 0x221;

unsigned rpm_signal_mode() { return param_image[rpm_signal_offset] & 0x03u; }

float tick(int flag) { return flag == 1 ? inj_tick_ms[0] : inj_tick_ms[1]; }

// Pulse factors (a, b) per rpm type outside rpm-signal mode 2.
struct factors_t {
  long double a, b;
};
constexpr factors_t count_factors[7] = {{8, 0.25L}, {4, 0.25L}, {2, 1.0L / 3}, {2, 0.25L},
                                        {2, 0.2L},  {2, 1.0L / 6}, {2, 0.125L}};
// For each type, a x b here is the reciprocal of the product in count_factors (type 3: 2 against
// 0.5). That makes rpm_to_count undo count_to_rpm up to rounding, so change both tables together.
constexpr factors_t rpm_factors[7] = {{4, 1.0L / 8}, {4, 0.25L}, {3, 0.5L}, {4, 0.5L},
                                      {5, 0.5L},     {6, 0.5L},  {8, 0.5L}};
// Mode 2 factors per rpm type.
constexpr long double mode2_factors[7] = {0.25L, 0.5L, 1, 1, 2, 3, 4};

// Casting a NaN or an out-of-range floating value to an integer is undefined, so those cases are
// settled before the cast.
std::uint32_t saturate_u32(long double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= static_cast<long double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

}  // namespace

float ticks_to_ms(std::int32_t ticks, int flag) {
  return static_cast<float>(static_cast<long double>(ticks) * tick(flag));
}

float byte_ticks_to_ms(std::int8_t ticks, int flag) { return ticks_to_ms(ticks, flag); }

std::int32_t ms_to_ticks(float ms, int flag) {
  // At 0.0044 ms per tick, 2.5 ms is 568.18 ticks and gives 568.
  const long double t = std::trunc(static_cast<long double>(ms) / tick(flag));
  if (std::isnan(t)) return 0;
  if (t < -32768.0L) return -32768;
  if (t > 65535.0L) return 65535;
  return static_cast<std::int32_t>(t);
}

std::int32_t ms_to_ticks_for_defaults(float ms, int flag) { return ms_to_ticks(ms, flag); }

std::uint32_t count_to_rpm(std::uint32_t count, std::uint8_t rpm_type) {
  float t = static_cast<float>(static_cast<long double>(count) * rpm_tick_s);
  if (t == 0.0f) t = 1.0e-7f;
  if (count > 65499) return 0;
  long double x = 0;
  if (rpm_signal_mode() != 2) {
    if (rpm_type <= 6) {
      const factors_t f = count_factors[rpm_type];
      x = (1.0L / t) * 60 * f.a * f.b;
    }
  } else if (count != 0 && rpm_type <= 6) {
    const long double s = static_cast<long double>(count) * inj_tick_ms[0] * 0.001L;
    x = (1.0L / s) * 4 * 60 * mode2_factors[rpm_type];
  }
  // With a 4 us tick, type 3 and a mode other than 2, count 5000 is 0.02 s and 1500 rpm. Rounding
  // up first keeps 1499.9999 at 1500; the step down to a multiple of 25 would otherwise take it to
  // 1475.
  const std::uint32_t n = saturate_u32(std::ceil(static_cast<long double>(static_cast<float>(x))));
  return n - n % 25;
}

std::uint32_t rpm_to_count(std::uint32_t rpm, std::uint8_t rpm_type) {
  if (rpm == 0) rpm = 200;
  rpm -= rpm % 25;
  if (rpm == 0) return std::numeric_limits<std::uint32_t>::max();
  if (rpm_type > 6) return 0;
  const float f = static_cast<float>(rpm);
  long double count;
  if (rpm_signal_mode() != 2) {
    const factors_t k = rpm_factors[rpm_type];
    count = (1.0L / ((1.0L / 60) * f * k.a * k.b)) / rpm_tick_s;
  } else {
    count = (1.0L / (f * static_cast<long double>(inj_tick_ms[0]) * 0.001L)) * 4 * 60 *
            mode2_factors[rpm_type];
  }
  return saturate_u32(std::trunc(static_cast<long double>(static_cast<float>(count))));
}

}  // namespace drv
