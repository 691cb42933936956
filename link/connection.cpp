#include "link/connection.h"

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/obd.h"
#include "link/pause.h"
#include "link/ports.h"
#include "link/protocol.h"
#include "link/senders.h"
#include "link/serial_io.h"

namespace drv {

bool online = false;
std::uint16_t connected_port = 0;
std::uint8_t ident_hw_code = 0;
std::uint8_t ident_sw_version = 0;

namespace {

constexpr unsigned request_after_ms = 5;

// Block offsets of the streamed fields of the live block.
constexpr unsigned grid_position_offset = 0x38;
constexpr unsigned table_position_offset = 0x3A;
constexpr unsigned obd_chunk_offset = 0x50;
constexpr unsigned obd_position_offset = 0xA0;
constexpr unsigned table_value_offset = 0xBC;
constexpr unsigned grid_value_offset = 0xBE;

void close_port() {
  platform::serial_close(port_handle);
  port_handle = platform::invalid_port_handle;
}

// Streams one learned-table word, one grid word and four OBD bytes from the
// block just stored. Positions outside their blocks store nothing.
void store_streamed_fields() {
  const std::uint8_t* b = readings.data();
  const unsigned a = le_word(b + table_position_offset);
  if (a >= 1 && a <= mapping_table_words) mapping_table[a - 1] = le_word(b + table_value_offset);

  const unsigned g = le_word(b + grid_position_offset);
  if (g >= 1 && g <= mapping_grid_bytes / 2) {
    mapping_grid[2 * (g - 1)] = b[grid_value_offset];
    mapping_grid[2 * (g - 1) + 1] = b[grid_value_offset + 1];
  }

  const unsigned c = le_word(b + obd_position_offset);
  if (c >= 4 && c <= obd_data_size) {
    for (unsigned k = 0; k < 4; ++k) obd_data[c - 4 + k] = b[obd_chunk_offset + k];
  }

  if (get_obd_state() == obd_no_link_state || !get_obd_on()) {
    for (unsigned k = 0; k < 8; ++k) obd_data[k] = 0;
    obd_data[44] = 0;
    obd_data[45] = 0;
  }
}

}  // namespace

bool connect(unsigned port, std::uint8_t variant) {
  port_name = com_device_path(port);
  link_variant = variant;
  bool opened = open_port();
  if (!opened) opened = open_port();
  if (!opened || !identify()) {
    port_name.clear();
    if (opened) close_port();
    port_handle = platform::invalid_port_handle;
    online = false;
    port_open = false;
    return false;
  }
  connected_port = static_cast<std::uint16_t>(port);
  set_tick_lengths(variant);
  return true;
}

bool identify() {
  send_identify();
  const bool done = receive_reply(identify_reply_length);
  const std::uint8_t* r = rx_buffer.reply.data();
  if (!done || r[0] != reply_identify || r[4] != frame_end) {
    line_suspect = true;
    return false;
  }
  ident_sw_version = r[2];
  ident_hw_code = r[1];
  return true;
}

void disconnect() {
  port_name.clear();
  close_port();
  online = false;
  port_open = false;
}

bool is_online() { return online; }
bool is_port_lost() { return port_open && port_lost; }
void set_online(bool value) { online = value; }
std::uint16_t get_connected_port() { return connected_port; }

void request_readings() {
  send_readings_request();
  pause_ms(request_after_ms);
}

bool poll_readings() {
  // A reply of another kind, or pieces of two replies, never passes: only one
  // whole live block and nothing else is taken. A late but whole block is the
  // controller's own earlier state and is shown as such.
  const bool done = receive_reply(readings_reply_length);
  const std::uint8_t* r = rx_buffer.reply.data();
  if (!done || reply_bytes_read() != readings_reply_length || r[0] != reply_readings ||
      r[1] != readings_kind || r[195] != frame_end ||
      checksum(r + 2, r + 194, checksum_seed) != r[194]) {
    line_suspect = true;
    return false;
  }
  for (unsigned j = 0; j < readings_size; ++j) readings[j] = r[193 - j];
  store_streamed_fields();
  return true;
}

bool read_param_page(unsigned page) {
  if (page > 5) return false;
  return read_block(static_cast<std::uint16_t>(page * block_payload_length),
                    param_image.data() + page * block_payload_length);
}

}  // namespace drv
