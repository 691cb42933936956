// Frame bytes, reply checks and the receive loop against a hand-driven pty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/protocol.h"
#include "link/senders.h"
#include "link/serial_io.h"
#include "tests/link/pty_peer.h"
#include "tests/link/wire_fixture.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// Test patterns built with different seeds differ at each index, since the seeds used here are
// apart by less than 256. A buffer that was partly overwritten therefore can't look untouched.
struct Frames : WireTest {
  static bytes_t pattern(std::size_t n, unsigned seed) {
    bytes_t b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return b;
  }
};

// Calls each listed sender with known image contents and compares the bytes that reach the pty.
// The param writers take only a position and fetch the value from param_image themselves, so the
// image has to be filled before the table runs.
TEST_F(Frames, EverySenderWritesItsFrame) {
  // The three byte offsets fall in different 256-byte pages, because the command byte carries the
  // page and the next byte the offset within it: 0x1F0 goes out as 0xC2, 0xF0 and 0x0FF as 0xC1,
  // 0xFF.
  drv::param_image[0x1F0] = 0x5A;
  drv::param_image[0x0FF] = 0x11;
  drv::param_image[0x2F1] = 0x13;
  // Words are addressed by word index, not byte offset, so word 300 lies at byte 600. It is stored
  // low byte first but sent high byte first: 300 is 0x12C, which gives 0xD2, 0x2C, then 0x12,
  // 0x34.
  drv::put_le_word(&drv::param_image[2 * 300], 0x1234);
  drv::put_le_word(&drv::param_image[2 * 255], 0xBEEF);
  drv::put_le_word(&drv::param_image[2 * 383], 0x0102);
  // Bytes 8 to 11 are words 4 and 5, the pair that write_param_dword(4) sends below.
  drv::put_le_word(&drv::param_image[8], 0xAAAA);
  drv::put_le_word(&drv::param_image[10], 0x5555);

  struct sender_case_t {
    const char* name;
    std::function<void()> send;
    bytes_t expected;
  };
  const sender_case_t cases[] = {
      {"identify", drv::send_identify, frame(0x01, 0, 0, 0)},
      {"readings request", drv::send_readings_request, frame(0xAA, 0x05, 0, 0)},
      {"byte 0x1F0", [] { drv::write_param_byte(0x1F0); }, frame(0xC2, 0xF0, 0, 0x5A)},
      {"byte 0x0FF", [] { drv::write_param_byte(0x0FF); }, frame(0xC1, 0xFF, 0, 0x11)},
      {"sbyte 0x2F1", [] { drv::write_param_sbyte(0x2F1); }, frame(0xC3, 0xF1, 0, 0x13)},
      {"word 300", [] { drv::write_param_word(300); }, frame(0xD2, 0x2C, 0x12, 0x34)},
      {"word 255", [] { drv::write_param_word(255); }, frame(0xD1, 0xFF, 0xBE, 0xEF)},
      {"sword 383", [] { drv::write_param_sword(383); }, frame(0xD2, 0x7F, 0x01, 0x02)},
      {"cylinder mask", [] { drv::send_cylinder_mask(0x0102); }, frame(0x75, 0, 0x01, 0x02)},
      {"gas off mask", [] { drv::send_gas_off_mask(0x8300); }, frame(0x65, 0, 0x83, 0x00)},
      {"petrol", drv::send_to_petrol, frame(0x53, 0, 0, 0)},
      {"auto", drv::send_to_auto, frame(0x52, 0, 0, 0)},
      {"gas", drv::send_to_gas, frame(0x51, 0, 0, 0)},
      {"erase errors", drv::send_erase_errors, frame(0x61, 0, 0, 0)},
      {"store", [] { drv::send_store(0); }, frame(0x45, 0, 0, 0)},
      {"clear petrol table", drv::send_clear_petrol_table, frame(0x5B, 0, 0, 0)},
      {"clear gas table", drv::send_clear_gas_table, frame(0x5C, 0, 0, 0)},
      {"clear petrol grid", drv::send_clear_petrol_grid, frame(0x5D, 0, 0, 0)},
      {"clear gas grid", drv::send_clear_gas_grid, frame(0x5E, 0, 0, 0)},
      {"obd read all", drv::send_obd_read_all, frame(0xAA, 0x07, 0, 0)},
      {"obd erase", drv::send_obd_erase_dtcs, frame(0xAA, 0x06, 0, 0)},
      {"obd read dtcs", drv::send_obd_read_dtcs, frame(0xAA, 0x0A, 0, 0)},
  };
  // Draining after each call keeps one sender's bytes from being counted against the next.
  for (const sender_case_t& c : cases) {
    c.send();
    EXPECT_EQ(peer.drain(), c.expected) << c.name;
  }

  // The dword at offset 8 goes lower word first.
  drv::write_param_dword(4);
  // A dword goes out as two complete word frames, each with its own address and checksum, not as
  // one longer frame.
  bytes_t both = frame(0xD1, 4, 0xAA, 0xAA);
  const bytes_t upper = frame(0xD1, 5, 0x55, 0x55);
  both.insert(both.end(), upper.begin(), upper.end());
  EXPECT_EQ(peer.drain(), both);
}

