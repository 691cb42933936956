// The one serial port of the program and the loop that collects replies.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/serial_port.h"

namespace drv {

extern platform::port_handle_t port_handle;
extern bool port_open;
// The device to open; set by connect from the COM number.
extern std::string port_name;
// 0 or 1: selects the baud rate and the tick lengths.
extern std::uint8_t link_variant;

struct rx_buffer_t {
  static constexpr std::uint32_t capacity = 1024;
  std::array<std::uint8_t, capacity> reply{};
  std::array<std::uint8_t, capacity> chunk{};
  std::uint32_t received = 0;
  std::uint32_t last_read = 0;
  std::uint32_t cycles = 0;
  bool done = false;
};
extern rx_buffer_t rx_buffer;

inline constexpr unsigned receive_max_cycles = 21;
inline constexpr unsigned receive_cycle_ms = 2;

// Set when the device vanished under an open port (unplugged adapter); from
// then on nothing is sent or read until the next open clears it.
extern bool port_lost;

// Replies carry no address: a reply that missed its own transaction may still
// be on its way and must not be taken for the next one's. After a failed
// transaction the line is suspect, and the next request that collects a reply
// first waits until nothing has arrived for quiet_line_ms, discarding what
// came; a line that never falls quiet is given up on after quiet_line_max_ms.
extern bool line_suspect;
inline constexpr unsigned quiet_line_ms = 1000;
inline constexpr unsigned quiet_line_max_ms = 2500;
inline constexpr unsigned quiet_look_ms = 10;

std::uint32_t baud_for_variant(std::uint8_t variant);

[[nodiscard]] bool open_port();
bool write_port(platform::port_handle_t handle, const std::uint8_t* bytes, std::uint32_t count);
bool read_port(platform::port_handle_t handle, std::uint8_t* destination, std::uint32_t& count,
               std::uint32_t maximum);
// Collects a reply of `expected` bytes into rx_buffer.reply; returns the done flag.
bool receive_reply(std::uint32_t expected);
// Bytes the last receive_reply read, the uncounted last chunk included: a
// whole reply and nothing else reads exactly its length.
std::uint32_t reply_bytes_read();
// Waits, reading and discarding, until the line has been quiet for
// quiet_line_ms (at most quiet_line_max_ms); clears line_suspect.
void settle_line();
// Waits, at most the write time-out, until earlier output has left the port.
void drain_port();
std::uint8_t checksum(const std::uint8_t* first, const std::uint8_t* last, std::uint8_t start);

}  // namespace drv
