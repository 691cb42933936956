// The controller's end of a pseudo-terminal, driven by hand in tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/pause.h"
#include "link/protocol.h"

class pty_peer {
 public:
  pty_peer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_path_ = ptsname(master_);
    // Hold the slave open so the master never reads EIO between opens.
    hold_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~pty_peer() {
    if (hold_ >= 0) close(hold_);
    if (master_ >= 0) close(master_);
  }
  pty_peer(const pty_peer&) = delete;
  pty_peer& operator=(const pty_peer&) = delete;

  bool ok() const { return master_ >= 0 && hold_ >= 0; }
  const std::string& slave_path() const { return slave_path_; }

  // Writes `bytes` as the controller and returns once the program's port
  // holds them: the kernel hands bytes over to the other end of a terminal
  // on a worker of its own, which a busy machine may run after the link's
  // reply window has closed.
  void send(const std::vector<std::uint8_t>& bytes) const {
    const int before = queued_at_port();
    std::size_t off = 0;
    while (off < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    await_at_port(before + static_cast<int>(off));
  }

  // Everything the program wrote, collected until `quiet_ms` pass without a
  // byte. A look at an empty master first takes over what the kernel still
  // holds, so every byte written before the call is collected however late
  // its worker runs; the quiet time only ends the collection.
  std::vector<std::uint8_t> drain(int quiet_ms = 30) const {
    std::vector<std::uint8_t> out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) break;
      std::uint8_t buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  // Answers the next frame the program writes with `reply` (nothing when
  // empty), as a controller would, from within the link's pauses (the wait
  // hook of link/pause.h): the pause that follows a request finds it, and the
  // reply is in the program's port before that pause ends, so the link's
  // reply window is met however loaded the machine. join() gives the frame.
  // One at a time.
  class responder {
   public:
    responder(const pty_peer& peer, std::vector<std::uint8_t> reply)
        : peer_(peer), reply_(std::move(reply)) {
      if (active() != nullptr) {
        ADD_FAILURE() << "a responder is already answering";
        return;
      }
      active() = this;
      previous_ = drv::set_wait_hook(&on_wait);
      hooked_ = true;
    }
    ~responder() { unhook(); }
    responder(const responder&) = delete;
    responder& operator=(const responder&) = delete;

    // Stops answering; the frame taken, completed from the port when the
    // program wrote it without a pause after.
    std::vector<std::uint8_t> join() {
      unhook();
      take_frame();
      return frame_;
    }

   private:
    static responder*& active() {
      static responder* current = nullptr;
      return current;
    }
    static void on_wait() {
      responder* r = active();
      if (r == nullptr) return;
      r->answer();
      if (r->previous_) r->previous_();
    }
    void answer() {
      if (answered_) return;
      take_frame();
      if (frame_.size() < drv::frame_length) return;
      answered_ = true;
      peer_.send(reply_);
    }
    // Takes the frame's bytes already written, and no byte past it.
    void take_frame() {
      while (frame_.size() < drv::frame_length) {
        pollfd p{peer_.master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
        std::uint8_t buf[drv::frame_length];
        const ssize_t n = read(peer_.master_, buf, drv::frame_length - frame_.size());
        if (n <= 0) return;
        frame_.insert(frame_.end(), buf, buf + n);
      }
    }
    void unhook() {
      if (!hooked_) return;
      hooked_ = false;
      const drv::wait_hook_t current = drv::set_wait_hook(previous_);
      // Someone replaced ours meanwhile: theirs stays.
      if (current != &on_wait) drv::set_wait_hook(current);
      active() = nullptr;
    }

    const pty_peer& peer_;
    const std::vector<std::uint8_t> reply_;
    std::vector<std::uint8_t> frame_;
    drv::wait_hook_t previous_ = nullptr;
    bool hooked_ = false;
    bool answered_ = false;
  };

 private:
  // Bytes waiting in the program's port, its other openings' included.
  int queued_at_port() const {
    int n = 0;
    return ioctl(hold_, FIONREAD, &n) == 0 ? n : 0;
  }
  // Until the port holds `count` bytes (as many as its buffer takes): a look
  // at a port with nothing waiting takes over what the kernel still holds;
  // otherwise the hand-over is awaited. Sent only once the link opened the
  // port, raw: a line in canonical mode would count whole lines only.
  void await_at_port(int count) const {
    count = std::min(count, port_buffer_bytes);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queued_at_port() < count) {
      if (std::chrono::steady_clock::now() > give_up) {
        ADD_FAILURE() << "the program's port never held what was sent";
        return;
      }
      pollfd p{hold_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && queued_at_port() < count) sched_yield();
    }
  }
  // Less than the terminal's input buffer, which takes no more.
  static constexpr int port_buffer_bytes = 4000;

  int master_ = -1;
  int hold_ = -1;
  std::string slave_path_;
};

// A reply as the controller sends it: header, block reversed, checksum, end.
inline std::vector<std::uint8_t> make_reply(std::uint8_t kind, std::uint8_t sub,
                                            const std::vector<std::uint8_t>& block) {
  std::vector<std::uint8_t> r{kind, sub};
  unsigned sum = drv::checksum_seed;
  for (auto it = block.rbegin(); it != block.rend(); ++it) {
    r.push_back(*it);
    sum += *it;
  }
  r.push_back(static_cast<std::uint8_t>(sum));
  r.push_back(0xF0);
  return r;
}

inline std::vector<std::uint8_t> frame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                       std::uint8_t b3) {
  const unsigned sum = b0 + b1 + b2 + b3 + drv::checksum_seed;
  return {b0, b1, b2, b3, static_cast<std::uint8_t>(sum), 0xF0};
}
