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

// Total time a write may take, the wait for the output to leave included,
// before the rest of the frame is given up.
inline constexpr int serial_write_timeout_ms = 150;

// How an operation on the port ended. `gone` means the device itself has
// vanished (unplugged adapter: EIO, ENXIO, ENODEV, EBADF, hang-up): nothing
// sent to it again can arrive.
enum class serial_status_t { ok, timed_out, failed, gone };

// Sleeps about `ms` milliseconds; the caller's wait, so that whatever the
// caller does while it waits also happens while the port waits.
using serial_wait_t = void (*)(unsigned ms);

// True for the errno values of a device that is no longer there.
bool serial_errno_is_gone(int err);

// Opens an existing device for reading and writing, exclusively (TIOCEXCL
// plus an advisory lock, so a second opener fails even with privileges),
// without becoming its controlling terminal. Sets raw 8N1 at `baud`
// (57600 or 38400), no parity checking, no XON/XOFF, no RTS/CTS, and drops
// DTR. Modem-line and line-status requests that the driver refuses as
// unknown to it (a pseudo-terminal does) are not errors, and are not asked
// again while this port stays open.
// Returns invalid_port_handle on failure.
port_handle_t serial_open(const std::string& device, std::uint32_t baud);

// Raises RTS, writes all bytes and waits until they have left, all within
// serial_write_timeout_ms, drops RTS whatever happened. `wait` (nullptr: a
// plain sleep) is called for every wait. ok when every byte was written and
// has left.
serial_status_t serial_write(port_handle_t h, const std::uint8_t* data, std::size_t count,
                             serial_wait_t wait = nullptr);

// Waits, at most serial_write_timeout_ms, until earlier output has left the
// port. failed on an invalid handle.
serial_status_t serial_drain(port_handle_t h, serial_wait_t wait = nullptr);

// Waits until `pending()` reports nothing left to send or `timeout_ms` has
// passed, calling `wait` between looks; the drain's loop on its own.
// `pending` returns a byte count, or -1 when the device is gone.
serial_status_t drain_within(int timeout_ms, int (*pending)(port_handle_t), port_handle_t h,
                             serial_wait_t wait);

// Number of bytes queued for reading (FIONREAD); 0 on error.
std::size_t serial_queued(port_handle_t h);

// Reads at most `max` of the bytes already queued, never waiting.
// Returns the number read (0 on error or when nothing is queued). `status`,
// when given, tells a vanished device from an empty queue.
std::size_t serial_read_queued(port_handle_t h, std::uint8_t* dst, std::size_t max,
                               serial_status_t* status = nullptr);

// Discards bytes received but not yet read.
void serial_discard_input(port_handle_t h);

// Drops exclusivity and closes. Harmless on invalid_port_handle.
void serial_close(port_handle_t h);

}  // namespace platform
