#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <future>
#include <mutex>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

// A wedged USB adapter: its driver never reports the output gone, so a
// tcdrain on it waits for ever. This stand-in models such a driver for any
// code of this binary that asks it; the tests release it when they end.
namespace {
std::mutex wedge_mu;
std::condition_variable wedge_cv;
bool wedge_released = false;
}  // namespace

extern "C" int tcdrain(int) {
  std::unique_lock lock(wedge_mu);
  wedge_cv.wait(lock, [] { return wedge_released; });
  return 0;
}

// The port's requests to its driver, counted for one descriptor; with
// `ioctl_driver_answers` the driver also answers the modem-line and
// line-status requests a pseudo-terminal refuses, as a real UART's does.
namespace {
std::atomic<int> ioctl_watched_fd{-1};
std::atomic<bool> ioctl_driver_answers{false};
std::mutex ioctl_mu;
std::map<unsigned long, int> ioctl_asked;
}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (fd == ioctl_watched_fd.load()) {
    {
      std::lock_guard lock(ioctl_mu);
      ++ioctl_asked[request];
    }
    if (ioctl_driver_answers.load()) {
      if (request == TIOCMBIS || request == TIOCMBIC) return 0;
      if (request == TIOCSERGETLSR) {
        *static_cast<unsigned*>(arg) = TIOCSER_TEMT;
        return 0;
      }
    }
  }
  return static_cast<int>(::syscall(SYS_ioctl, fd, request, arg));
}

namespace {

using namespace platform;
using clock_type = std::chrono::steady_clock;

// Generous bound for bytes to cross the pseudo-terminal; only reached on failure.
constexpr auto arrival_limit = std::chrono::seconds(5);

// The test keeps the master side; the port under test opens the slave.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    const char* name = ::ptsname(master_);
    ASSERT_NE(name, nullptr);
    slave_ = name;
  }
  void TearDown() override {
    for (port_handle_t h : opened_) serial_close(h);
    if (master_ >= 0) ::close(master_);
  }

  port_handle_t open_port(std::uint32_t baud = 57600) {
    const port_handle_t h = serial_open(slave_, baud);
    if (h != invalid_port_handle) opened_.push_back(h);
    return h;
  }
  void close_port(port_handle_t h) {
    serial_close(h);
    std::erase(opened_, h);
  }

  static bool wait_queued(port_handle_t h, std::size_t n) {
    const auto until = clock_type::now() + arrival_limit;
    while (serial_queued(h) < n) {
      if (clock_type::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::vector<std::uint8_t> read_master(std::size_t n) const {
    std::vector<std::uint8_t> got;
    const auto until = clock_type::now() + arrival_limit;
    while (got.size() < n && clock_type::now() < until) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      std::uint8_t buf[512];
      const ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
  }

  void write_master(const std::vector<std::uint8_t>& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1;
  std::string slave_;
  std::vector<port_handle_t> opened_;
};

std::vector<std::uint8_t> all_byte_values() {
  std::vector<std::uint8_t> v(256);
  std::iota(v.begin(), v.end(), std::uint8_t{0});
  return v;
}

TEST_F(PtyTest, OpenSetsRawEightNoneOneAtRequestedSpeed) {
  struct {
    std::uint32_t baud;
    speed_t speed;
  } const cases[] = {{57600, B57600}, {38400, B38400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    // Start from a line set up the way a terminal would be: cooked, flow
    // control and parity on. TCSETS on the master reaches the slave on Linux.
    termios dirty{};
    ASSERT_EQ(::tcgetattr(master_, &dirty), 0);
    dirty.c_iflag |= IXON | IXOFF | IXANY | INPCK | ICRNL | ISTRIP | PARMRK;
    dirty.c_oflag |= OPOST | ONLCR;
    dirty.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    dirty.c_cflag |= PARENB | CSTOPB | CRTSCTS;
    dirty.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | CSIZE);
    dirty.c_cflag |= CS7;
    ::cfsetispeed(&dirty, B9600);
    ::cfsetospeed(&dirty, B9600);
    ASSERT_EQ(::tcsetattr(master_, TCSANOW, &dirty), 0);

    const port_handle_t h = open_port(c.baud);
    ASSERT_NE(h, invalid_port_handle);
    termios t{};
    ASSERT_EQ(::tcgetattr(master_, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), c.speed);
    EXPECT_EQ(::cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | INPCK | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    close_port(h);
  }
}

TEST_F(PtyTest, EveryByteValuePassesUnchangedBothWays) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  const auto bytes = all_byte_values();  // includes 0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF

  ASSERT_EQ(serial_write(h, bytes.data(), bytes.size()), serial_status_t::ok);
  EXPECT_EQ(read_master(bytes.size()), bytes);

  write_master(bytes);
  ASSERT_TRUE(wait_queued(h, bytes.size()));
  std::vector<std::uint8_t> got(1024, 0xEE);
  ASSERT_EQ(serial_read_queued(h, got.data(), got.size()), bytes.size());
  got.resize(bytes.size());
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(serial_queued(h), 0u);
}

TEST_F(PtyTest, ReadWithNothingQueuedReturnsZeroAndLeavesBufferAlone) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  EXPECT_EQ(serial_queued(h), 0u);
  std::uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(serial_read_queued(h, buf, sizeof buf), 0u);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[7], 8);
}

TEST_F(PtyTest, ReadQueuedHonoursMaxAndLeavesTheRestQueued) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  const std::vector<std::uint8_t> sent{0x49, 0x03, 0x02, 0x00, 0xF0, 0x11, 0x13, 0x0D, 0x0A, 0xFF};
  write_master(sent);
  ASSERT_TRUE(wait_queued(h, sent.size()));

  std::vector<std::uint8_t> buf(64, 0);
  ASSERT_EQ(serial_read_queued(h, buf.data(), 4), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 4),
            std::vector<std::uint8_t>(sent.begin(), sent.begin() + 4));
  EXPECT_EQ(buf[4], 0) << "wrote past max";
  EXPECT_EQ(serial_queued(h), sent.size() - 4);

  ASSERT_EQ(serial_read_queued(h, buf.data(), buf.size()), sent.size() - 4);
  EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 6),
            std::vector<std::uint8_t>(sent.begin() + 4, sent.end()));
}

