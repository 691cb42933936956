/*
 * Pairs each change of the parameter image with the frame that sends it. The write helpers store
 * into param_image first, because the senders receive only an address or word index, then pause.
 * The numeric helpers bound a result before it is cast to an integer.
 */
#include "link/curve_store.h"

#include <cmath>
#include <limits>

#include "link/blocks.h"
#include "link/numeric.h"
#include "link/pause.h"
#include "link/senders.h"

namespace drv {

std::int32_t image_sbyte(unsigned at) { return static_cast<std::int8_t>(param_image[at]); }

bool image_bit(unsigned byte, unsigned bit) { return (param_image[byte] >> bit) & 1u; }

void write_image_sbyte(unsigned at, std::int32_t value, unsigned pause) {
  param_image[at] = static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
  write_param_sbyte(static_cast<std::uint16_t>(at));
  pause_ms(pause);
}

void write_image_byte(unsigned at, std::uint8_t value, unsigned pause) {
  param_image[at] = value;
  write_param_byte(static_cast<std::uint16_t>(at));
  pause_ms(pause);
}

void write_image_word(unsigned at, std::uint16_t value, unsigned pause) {
  put_le_word(&param_image[at], value);
  write_param_word(static_cast<std::uint16_t>(at / 2));
  pause_ms(pause);
}

// An unchanged bit sends nothing. The frame index is byte / 2, so a bit in byte 0x21D goes out in
// word 0x10E together with byte 0x21C.
bool set_switch(unsigned byte, unsigned bit, bool on, unsigned pause) {
  if (on == image_bit(byte, bit)) return on;
  auto& b = param_image[byte];
  b = static_cast<std::uint8_t>(on ? b | (1u << bit) : b & ~(1u << bit));
  write_param_word(static_cast<std::uint16_t>(byte / 2));
  pause_ms(pause);
  return on;
}

std::int32_t to_int32(long double x) {
  if (std::isnan(x)) return 0;
  // Clamping comes before the cast, since converting an out-of-range floating value to an integer
  // is undefined.
  return static_cast<std::int32_t>(std::trunc(clamp(x, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max())));
}

std::uint16_t fit_word(long double raw) {
  if (std::isnan(raw)) return 0;
  return static_cast<std::uint16_t>(std::trunc(clamp(raw, 0, 65535)));
}

long double nearest_units(long double x, long double unit, long double limit) {
  if (!(unit > 0)) return 0;
  // With limit 5 and unit 0.3, most is 16, so 4.95 rounds to 17 units but is held at 16, which is
  // 4.8.
  const long double most = std::trunc(limit / unit);
  return clamp(round_half_up(x / unit), -most, most);
}

unsigned clamp_point(unsigned point, unsigned count) {
  return point < 1 ? 1 : (point > count ? count : point);
}

}  // namespace drv
