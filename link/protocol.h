// Wire constants of the controller protocol, shared by the link and by the
// controller simulator so that both sides agree on one value each.
#pragma once

#include <cstdint>

namespace drv {

// Added into every frame checksum and the start value of every reply checksum.
inline constexpr std::uint8_t checksum_seed = 0x3C;

inline constexpr std::uint8_t frame_end = 0xF0;
inline constexpr unsigned frame_length = 6;

// Reply kinds (byte 0) and their lengths.
inline constexpr std::uint8_t reply_identify = 0x49;      // 'I'
inline constexpr std::uint8_t reply_block = 0x48;         // 'H'
inline constexpr std::uint8_t reply_readings = 0x56;      // 'V'
inline constexpr unsigned identify_reply_length = 5;
inline constexpr unsigned block_reply_length = 132;
inline constexpr unsigned readings_reply_length = 196;
inline constexpr unsigned block_payload_length = 128;
inline constexpr unsigned readings_payload_length = 192;

// Sub-kinds (byte 1) of the block and readings replies.
inline constexpr std::uint8_t block_kind_param_page = 0x01;
inline constexpr std::uint8_t block_kind_error_memory = 0x02;
inline constexpr std::uint8_t readings_kind = 0x05;

// Command bytes (byte 0 of a frame).
inline constexpr std::uint8_t cmd_identify = 0x01;
inline constexpr std::uint8_t cmd_request = 0xAA;        // argument selects what
inline constexpr std::uint8_t cmd_write_byte = 0xC1;     // + bits 8-11 of the offset
inline constexpr std::uint8_t cmd_write_word = 0xD1;     // + bits 8-11 of the word index
inline constexpr std::uint8_t cmd_to_gas = 0x51;
inline constexpr std::uint8_t cmd_to_auto = 0x52;
inline constexpr std::uint8_t cmd_to_petrol = 0x53;
inline constexpr std::uint8_t cmd_clear_petrol_table = 0x5B;
inline constexpr std::uint8_t cmd_clear_gas_table = 0x5C;
inline constexpr std::uint8_t cmd_clear_petrol_grid = 0x5D;
inline constexpr std::uint8_t cmd_clear_gas_grid = 0x5E;
inline constexpr std::uint8_t cmd_erase_errors = 0x61;
inline constexpr std::uint8_t cmd_gas_off_mask = 0x65;
inline constexpr std::uint8_t cmd_cylinder_mask = 0x75;
inline constexpr std::uint8_t cmd_store = 0x45;

// Arguments of cmd_request.
inline constexpr std::uint8_t req_param_page = 0x01;
inline constexpr std::uint8_t req_error_memory = 0x02;
inline constexpr std::uint8_t req_readings = 0x05;
inline constexpr std::uint8_t req_obd_erase_dtcs = 0x06;
inline constexpr std::uint8_t req_obd_read_all = 0x07;
inline constexpr std::uint8_t req_obd_read_dtcs = 0x0A;

// Low 8 bits of the seed plus the bytes in [first, last).
constexpr std::uint8_t sum_bytes(const std::uint8_t* first, const std::uint8_t* last,
                                 std::uint8_t start) {
  unsigned s = start;
  for (; first != last; ++first) s += *first;
  return static_cast<std::uint8_t>(s);
}

// Frame checksum: bytes 0..3 plus the seed.
constexpr std::uint8_t frame_checksum(const std::uint8_t* frame) {
  return sum_bytes(frame, frame + 4, checksum_seed);
}

// Sizes of the mirrored blocks.
inline constexpr unsigned param_image_size = 768;
inline constexpr unsigned readings_size = 192;
inline constexpr unsigned obd_data_size = 80;
inline constexpr unsigned error_memory_size = 256;
inline constexpr unsigned mapping_table_words = 128;
inline constexpr unsigned mapping_grid_bytes = 384;

}  // namespace drv
