// Parameter-accessor tests that read the frames a setter sends: the link's
// port is a pseudo-terminal whose other end the test drains.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/progress.h"
#include "link/serial_io.h"
#include "tests/link/mirrored_blocks.h"
#include "tests/link/pty_peer.h"

using bytes_t = std::vector<std::uint8_t>;

// The frames of the parameter writes, as the controller expects them.
inline bytes_t word_write(unsigned byte_offset, std::uint16_t value) {
  const unsigned index = byte_offset / 2;
  return frame(static_cast<std::uint8_t>(0xD1 + (index >> 8)), static_cast<std::uint8_t>(index),
               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value));
}
inline bytes_t byte_write(unsigned offset, std::uint8_t value) {
  return frame(static_cast<std::uint8_t>(0xC1 + (offset >> 8)), static_cast<std::uint8_t>(offset),
               0, value);
}
inline bytes_t joined(std::initializer_list<bytes_t> parts) {
  bytes_t all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Counts what the link reports to the progress bar.
struct progress_probe : drv::progress_bar_t {
  int minimum = -1, maximum = -1, position = 0, starts = 0, steps = 0;
  void set_range(int lo, int hi) override {
    minimum = lo;
    maximum = hi;
    ++starts;
  }
  void set_position(int p) override { position = p; }
  void step_it() override {
    ++position;
    ++steps;
  }
};

struct ParamWire : ::testing::Test {
  pty_peer peer;
  progress_probe progress;

  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    clear_blocks();
    drv::set_tick_lengths(0);
    drv::port_name = peer.slave_path();
    drv::link_variant = 0;
    ASSERT_TRUE(drv::open_port());
    drv::set_progress_bar(&progress);
  }
  void TearDown() override {
    drv::set_progress_bar(nullptr);
    drv::disconnect();
    clear_blocks();
  }
  static void clear_blocks() {
    zero_mirrored_blocks();
    drv::staging_image.fill(0);
    drv::ident_hw_code = 0;
    drv::ident_sw_version = 0;
    drv::online = false;
  }
  // Everything written since the last call.
  bytes_t sent() const { return peer.drain(10); }

  static void put_word(unsigned offset, std::uint16_t value) {
    drv::put_le_word(&drv::param_image[offset], value);
  }
  static std::uint16_t word_at(unsigned offset) { return drv::le_word(&drv::param_image[offset]); }
};

// Milliseconds a call takes, for the lower bound of the pauses it makes.
template <typename F>
double elapsed_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}
