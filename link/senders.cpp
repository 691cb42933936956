#include "link/senders.h"

#include <array>

#include "link/blocks.h"
#include "link/pause.h"
#include "link/protocol.h"
#include "link/serial_io.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

constexpr unsigned write_before_ms = 2, write_after_ms = 4;
constexpr unsigned block_before_ms = 100, block_after_ms = 150;
constexpr unsigned obd_pause_ms = 5;
constexpr unsigned cylinder_pause_ms = 10;
constexpr unsigned command_after_ms = 4;
constexpr unsigned store_after_ms = 35;

std::uint32_t param_writes = 0;

std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

// A frame whose reply is collected at once drops stale input first: a late
// reply to an earlier request must not pass for this one's (a late first half
// of the error memory would otherwise land in the second). After a failed
// transaction a late reply may still be on its way, so the line must first
// fall quiet. The frame is the caller's own: the pauses pump events, and a
// handler that sends meanwhile must not rewrite it.
void write_frame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                 unsigned before_ms, unsigned after_ms, bool discard_input) {
  std::array<std::uint8_t, frame_length> frame{b0, b1, b2, b3, 0, frame_end};
  frame[4] = frame_checksum(frame.data());
  pause_ms(before_ms);
  if (discard_input && line_suspect) settle_line();
  drain_port();
  if (discard_input) platform::serial_discard_input(port_handle);
  write_port(port_handle, frame.data(), frame_length);
  pause_ms(after_ms);
}

// One block transaction: request, collect, check, store reversed.
bool block_transaction(std::uint8_t b2, std::uint8_t b3, std::uint8_t sub_kind,
                       std::uint8_t* destination, std::uint8_t request_arg) {
  write_frame(cmd_request, request_arg, b2, b3, block_before_ms, block_after_ms, true);
  const bool done = receive_reply(block_reply_length);
  const std::uint8_t* r = rx_buffer.reply.data();
  // More bytes than one reply means two replies, or one and something else:
  // which is ours cannot be told.
  if (!done || reply_bytes_read() != block_reply_length || r[0] != reply_block ||
      r[1] != sub_kind || r[131] != frame_end ||
      checksum(r + 2, r + 130, checksum_seed) != r[130]) {
    line_suspect = true;
    return false;
  }
  for (unsigned j = 0; j < block_payload_length; ++j) destination[j] = r[129 - j];
  return true;
}

}  // namespace

void send_frame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                unsigned before_ms, unsigned after_ms) {
  write_frame(b0, b1, b2, b3, before_ms, after_ms, false);
}

void send_identify() { write_frame(cmd_identify, 0, 0, 0, 0, 0, true); }
void send_readings_request() { send_frame(cmd_request, req_readings, 0, 0, 0, 0); }

bool read_block(std::uint16_t address, std::uint8_t* destination) {
  return block_transaction(hi(address), lo(address), block_kind_param_page, destination,
                           req_param_page);
}

bool read_error_block(std::uint8_t* destination) {
  const bool first = block_transaction(0x00, 0x00, block_kind_error_memory, destination,
                                       req_error_memory);
  const bool second = block_transaction(0x80, 0x80, block_kind_error_memory, destination + 128,
                                        req_error_memory);
  return first && second;
}

void send_obd_read_all() { send_frame(cmd_request, req_obd_read_all, 0, 0, obd_pause_ms, obd_pause_ms); }
void send_obd_erase_dtcs() { send_frame(cmd_request, req_obd_erase_dtcs, 0, 0, obd_pause_ms, obd_pause_ms); }
void send_obd_read_dtcs() { send_frame(cmd_request, req_obd_read_dtcs, 0, 0, obd_pause_ms, obd_pause_ms); }
void send_clear_petrol_table() { send_frame(cmd_clear_petrol_table, 0, 0, 0, write_before_ms, write_after_ms); }
void send_clear_gas_table() { send_frame(cmd_clear_gas_table, 0, 0, 0, write_before_ms, write_after_ms); }
void send_clear_petrol_grid() { send_frame(cmd_clear_petrol_grid, 0, 0, 0, obd_pause_ms, obd_pause_ms); }
void send_clear_gas_grid() { send_frame(cmd_clear_gas_grid, 0, 0, 0, obd_pause_ms, obd_pause_ms); }

std::uint32_t param_write_count() { return param_writes; }

void write_param_byte(std::uint16_t offset) {
  ++param_writes;
  note_word_written(static_cast<std::uint16_t>((offset % param_image_size) / 2));
  const std::uint8_t cmd = static_cast<std::uint8_t>(cmd_write_byte + ((offset >> 8) & 0x0F));
  send_frame(cmd, lo(offset), 0, param_image[offset % param_image_size], write_before_ms,
             write_after_ms);
}

void write_param_sbyte(std::uint16_t offset) { write_param_byte(offset); }

void write_param_word(std::uint16_t word_index) {
  ++param_writes;
  note_word_written(word_index);
  const std::uint8_t cmd = static_cast<std::uint8_t>(cmd_write_word + ((word_index >> 8) & 0x0F));
  const std::uint16_t v = le_word(&param_image[(2u * word_index) % param_image_size]);
  send_frame(cmd, lo(word_index), hi(v), lo(v), write_before_ms, write_after_ms);
}

void write_param_sword(std::uint16_t word_index) { write_param_word(word_index); }

void write_param_dword(std::uint16_t word_index) {
  write_param_word(word_index);
  write_param_word(static_cast<std::uint16_t>(word_index + 1));
}

void send_cylinder_mask(std::uint16_t mask) {
  send_frame(cmd_cylinder_mask, 0, hi(mask), lo(mask), cylinder_pause_ms, cylinder_pause_ms);
}
void send_gas_off_mask(std::uint16_t mask) {
  send_frame(cmd_gas_off_mask, 0, hi(mask), lo(mask), cylinder_pause_ms, cylinder_pause_ms);
}
void send_to_petrol() { send_frame(cmd_to_petrol, 0, 0, 0, 0, command_after_ms); }
void send_to_auto() { send_frame(cmd_to_auto, 0, 0, 0, 0, command_after_ms); }
void send_to_gas() { send_frame(cmd_to_gas, 0, 0, 0, 0, command_after_ms); }
void send_erase_errors() { send_frame(cmd_erase_errors, 0, 0, 0, 0, command_after_ms); }
void send_store(std::uint16_t value) { send_frame(cmd_store, 0, hi(value), lo(value), 0, store_after_ms); }

}  // namespace drv
