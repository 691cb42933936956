// The program-wide blocks that mirror the controller.
#pragma once

#include <array>
#include <cstdint>

#include "link/protocol.h"

namespace drv {

using param_image_t = std::array<std::uint8_t, param_image_size>;

// The controller's parameters: 384 little-endian words in six 128-byte pages.
extern param_image_t param_image;
// Whole parameter sets (defaults, files) pass through here on their way in.
extern param_image_t staging_image;
// Live readings, refreshed from every accepted live-data answer.
extern std::array<std::uint8_t, readings_size> readings;
// The car's OBD data as the controller streams it, four bytes per answer.
extern std::array<std::uint8_t, obd_data_size> obd_data;
extern std::array<std::uint8_t, error_memory_size> error_memory;
// Learned samples: petrol half (words 0..63) and gas half (64..127).
extern std::array<std::uint16_t, mapping_table_words> mapping_table;
// Three 16 x 8 grids of bytes: petrol, gas and a third one.
extern std::array<std::uint8_t, mapping_grid_bytes> mapping_grid;

// Little-endian access to a block held as bytes.
inline std::uint16_t le_word(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void put_le_word(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint32_t le_dword(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(le_word(p)) | (static_cast<std::uint32_t>(le_word(p + 2)) << 16);
}
inline void put_le_dword(std::uint8_t* p, std::uint32_t v) {
  put_le_word(p, static_cast<std::uint16_t>(v));
  put_le_word(p + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace drv
