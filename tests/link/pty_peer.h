// The controller's end of a pseudo-terminal, driven by hand in tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

  void send(const std::vector<std::uint8_t>& bytes) const {
    std::size_t off = 0;
    while (off < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
  }

  // Everything the program wrote, collected until `quiet_ms` pass without a byte.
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
  // empty), from a thread, as a controller would. join() gives that frame.
  class responder {
   public:
    responder(const pty_peer& peer, std::vector<std::uint8_t> reply)
        : thread_([this, &peer, reply = std::move(reply)] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (frame_.size() < 6 && std::chrono::steady_clock::now() < deadline) {
              pollfd p{peer.master_, POLLIN, 0};
              if (poll(&p, 1, 10) <= 0) continue;
              std::uint8_t b;
              if (read(peer.master_, &b, 1) == 1) frame_.push_back(b);
            }
            peer.send(reply);
          }) {}
    ~responder() {
      if (thread_.joinable()) thread_.join();
    }
    std::vector<std::uint8_t> join() {
      thread_.join();
      return frame_;
    }

   private:
    std::vector<std::uint8_t> frame_;
    std::thread thread_;
  };

 private:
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
