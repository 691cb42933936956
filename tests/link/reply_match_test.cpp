// A reply is taken only whole and alone: pieces of two replies never pass for
// one, however their bytes happen to line up.
#include <gtest/gtest.h>

#include <chrono>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/pause.h"
#include "link/protocol.h"
#include "link/senders.h"
#include "link/serial_io.h"
#include "tests/link/wire_fixture.h"

namespace {

using ReplyMatch = WireTest;

// The first 100 bytes of a live reply A, then a whole live reply B built so
// that its first 96 bytes complete A's header, end byte and checksum: the
// first 196 bytes read pass every check of a single reply.
TEST_F(ReplyMatch, APollRefusesTheHeadOfOneLiveReplyJoinedToAnother) {
  std::vector<std::uint8_t> a_block(drv::readings_size, 0x11);
  const std::vector<std::uint8_t> a = make_reply(0x56, 0x05, a_block);
  std::vector<std::uint8_t> b_block(drv::readings_size, 0x22);
  // Reply byte 2 + k carries block byte 191 - k; bytes 94 and 95 of B become
  // bytes 194 (checksum) and 195 (end) of the joined reply.
  b_block[191 - 93] = 0xF0;
  std::vector<std::uint8_t> joined(a.begin(), a.begin() + 100);
  std::vector<std::uint8_t> b = make_reply(0x56, 0x05, b_block);
  joined.insert(joined.end(), b.begin(), b.begin() + 94);
  b_block[191 - 92] = drv::checksum(joined.data() + 2, joined.data() + 194, drv::checksum_seed);
  b = make_reply(0x56, 0x05, b_block);
  std::vector<std::uint8_t> wire(a.begin(), a.begin() + 100);
  wire.insert(wire.end(), b.begin(), b.end());
  ASSERT_EQ(wire[195], 0xF0);
  ASSERT_EQ(wire[194], drv::checksum(wire.data() + 2, wire.data() + 194, drv::checksum_seed));

  peer.send(wire);
  EXPECT_FALSE(drv::poll_readings());
  EXPECT_EQ(drv::readings, decltype(drv::readings){});
}

// Two whole parameter pages queued for one request: which one answers it
// cannot be told, so neither is taken.
TEST_F(ReplyMatch, APageReadRefusesTwoRepliesForOneRequest) {
  const std::vector<std::uint8_t> old_page = make_reply(0x48, 0x01, std::vector<std::uint8_t>(128, 0x33));
  const std::vector<std::uint8_t> new_page = make_reply(0x48, 0x01, std::vector<std::uint8_t>(128, 0x44));
  std::vector<std::uint8_t> both = old_page;
  both.insert(both.end(), new_page.begin(), new_page.end());
  pty_peer::responder answer(peer, both);
  std::array<std::uint8_t, 128> page{};
  EXPECT_FALSE(drv::read_block(0x0080, page.data()));
  answer.join();
  EXPECT_EQ(page, decltype(page){});
  EXPECT_TRUE(drv::line_suspect);
}

// A line that never falls quiet is given up on, not waited on for ever. The
// noise comes within the link's own looks at the line, so no look finds it
// quiet however the machine schedules a thread.
const pty_peer* noisy_peer = nullptr;
unsigned looks = 0;

void noise_at_every_look() {
  ++looks;
  noisy_peer->send({0x55, 0xAA});
}

TEST_F(ReplyMatch, SettlingANoisyLineEndsAndLeavesItSuspect) {
  noisy_peer = &peer;
  looks = 0;
  const drv::wait_hook_t before = drv::set_wait_hook(noise_at_every_look);
  drv::line_suspect = true;
  const auto start = std::chrono::steady_clock::now();
  drv::settle_line();
  const auto took = std::chrono::steady_clock::now() - start;
  drv::set_wait_hook(before);
  EXPECT_TRUE(drv::line_suspect);
  EXPECT_GE(took, std::chrono::milliseconds(drv::quiet_line_max_ms));
  // Every look pauses at least quiet_look_ms, so a bounded number of looks
  // covers the time it gives the line.
  EXPECT_GE(looks, 1u);
  EXPECT_LE(looks, drv::quiet_line_max_ms / drv::quiet_look_ms);
}

}  // namespace
