#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>

namespace platform {
namespace {

std::optional<speed_t> speed_of(std::uint32_t baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
  }
}

// What a port's driver has refused as unknown to it (a pseudo-terminal has
// no modem lines and no line status register; some adapters lack one or the
// other): asked once per open port, not at every frame. A driver that
// answers is asked every time. Indexed by descriptor; one beyond the table is
// always asked.
namespace refused {
inline constexpr std::uint8_t modem_lines = 1;
inline constexpr std::uint8_t line_status = 2;
}  // namespace refused
std::array<std::atomic<std::uint8_t>, 1024> refused_by_fd{};

bool is_refused(int fd, std::uint8_t what) {
  return fd >= 0 && static_cast<std::size_t>(fd) < refused_by_fd.size() &&
         (refused_by_fd[static_cast<std::size_t>(fd)].load(std::memory_order_relaxed) & what) != 0;
}

// An answer that says the driver does not know the request at all, as
// opposed to a failure of this one call.
void note_refusal(int fd, std::uint8_t what, int err) {
  if ((err == ENOTTY || err == EINVAL) && fd >= 0 && static_cast<std::size_t>(fd) < refused_by_fd.size())
    refused_by_fd[static_cast<std::size_t>(fd)].fetch_or(what, std::memory_order_relaxed);
}

void forget_refusals(int fd) {
  if (fd >= 0 && static_cast<std::size_t>(fd) < refused_by_fd.size())
    refused_by_fd[static_cast<std::size_t>(fd)].store(0, std::memory_order_relaxed);
}

// Modem lines: a pseudo-terminal has none and refuses, which is fine.
void modem_line(int fd, unsigned long request, int bits) {
  if (is_refused(fd, refused::modem_lines)) return;
  if (::ioctl(fd, request, &bits) != 0) note_refusal(fd, refused::modem_lines, errno);
}

void sleep_ms(unsigned ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The device has hung up or the descriptor is no longer valid.
bool hung_up(int fd) {
  pollfd p{fd, POLLIN, 0};
  const int r = ::poll(&p, 1, 0);
  if (r < 0) return errno != EINTR && serial_errno_is_gone(errno);
  return r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Bytes still to leave: the driver's queue, then the transmitter itself where
// the driver tells (a half-duplex adapter turns the line round on RTS, so the
// last byte must be out before RTS drops). -1 when the device is gone.
int output_pending(port_handle_t fd) {
  if (hung_up(fd)) return -1;
  int queued = 0;
  if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return serial_errno_is_gone(errno) ? -1 : 0;
  if (queued > 0) return queued;
  if (is_refused(fd, refused::line_status)) return 0;
  unsigned lsr = 0;
  if (::ioctl(fd, TIOCSERGETLSR, &lsr) != 0) {
    note_refusal(fd, refused::line_status, errno);
    return 0;
  }
  return (lsr & TIOCSER_TEMT) == 0 ? 1 : 0;
}

using clock = std::chrono::steady_clock;

int ms_left(clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void close_fd(int fd) {
  // The descriptor is gone after close even on EINTR; retrying could close a
  // descriptor another open just received.
  (void)::close(fd);
}

}  // namespace

bool serial_errno_is_gone(int err) {
  return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

serial_status_t drain_within(int timeout_ms, int (*pending)(port_handle_t), port_handle_t h,
                             serial_wait_t wait) {
  if (!wait) wait = sleep_ms;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const int n = pending(h);
    if (n < 0) return serial_status_t::gone;
    if (n == 0) return serial_status_t::ok;
    if (ms_left(deadline) == 0) return serial_status_t::timed_out;
    wait(1);
  }
}

port_handle_t serial_open(const std::string& device, std::uint32_t baud) {
  const auto speed = speed_of(baud);
  if (!speed || device.empty()) return invalid_port_handle;

  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return invalid_port_handle;

  // The lock comes before any change to the line, so a refused second opener
  // leaves the first one's settings alone. TIOCEXCL alone does not stop root.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !::isatty(fd)) {
    close_fd(fd);
    return invalid_port_handle;
  }
  (void)::ioctl(fd, TIOCEXCL);
  // The descriptor number may have belonged to another device before.
  forget_refusals(fd);

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    (void)::ioctl(fd, TIOCNXCL);
    close_fd(fd);
    return invalid_port_handle;
  }
  // Raw 8N1: frames carry every byte value, 0x11/0x13 and CR/LF included.
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  (void)::cfsetispeed(&tio, *speed);
  (void)::cfsetospeed(&tio, *speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    (void)::ioctl(fd, TIOCNXCL);
    close_fd(fd);
    return invalid_port_handle;
  }
  // A fresh port starts with nothing queued: bytes left from an earlier
  // session would be read as the start of the first reply.
  (void)::tcflush(fd, TCIOFLUSH);
  modem_line(fd, TIOCMBIC, TIOCM_DTR);
  return fd;
}

serial_status_t serial_write(port_handle_t h, const std::uint8_t* data, std::size_t count,
                             serial_wait_t wait) {
  if (h < 0 || (data == nullptr && count != 0)) return serial_status_t::failed;
  if (!wait) wait = sleep_ms;
  // One deadline for the whole frame: a wedged adapter that neither takes
  // bytes nor sends them must not hold the caller longer than this.
  const auto deadline = clock::now() + std::chrono::milliseconds(serial_write_timeout_ms);

  modem_line(h, TIOCMBIS, TIOCM_RTS);
  std::size_t done = 0;
  serial_status_t status = serial_status_t::ok;
  while (done < count && status == serial_status_t::ok) {
    const ssize_t n = ::write(h, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      status = serial_errno_is_gone(errno) ? serial_status_t::gone : serial_status_t::failed;
      break;
    }
    // Output queue full: look for room until the deadline.
    pollfd p{h, POLLOUT, 0};
    const int r = ::poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)) {
      status = serial_status_t::gone;
    } else if (r == 0) {
      if (ms_left(deadline) == 0)
        status = serial_status_t::timed_out;
      else
        wait(1);
    }
  }
  if (status == serial_status_t::ok) status = drain_within(ms_left(deadline), output_pending, h, wait);
  modem_line(h, TIOCMBIC, TIOCM_RTS);
  return status;
}

