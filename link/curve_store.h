// Small image helpers shared by the curve and vector accessors.
#pragma once

#include <cstdint>

namespace drv {

std::int32_t image_sbyte(unsigned at);
bool image_bit(unsigned byte, unsigned bit);

// Store, send the one frame that carries the value, then pause.
void write_image_sbyte(unsigned at, std::int32_t value, unsigned pause);
void write_image_byte(unsigned at, std::uint8_t value, unsigned pause);
void write_image_word(unsigned at, std::uint16_t value, unsigned pause);
// A switch bit: on a change stores it and sends the word that holds its
// byte, then pauses. Returns on.
bool set_switch(unsigned byte, unsigned bit, bool on, unsigned pause);

// Truncated toward zero and held within 32 bits (not-a-number gives 0).
std::int32_t to_int32(long double x);
// Truncated into 0..65535 (not-a-number gives 0).
std::uint16_t fit_word(long double raw);
// x in whole units of `unit`, the nearest (halves up) rather than toward zero,
// so that what is stored reads back within half a unit of x; held to the
// units whose value stays within -limit..limit. 0 for no unit.
long double nearest_units(long double x, long double unit, long double limit);
// A 1-based point clamped into 1..count.
unsigned clamp_point(unsigned point, unsigned count);

}  // namespace drv
