// Serial port on POSIX termios, with the behaviour the controller link was
// written against: exclusive open, raw 8N1, RTS raised only while writing,
// reads that never wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using port_handle_t = int;
inline constexpr port_handle_t invalid_port_handle = -1;

// Total time a write may take before the rest of the frame is given up.
inline constexpr int serial_write_timeout_ms = 150;

// Opens an existing device for reading and writing, exclusively (TIOCEXCL
// plus an advisory lock, so a second opener fails even with privileges),
// without becoming its controlling terminal. Sets raw 8N1 at `baud`
// (57600 or 38400), no parity checking, no XON/XOFF, no RTS/CTS, and drops
// DTR. Modem-line ioctls that a pseudo-terminal refuses are not errors.
// Returns invalid_port_handle on failure.
port_handle_t serial_open(const std::string& device, std::uint32_t baud);

// Raises RTS, writes all bytes within serial_write_timeout_ms, waits until
// they have left (tcdrain), drops RTS whatever happened. True when every byte
// was written.
bool serial_write(port_handle_t h, const std::uint8_t* data, std::size_t count);

// Waits until earlier output has left the port. False on an invalid handle.
bool serial_drain(port_handle_t h);

// Number of bytes queued for reading (FIONREAD); 0 on error.
std::size_t serial_queued(port_handle_t h);

// Reads at most `max` of the bytes already queued, never waiting.
// Returns the number read (0 on error or when nothing is queued).
std::size_t serial_read_queued(port_handle_t h, std::uint8_t* dst, std::size_t max);

// Discards bytes received but not yet read.
void serial_discard_input(port_handle_t h);

// Drops exclusivity and closes. Harmless on invalid_port_handle.
void serial_close(port_handle_t h);

}  // namespace platform