TEST_F(PtyTest, SecondOpenFailsWhileFirstIsOpenAndSucceedsAfterClose) {
  const port_handle_t first = open_port(57600);
  ASSERT_NE(first, invalid_port_handle);
  EXPECT_EQ(open_port(38400), invalid_port_handle);

  // The refused opener must not have touched the line.
  termios t{};
  ASSERT_EQ(::tcgetattr(master_, &t), 0);
  EXPECT_EQ(::cfgetospeed(&t), B57600);
  const std::uint8_t frame[6] = {0x01, 0x00, 0x00, 0x00, 0x3D, 0xF0};
  ASSERT_EQ(serial_write(first, frame, sizeof frame), serial_status_t::ok);
  EXPECT_EQ(read_master(sizeof frame), std::vector<std::uint8_t>(frame, frame + 6));

  close_port(first);
  const port_handle_t again = open_port(38400);
  EXPECT_NE(again, invalid_port_handle);
}

TEST_F(PtyTest, UnsupportedSpeedFailsWithoutHoldingTheDevice) {
  EXPECT_EQ(open_port(12345), invalid_port_handle);
  EXPECT_NE(open_port(57600), invalid_port_handle);
}

TEST_F(PtyTest, WriteThatCannotFinishInTimeReportsFailure) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  // Nobody reads the master, so far more than the pty buffers never leaves.
  const std::vector<std::uint8_t> big(1 << 20, 0x55);
  EXPECT_EQ(serial_write(h, big.data(), big.size()), serial_status_t::timed_out);
}

