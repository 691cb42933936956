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
extern std::array<std::uint8_t, 6> tx_frame;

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

std::uint32_t baud_for_variant(std::uint8_t variant);

bool open_port();
bool write_port(platform::port_handle_t handle, const std::uint8_t* bytes, std::uint32_t count);
bool read_port(platform::port_handle_t handle, std::uint8_t* destination, std::uint32_t& count,
               std::uint32_t maximum);
// Collects a reply of `expected` bytes into rx_buffer.reply; returns the done flag.
bool receive_reply(std::uint32_t expected);
std::uint8_t checksum(const std::uint8_t* first, const std::uint8_t* last, std::uint8_t start);

}  // namespace drv
