// Ticks to milliseconds and period counts to rpm, by controller variant.
#pragma once

#include <array>
#include <cstdint>

namespace drv {

// Injection tick in ms; two copies kept equal (a flag of 1 picks the first).
extern std::array<float, 2> inj_tick_ms;
// Rpm period tick in seconds.
extern float rpm_tick_s;

// Sets both tick lengths for a controller variant (0 or 1).
void set_tick_lengths(std::uint8_t variant);

float ticks_to_ms(std::int32_t ticks, int flag);
float byte_ticks_to_ms(std::int8_t ticks, int flag);
// Truncates toward zero; saturates at the range any 16-bit tick field can
// take (-32768..65535) so that huge or invalid times stay defined.
std::int32_t ms_to_ticks(float ms, int flag);
std::int32_t ms_to_ticks_for_defaults(float ms, int flag);

// A multiple of 25 rpm.
std::uint32_t count_to_rpm(std::uint32_t count, std::uint8_t rpm_type);
// May exceed 16 bits for low rpm; callers keep the low 16 bits. Rpm values
// that round down to 0 give the largest count.
std::uint32_t rpm_to_count(std::uint32_t rpm, std::uint8_t rpm_type);

}  // namespace drv
