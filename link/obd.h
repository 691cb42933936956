// The car's OBD data as the controller streams it.
#pragma once

#include <cstdint>

namespace drv {

inline constexpr std::uint8_t obd_no_link_state = 4;

// OBD reading switched on in the parameters.
bool get_obd_on();
// Link state 0..7 (bits 0-2 of block byte 0x08); no link while reading is off.
std::uint8_t get_obd_state();

}  // namespace drv
