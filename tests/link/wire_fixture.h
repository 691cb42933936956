// Accessor tests that need to see the frames they send: the link's port is a
// pseudo-terminal whose other end the test reads. Every mirrored block starts
// and ends at zero.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/serial_io.h"
#include "tests/link/mirrored_blocks.h"
#include "tests/link/pty_peer.h"

struct WireTest : ::testing::Test {
  pty_peer peer;

  void SetUp() override {
    ASSERT_TRUE(peer.ok());
    reset_blocks();
    drv::port_name = peer.slave_path();
    drv::link_variant = 0;
    drv::set_tick_lengths(0);
    ASSERT_TRUE(drv::open_port());
  }
  void TearDown() override {
    drv::disconnect();
    reset_blocks();
  }
  static void reset_blocks() {
    zero_mirrored_blocks();
  }
  // Everything sent since the last call.
  std::vector<std::uint8_t> sent() const { return peer.drain(15); }

  static void put_word(unsigned offset, std::uint16_t value) {
    drv::put_le_word(&drv::readings[offset], value);
  }
  static void put_dword(unsigned offset, std::uint32_t value) {
    put_word(offset, static_cast<std::uint16_t>(value));
    put_word(offset + 2, static_cast<std::uint16_t>(value >> 16));
  }
};

inline std::vector<std::uint8_t> frames(std::initializer_list<std::vector<std::uint8_t>> list) {
  std::vector<std::uint8_t> all;
  for (const auto& f : list) all.insert(all.end(), f.begin(), f.end());
  return all;
}