serial_status_t serial_drain(port_handle_t h, serial_wait_t wait) {
  if (h < 0) return serial_status_t::failed;
  return drain_within(serial_write_timeout_ms, output_pending, h, wait);
}

std::size_t serial_queued(port_handle_t h) {
  if (h < 0) return 0;
  int n = 0;
  if (::ioctl(h, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

std::size_t serial_read_queued(port_handle_t h, std::uint8_t* dst, std::size_t max,
                               serial_status_t* status) {
  serial_status_t dummy = serial_status_t::ok;
  serial_status_t& st = status ? *status : dummy;
  st = serial_status_t::ok;
  if (h < 0 || dst == nullptr || max == 0) return 0;
  // The port is open without blocking and with no minimum count, so a read
  // takes what is queued, up to `max`, and never waits: no need to ask how
  // much is there first.
  for (;;) {
    const ssize_t n = ::read(h, dst, max);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      if (serial_errno_is_gone(errno)) st = serial_status_t::gone;
      return 0;
    }
    // Nothing queued: an empty line, or a device that has gone away.
    if (hung_up(h)) st = serial_status_t::gone;
    return 0;
  }
}

void serial_discard_input(port_handle_t h) {
  if (h >= 0) (void)::tcflush(h, TCIFLUSH);
}

void serial_close(port_handle_t h) {
  if (h < 0) return;
  (void)::ioctl(h, TIOCNXCL);
  (void)::flock(h, LOCK_UN);
  forget_refusals(h);
  close_fd(h);
}

}  // namespace platform