// The four bytes before the checksum add up to 0xC3 + 0xFF + 0x00 + 0xFF = 0x2C1, which already
// exceeds a byte before the seed is added. Only the low eight bits may go on the wire.
TEST_F(Frames, ChecksumWrapsAtEightBits) {
  drv::param_image[0x2FF] = 0xFF;
  drv::write_param_byte(0x2FF);
  const bytes_t got = peer.drain();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[4], static_cast<std::uint8_t>(0xC3 + 0xFF + 0x00 + 0xFF + drv::checksum_seed));
}

// Runs read_block against one good reply and several spoiled ones. A rejected reply must leave the
// caller's buffer exactly as it was, so the data may not be stored before the whole reply has been
// checked.
TEST_F(Frames, BlockReadStoresReversedAndRejectsBadReplies) {
  const bytes_t page = pattern(128, 3);
  const bytes_t before = pattern(128, 99);

  struct reply_case_t {
    const char* name;
    bytes_t reply;
    bool accepted;
  };
  bytes_t good = make_reply(0x48, 0x01, page);
  bytes_t bad_sum = good;
  // The reply is two header bytes, 128 data bytes, the checksum at index 130 and the end byte at
  // 131. The cast lets a checksum of 0xFF wrap to 0.
  bad_sum[130] = static_cast<std::uint8_t>(bad_sum[130] + 1);
  bytes_t bad_end = good;
  bad_end[131] = 0xF1;
  bytes_t stray{0x00};
  // One extra byte in front moves the whole reply along, so the kind byte is no longer first. The
  // reader must refuse this, not search for the start.
  stray.insert(stray.end(), good.begin(), good.end());
  const reply_case_t cases[] = {
      {"good", good, true},
      {"checksum off by one", bad_sum, false},
      {"error-memory sub-kind", make_reply(0x48, 0x02, page), false},
      {"wrong kind", make_reply(0x56, 0x01, page), false},
      {"bad end byte", bad_end, false},
      {"truncated", bytes_t(good.begin(), good.end() - 3), false},
      {"stray byte first", stray, false},
      {"silence", {}, false},
  };
  for (const reply_case_t& c : cases) {
    bytes_t dest = before;
    // The responder has to be running before read_block, which sends the request and waits for the
    // answer in the same call. join() then hands back the request bytes it saw.
    pty_peer::responder controller(peer, c.reply);
    EXPECT_EQ(drv::read_block(0x0100, dest.data()), c.accepted) << c.name;
    EXPECT_EQ(dest, c.accepted ? page : before) << c.name;
    EXPECT_EQ(controller.join(), frame(0xAA, 0x01, 0x01, 0x00)) << c.name;
  }
}

// The 256 bytes are fetched as two requests of 128. A failure in the second makes the whole read
// return false, yet the first half stays stored, so a caller can't take false to mean that nothing
// changed.
TEST_F(Frames, ErrorMemoryHalvesAreJudgedAlone) {
  const bytes_t first = pattern(128, 1);
  for (std::size_t i = 0; i < 256; ++i) drv::error_memory[i] = 0xEE;
  // The first half answers; the second meets silence.
  pty_peer::responder controller(peer, make_reply(0x48, 0x02, first));
  EXPECT_FALSE(drv::read_error_block(drv::error_memory.data()));
  EXPECT_EQ(controller.join(), frame(0xAA, 0x02, 0, 0));
  EXPECT_TRUE(std::equal(first.begin(), first.end(), drv::error_memory.begin()));
  for (std::size_t i = 128; i < 256; ++i) ASSERT_EQ(drv::error_memory[i], 0xEE) << i;
  // The responder took only the first request, so the second is still waiting in the pty and is
  // read here.
  EXPECT_EQ(peer.drain(), frame(0xAA, 0x02, 0x80, 0x80));
}

