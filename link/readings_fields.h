// Where the live readings block keeps each field, and raw access to it. Only
// the link's own accessors include this; everyone else reads the getters.
#pragma once

#include <cstdint>

#include "link/blocks.h"
#include "link/numeric.h"

namespace drv::rf {

// These are byte offsets into `readings`, and they have to match the layout the controller sends:
// a wrong one still yields a plausible number, not an error. Multi-byte fields are little-endian.
inline constexpr unsigned reducer_temp = 0x00;
inline constexpr unsigned gas_temp = 0x02;
inline constexpr unsigned obd_cor = 0x04;
// Eight words fill 0x06 to 0x15, so the gas times follow directly, and after them the reference
// petrol time at 0x26.
inline constexpr unsigned petrol_inj = 0x06;  // 8 words, cylinder order
inline constexpr unsigned gas_inj = 0x16;     // 8 words
inline constexpr unsigned ref_petrol_inj = 0x26;
inline constexpr unsigned rpm_count = 0x2A;
inline constexpr unsigned diff_pressure = 0x30;
inline constexpr unsigned gas_level_voltage = 0x34;
inline constexpr unsigned supply_voltage = 0x36;
inline constexpr unsigned lambda_voltage = 0x3C;
// toggle_gas_injector_off() also edits this word locally, so it can differ from what the
// controller last sent.
inline constexpr unsigned gas_injector_flags = 0x42;
inline constexpr unsigned emulated_mask = 0x48;
// A byte of flags, not a number; the getters test bits 2 and 3.
inline constexpr unsigned rpm_signal = 0x49;
inline constexpr unsigned trim_short = 0x4A;
inline constexpr unsigned trim_long = 0x4B;
inline constexpr unsigned emission_cor = 0x4C;
inline constexpr unsigned fuel_state = 0x4E;
inline constexpr unsigned cor_p = 0x54;
inline constexpr unsigned cor_tr = 0x56;
inline constexpr unsigned cor_tg = 0x58;
inline constexpr unsigned cor_all = 0x5A;
// Edited locally before it is sent. It is a word, though the cylinder functions touch only its low
// eight bits.
inline constexpr unsigned emulation_request = 0x5C;
inline constexpr unsigned cut_mask = 0x5E;
inline constexpr unsigned pressure_error = 0x61;
inline constexpr unsigned tank_level = 0x62;
inline constexpr unsigned error_count = 0x64;
// The four curve outputs lie back to back, six bytes each, from 0x66 to 0x7D.
inline constexpr unsigned manifold_vec_out = 0x66;  // 3 signed words
inline constexpr unsigned difp_vec_out = 0x6C;      // 3 signed words
inline constexpr unsigned inj_time_vec_out = 0x72;  // 3 signed words
inline constexpr unsigned gas_pres_vec_out = 0x78;  // 3 signed words
inline constexpr unsigned valve_delay = 0x86;
inline constexpr unsigned sequence_keys = 0x88;  // 8 words
inline constexpr unsigned gas_pressure = 0x9C;
inline constexpr unsigned manifold_pressure = 0x9E;
inline constexpr unsigned obd_position = 0xA0;
inline constexpr unsigned cor_diff_p = 0xA2;
inline constexpr unsigned difp_offset_out = 0xA4;
inline constexpr unsigned difp_min_inj_out = 0xA8;
inline constexpr unsigned return_timer = 0xAE;
inline constexpr unsigned petrol_work_time = 0xB0;
inline constexpr unsigned gas_work_time = 0xB4;

// None of these accessors checks the offset. A word also reads the byte after it and a dword the
// three after it, so the last usable offsets in a 192-byte block are 191, 190 and 188.
inline std::uint8_t byte(unsigned offset) { return readings[offset]; }
inline std::uint16_t word(unsigned offset) { return le_word(&readings[offset]); }
// Reinterprets the same 16 bits as two's complement: 0xFFFF becomes -1.
inline std::int16_t sword(unsigned offset) { return static_cast<std::int16_t>(word(offset)); }
inline std::uint32_t dword(unsigned offset) { return le_dword(&readings[offset]); }

// Bit index 0..7 of a cylinder number: 0 reads cylinder 1, 9 and above cylinder 8.
inline unsigned cylinder_bit(unsigned cylinder) {
  // Clamping comes before the subtraction, so 0 gives bit 0 instead of wrapping around, and 9
  // gives bit 7. Callers rely on this to keep shifts and array offsets in range.
  return static_cast<unsigned>(::clamp(cylinder, 1, 8)) - 1;
}

}  // namespace drv::rf