// The other side reads nothing: the output queue fills and stays full. A
// frame written then returns within its time-out, drain included, instead of
// holding the window thread. Run in a thread so that a hang fails the test
// rather than stopping it.
TEST_F(PtyTest, AWriteToAWedgedLineReturnsWithinBoundedTime) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  const std::vector<std::uint8_t> fill(4096, 0x55);
  for (int i = 0; i < 64 && serial_write(h, fill.data(), fill.size()) == serial_status_t::ok; ++i) {
  }
  const std::uint8_t frame[6] = {0x01, 0, 0, 0, 0x01, 0xF0};
  // What the waits asked for, each lasting at least that: bounded by the
  // two deadlines however long a busy machine makes them.
  static std::atomic<unsigned> waited{0};
  waited = 0;
  const serial_wait_t counted = [](unsigned ms) {
    waited += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  auto done = std::async(std::launch::async, [&] {
    const serial_status_t drained = serial_drain(h, counted);
    const serial_status_t written = serial_write(h, frame, sizeof frame, counted);
    return std::pair{drained, written};
  });
  // Generous: only a hang, not a busy machine, runs past it.
  const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  {
    std::lock_guard lock(wedge_mu);
    wedge_released = true;
  }
  wedge_cv.notify_all();
  ASSERT_TRUE(returned) << "a write on a wedged line did not return";
  const auto [drained, written] = done.get();
  EXPECT_NE(drained, serial_status_t::gone);
  EXPECT_EQ(written, serial_status_t::timed_out);
  EXPECT_LE(waited, 2u * serial_write_timeout_ms);
}

TEST(SerialPort, DrainWaitsForTheQueueUntilItsDeadline) {
  struct case_t {
    int (*pending)(port_handle_t);
    int timeout_ms;  // a queue that drains does so long before its deadline
    serial_status_t expected;
  };
  static int looks = 0;
  looks = 0;
  const case_t cases[] = {
      {[](port_handle_t) { return 0; }, 30, serial_status_t::ok},
      {[](port_handle_t) { return ++looks < 5 ? 3 : 0; }, 60000, serial_status_t::ok},
      {[](port_handle_t) { return 1; }, 30, serial_status_t::timed_out},  // never drains
      {[](port_handle_t) { return -1; }, 30, serial_status_t::gone},
  };
  for (const case_t& c : cases) {
    unsigned waited = 0;
    static unsigned* waited_ptr;
    waited_ptr = &waited;
    EXPECT_EQ(drain_within(c.timeout_ms, c.pending, 3, [](unsigned ms) {
                *waited_ptr += ms;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              }),
              c.expected);
    // Every wait lasts at least what it asks, so the deadline bounds them.
    EXPECT_LE(waited, static_cast<unsigned>(c.timeout_ms));
    // Every wait goes through the caller's wait.
    if (c.expected == serial_status_t::timed_out) {
      EXPECT_GE(waited, 1u);
    }
  }
  // It looked until the queue had drained, and no more.
  EXPECT_EQ(looks, 5);
}

// The other side closes, as an unplugged adapter does: writes and reads say
// that the device is gone, not merely that nothing happened.
TEST_F(PtyTest, AVanishedDeviceIsToldApartFromAQuietLine) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  std::uint8_t buf[8];
  serial_status_t status = serial_status_t::failed;
  EXPECT_EQ(serial_read_queued(h, buf, sizeof buf, &status), 0u);
  EXPECT_EQ(status, serial_status_t::ok);
  ::close(master_);
  master_ = -1;
  EXPECT_EQ(serial_read_queued(h, buf, sizeof buf, &status), 0u);
  EXPECT_EQ(status, serial_status_t::gone);
  const std::uint8_t frame[6] = {0x01, 0, 0, 0, 0x01, 0xF0};
  EXPECT_EQ(serial_write(h, frame, sizeof frame), serial_status_t::gone);
}