// The hardware code is byte 1 and the software version byte 2. Byte 3 holds 0x77 in a reply that
// must still be accepted.
TEST_F(Frames, IdentifyReadsHardwareThenSoftwareAndIgnoresByte3) {
  drv::ident_hw_code = 0;
  drv::ident_sw_version = 0;
  pty_peer::responder good(peer, {0x49, 0x21, 0x04, 0x77, 0xF0});
  EXPECT_TRUE(drv::identify());
  EXPECT_EQ(good.join(), frame(0x01, 0, 0, 0));
  EXPECT_EQ(drv::ident_hw_code, 0x21);
  EXPECT_EQ(drv::ident_sw_version, 0x04);
  // The codes differ from the first reply's, so storing them before the end byte is checked would
  // show up below.
  pty_peer::responder bad_end(peer, {0x49, 0x30, 0x05, 0x00, 0xF1});
  EXPECT_FALSE(drv::identify());
  bad_end.join();
  EXPECT_EQ(drv::ident_hw_code, 0x21);
  EXPECT_EQ(drv::ident_sw_version, 0x04);
}

// A live block with the streamed fields set.
bytes_t live_block(unsigned table_pos, unsigned grid_pos, unsigned obd_pos) {
  // Filling each byte with its own index makes a shifted or misplaced copy visible. The positions,
  // the two streamed words and the four OBD bytes then overwrite their places.
  bytes_t b(192);
  for (std::size_t i = 0; i < 192; ++i) b[i] = static_cast<std::uint8_t>(i);
  drv::put_le_word(&b[0x3A], static_cast<std::uint16_t>(table_pos));
  drv::put_le_word(&b[0x38], static_cast<std::uint16_t>(grid_pos));
  drv::put_le_word(&b[0xA0], static_cast<std::uint16_t>(obd_pos));
  drv::put_le_word(&b[0xBC], 0x4321);
  drv::put_le_word(&b[0xBE], 0x8765);
  b[0x50] = 1;
  b[0x51] = 2;
  b[0x52] = 3;
  b[0x53] = 4;
  return b;
}

// Each live block also carries one table word, one grid word and four OBD bytes, with the
// positions they belong at. Table and grid positions count from 1 in words: 65 is table index 64,
// and 129 is grid byte 2 * 128 = 256. OBD position 8 fills bytes 4 to 7.
TEST_F(Frames, PollStoresTheBlockAndStreamsOneOfEach) {
  drv::param_image[0x21D] = 0x01;  // OBD reading on
  drv::obd_data[8] = 0x00;         // link state CAN, not "no link"
  peer.send(make_reply(0x56, 0x05, live_block(65, 129, 8)));
  ASSERT_TRUE(drv::poll_readings());
  const bytes_t block = live_block(65, 129, 8);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), drv::readings.begin()));
  EXPECT_EQ(drv::mapping_table[64], 0x4321);  // first word of the gas half
  // The grid is a byte array, so the word 0x8765 lands low byte first.
  EXPECT_EQ(drv::mapping_grid[256], 0x65);    // first word of the third grid
  EXPECT_EQ(drv::mapping_grid[257], 0x87);
  EXPECT_EQ(drv::obd_data[4], 1);
  EXPECT_EQ(drv::obd_data[7], 4);

  // With OBD switched off the masks are cleared again after the chunk.
  drv::param_image[0x21D] = 0x00;
  peer.send(make_reply(0x56, 0x05, live_block(1, 1, 8)));
  ASSERT_TRUE(drv::poll_readings());
  for (int i = 4; i < 8; ++i) EXPECT_EQ(drv::obd_data[i], 0) << i;
}

