/*
 * Carries bytes between the program and its one serial port, with rx_buffer shared by the code
 * that collects replies and the code that throws stray bytes away. Once the platform reports the
 * device gone, port_lost stays set: writes then fail, reads bring nothing and the waiting loops
 * end, until open_port succeeds again. A transaction that needs a clean line runs settle_line
 * before its request is written, because whatever arrives during that wait is discarded.
 */
#include "link/serial_io.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "link/pause.h"
#include "link/protocol.h"

namespace drv {

platform::port_handle_t port_handle = platform::invalid_port_handle;
bool port_open = false;
std::string port_name;
std::uint8_t link_variant = 0;
rx_buffer_t rx_buffer;
bool port_lost = false;
bool line_suspect = false;

namespace {

// Other failures, such as a write that times out, leave port_lost alone, so the port stays usable.
void note_status(platform::serial_status_t status) {
  if (status == platform::serial_status_t::gone) port_lost = true;
}

}  // namespace

std::uint32_t baud_for_variant(std::uint8_t variant) { return variant == 1 ? 38400 : 57600; }

// port_name and link_variant must be set before the call. On failure the handle and all flags keep
// their former values.
bool open_port() {
  const platform::port_handle_t h = platform::serial_open(port_name, baud_for_variant(link_variant));
  if (h == platform::invalid_port_handle) return false;
  port_handle = h;
  port_open = true;
  port_lost = false;
  line_suspect = false;
  return true;
}

bool write_port(platform::port_handle_t handle, const std::uint8_t* bytes, std::uint32_t count) {
  // Nothing more goes to a device that is no longer there.
  if (port_lost) return false;
  const platform::serial_status_t status = platform::serial_write(handle, bytes, count, pause_ms);
  note_status(status);
  return status == platform::serial_status_t::ok;
}

bool read_port(platform::port_handle_t handle, std::uint8_t* destination, std::uint32_t& count,
               std::uint32_t maximum) {
  count = 0;
  // A lost port reads as zero bytes and still returns true, so callers must look at the count or
  // at port_lost.
  if (port_lost) return true;
  platform::serial_status_t status = platform::serial_status_t::ok;
  count = static_cast<std::uint32_t>(
      platform::serial_read_queued(handle, destination, maximum, &status));
  note_status(status);
  return true;
}

bool receive_reply(std::uint32_t expected) {
  rx_buffer_t& rx = rx_buffer;
  rx.received = 0;
  rx.last_read = 0;
  rx.cycles = 0;
  rx.done = false;
  while (rx.cycles < receive_max_cycles && !port_lost) {
    // A chunk is counted one pass after it was read. A 128-byte reply complete in pass 1 is
    // therefore accepted in pass 2, after one more pause and read, and bytes first read in pass 21
    // can no longer complete a reply.
    rx.received += rx.last_read;
    pause_ms(receive_cycle_ms);
    ++rx.cycles;
    std::uint32_t got = 0;
    read_port(port_handle, rx.chunk.data(), got, rx_buffer_t::capacity);
    rx.last_read = got;
    // A flood of stray bytes is counted but never stored past the buffer.
    if (rx.received < rx_buffer_t::capacity) {
      // With 1000 bytes counted and 100 just read, only 24 are copied.
      const std::uint32_t room = rx_buffer_t::capacity - rx.received;
      std::memcpy(rx.reply.data() + rx.received, rx.chunk.data(), std::min(got, room));
    }
    if (rx.received >= expected) {
      rx.done = true;
      break;
    }
  }
  return rx.done;
}

// A 128-byte reply followed by 3 bytes in the last pass gives 131 here, although receive_reply
// returned true.
std::uint32_t reply_bytes_read() { return rx_buffer.received + rx_buffer.last_read; }

void settle_line() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last_byte = start;
  const auto quiet = std::chrono::milliseconds(quiet_line_ms);
  const auto give_up = start + std::chrono::milliseconds(quiet_line_max_ms);
  line_suspect = false;
  while (!port_lost) {
    const auto now = clock::now();
    // The quiet time runs from the start or the last byte, so even a silent line costs the full
    // 1000 ms. A last byte at 1400 ms ends the wait at 2400; one at 1600 ms runs into the 2500 ms
    // limit instead.
    if (now - last_byte >= quiet) return;
    if (now >= give_up) {
      // Still talking: the next transaction waits again.
      line_suspect = true;
      return;
    }
    pause_ms(quiet_look_ms);
    std::uint32_t got = 0;
    do {
      read_port(port_handle, rx_buffer.chunk.data(), got, rx_buffer_t::capacity);
      if (got != 0) last_byte = clock::now();
    } while (got != 0 && !port_lost);
  }
}

void drain_port() {
  if (port_lost) return;
  note_status(platform::serial_drain(port_handle, pause_ms));
}

std::uint8_t checksum(const std::uint8_t* first, const std::uint8_t* last, std::uint8_t start) {
  return sum_bytes(first, last, start);
}

}  // namespace drv