// Raising and dropping RTS around a frame and asking whether the last byte
// has left: a driver that refuses them as unknown (a pseudo-terminal) is
// asked once per open port, one that answers at every frame; the frames
// arrive whole either way.
TEST_F(PtyTest, RefusedModemAndLineStatusRequestsAreAskedOncePerOpen) {
  struct {
    bool answers;
    int modem_asks;   // the open's DTR drop, then RTS up and down per frame
    int status_asks;  // one look per frame at a drained queue
  } cases[] = {{false, 1, 1}, {true, 1 + 2 * 3, 3}};
  const std::vector<std::uint8_t> frame = {0xAA, 0x05, 0x00, 0x00, 0xEB, 0xF0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers ? "a driver that answers" : "a driver that refuses");
    ioctl_driver_answers = c.answers;
    // Twice: a fresh open asks again.
    for (int open = 0; open < 2; ++open) {
      {
        std::lock_guard lock(ioctl_mu);
        ioctl_asked.clear();
      }
      // The descriptor the open will get: the lowest free one.
      const int next = ::dup(0);
      ASSERT_GE(next, 0);
      ::close(next);
      ioctl_watched_fd = next;
      const port_handle_t h = open_port();
      ASSERT_EQ(h, next);
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(serial_write(h, frame.data(), frame.size()), serial_status_t::ok);
        EXPECT_EQ(read_master(frame.size()), frame);
      }
      close_port(h);
      ioctl_watched_fd = -1;
      std::lock_guard lock(ioctl_mu);
      EXPECT_EQ(ioctl_asked[TIOCMBIS] + ioctl_asked[TIOCMBIC], c.modem_asks);
      EXPECT_EQ(ioctl_asked[TIOCSERGETLSR], c.status_asks);
      EXPECT_EQ(ioctl_asked[TIOCOUTQ], 3);
    }
  }
  ioctl_driver_answers = false;
}

// Reading what has arrived takes one read: the port never asks first how
// much is queued. What is read and what stays queued are as before.
TEST_F(PtyTest, ReadingTakesWhatIsQueuedWithoutAskingHowMuch) {
  const port_handle_t h = open_port();
  ASSERT_NE(h, invalid_port_handle);
  {
    std::lock_guard lock(ioctl_mu);
    ioctl_asked.clear();
  }
  ioctl_watched_fd = h;
  write_master({1, 2, 3, 4, 5});
  const auto until = clock_type::now() + arrival_limit;
  std::vector<std::uint8_t> got;
  std::uint8_t buf[3];
  while (got.size() < 5 && clock_type::now() < until) {
    serial_status_t status = serial_status_t::failed;
    const std::size_t n = serial_read_queued(h, buf, sizeof buf, &status);
    EXPECT_EQ(status, serial_status_t::ok);
    EXPECT_LE(n, sizeof buf);
    got.insert(got.end(), buf, buf + n);
  }
  ioctl_watched_fd = -1;
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  std::lock_guard lock(ioctl_mu);
  EXPECT_EQ(ioctl_asked[FIONREAD], 0);
}

TEST(SerialPort, OpenOfMissingPathOrNonTerminalFails) {
  EXPECT_EQ(serial_open("/nonexistent/ttyUSB0", 57600), invalid_port_handle);
  EXPECT_EQ(serial_open("", 57600), invalid_port_handle);
  char path[] = "/tmp/serial_port_test_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(serial_open(path, 57600), invalid_port_handle);
  ::unlink(path);
}

TEST(SerialPort, InvalidHandleFailsHarmlessly) {
  std::uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(serial_write(invalid_port_handle, buf, sizeof buf), serial_status_t::failed);
  EXPECT_EQ(serial_drain(invalid_port_handle), serial_status_t::failed);
  EXPECT_EQ(serial_queued(invalid_port_handle), 0u);
  EXPECT_EQ(serial_read_queued(invalid_port_handle, buf, sizeof buf), 0u);
  EXPECT_EQ(buf[0], 9);
  serial_close(invalid_port_handle);
}

}  // namespace
