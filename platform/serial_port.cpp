#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

// Modem lines: a pseudo-terminal has none and refuses, which is fine.
void modem_line(int fd, unsigned long request, int bits) { (void)::ioctl(fd, request, &bits); }

bool drain(int fd) {
  for (;;) {
    if (::tcdrain(fd) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void close_fd(int fd) {
  // The descriptor is gone after close even on EINTR; retrying could close a
  // descriptor another open just received.
  (void)::close(fd);
}

}  // namespace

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

bool serial_write(port_handle_t h, const std::uint8_t* data, std::size_t count) {
  if (h < 0 || (data == nullptr && count != 0)) return false;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(serial_write_timeout_ms);

  modem_line(h, TIOCMBIS, TIOCM_RTS);
  std::size_t done = 0;
  bool failed = false;
  while (done < count && !failed) {
    const ssize_t n = ::write(h, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      failed = true;
      break;
    }
    // Output queue full: wait for room, but never past the write time-out.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) {
      failed = true;
      break;
    }
    pollfd p{h, POLLOUT, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) failed = true;
  }
  const bool drained = drain(h);
  modem_line(h, TIOCMBIC, TIOCM_RTS);
  return !failed && done == count && drained;
}

bool serial_drain(port_handle_t h) {
  if (h < 0) return false;
  return drain(h);
}

std::size_t serial_queued(port_handle_t h) {
  if (h < 0) return 0;
  int n = 0;
  if (::ioctl(h, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

std::size_t serial_read_queued(port_handle_t h, std::uint8_t* dst, std::size_t max) {
  if (h < 0 || dst == nullptr || max == 0) return 0;
  const std::size_t want = std::min(max, serial_queued(h));
  if (want == 0) return 0;
  for (;;) {
    const ssize_t n = ::read(h, dst, want);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

void serial_discard_input(port_handle_t h) {
  if (h >= 0) (void)::tcflush(h, TCIFLUSH);
}

void serial_close(port_handle_t h) {
  if (h < 0) return;
  (void)::ioctl(h, TIOCNXCL);
  (void)::flock(h, LOCK_UN);
  close_fd(h);
}

}  // namespace platform