// A block with bad positions is still a valid reply: poll_readings returns true and just skips the
// streamed parts.
TEST_F(Frames, StreamPositionsOutOfRangeStoreNothing) {
  drv::param_image[0x21D] = 0x01;
  struct position_case_t {
    unsigned table, grid, obd;
  };
  // Position 0 would become index -1. 129 and 193 are one past the 128 table words and the 192
  // grid words, and OBD positions 2 and 3 leave no room for four bytes before them.
  const position_case_t cases[] = {{0, 0, 0}, {129, 193, 81}, {0xFFFF, 0xFFFF, 3}, {200, 500, 2}};
  for (const position_case_t& c : cases) {
    drv::mapping_table.fill(0x1111);
    drv::mapping_grid.fill(0x22);
    drv::obd_data.fill(0x33);
    drv::obd_data[8] = 0x00;
    // Taken after byte 8 is set, so the comparison covers the link state too.
    const auto obd_before = drv::obd_data;
    peer.send(make_reply(0x56, 0x05, live_block(c.table, c.grid, c.obd)));
    ASSERT_TRUE(drv::poll_readings()) << c.table;
    for (auto w : drv::mapping_table) ASSERT_EQ(w, 0x1111) << c.table;
    for (auto g : drv::mapping_grid) ASSERT_EQ(g, 0x22) << c.grid;
    EXPECT_EQ(drv::obd_data, obd_before) << c.obd;
  }
}

TEST_F(Frames, BadLiveRepliesChangeNothing) {
  const bytes_t good = make_reply(0x56, 0x05, live_block(2, 2, 12));
  bytes_t bad_sum = good;
  // Index 194 is the checksum, after 2 header and 192 data bytes. Flipping a bit always changes
  // it.
  bad_sum[194] ^= 0x80;
  // The stray byte equals the live kind, so the first byte looks right and the mismatch only
  // begins at the second.
  bytes_t stray{0x56};
  stray.insert(stray.end(), good.begin(), good.end());
  const bytes_t cases[] = {bad_sum, stray, make_reply(0x56, 0x06, live_block(2, 2, 12)),
                           bytes_t(good.begin(), good.begin() + 150), bytes_t{}};
  drv::readings.fill(0x5A);
  for (const bytes_t& reply : cases) {
    peer.send(reply);
    EXPECT_FALSE(drv::poll_readings());
    for (auto b : drv::readings) ASSERT_EQ(b, 0x5A);
    for (auto w : drv::mapping_table) ASSERT_EQ(w, 0);
    peer.drain(5);
    // Let any leftover bytes be read away before the next case.
    drv::receive_reply(1024);
  }
}

TEST_F(Frames, AFloodNeverWritesPastTheReplyBuffer) {
  bytes_t flood(3000, 0x56);
  peer.send(flood);
  EXPECT_FALSE(drv::poll_readings());  // done, but not a valid reply
  EXPECT_LE(drv::rx_buffer.received, 3000u);
}

TEST(Connect, FailedOpenLeavesEverythingOffline) {
  // Points port 7 at a path that can't be opened. The flags are set to true first, so the checks
  // prove that connect clears them.
  setenv("TALVOR_PORTS", "COM7=/nonexistent/tty-for-test", 1);
  drv::online = true;
  drv::port_open = true;
  EXPECT_FALSE(drv::connect(7, 0));
  EXPECT_FALSE(drv::online);
  EXPECT_FALSE(drv::port_open);
  EXPECT_TRUE(drv::port_name.empty());
  EXPECT_EQ(drv::port_handle, platform::invalid_port_handle);
  // The environment belongs to the whole process, so a mapping left behind would reach later
  // tests.
  unsetenv("TALVOR_PORTS");
}

}  // namespace

namespace {

// A reply that arrives after its transaction gave up must not be taken for
// the answer to the next request.
TEST_F(Frames, ALateReplyIsNotTakenForTheNextOne) {
  // The stale reply has the right kind, sub-kind and checksum for a page read, so its contents
  // can't give it away. read_block has to drop what was queued before its own request.
  const bytes_t stale = pattern(128, 5);
  peer.send(make_reply(0x48, 0x01, stale));
  bytes_t dest(128, 0xAB);
  pty_peer::responder silent(peer, {});
  EXPECT_FALSE(drv::read_block(0x0000, dest.data()));
  silent.join();
  EXPECT_EQ(dest, bytes_t(128, 0xAB));
}

}  // namespace
