// The link against the controller simulator over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/pause.h"
#include "link/senders.h"
#include "link/serial_io.h"
#include "tests/link/sim_fixture.h"

namespace {

struct LinkSim : SimFixture {
  // Reads away whatever a misbehaving reply left queued, once the simulator
  // has sent every reply it owes, a late one released first.
  void settle() {
    sim->release_late();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sim->owes_nothing() && std::chrono::steady_clock::now() < deadline) drv::pause_ms(10);
    EXPECT_TRUE(sim->owes_nothing());
    drv::receive_reply(drv::rx_buffer_t::capacity);
  }
};

TEST_F(LinkSim, ConnectsOnlyAtItsOwnVariant) {
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    launch_sim(variant);
    const auto other = static_cast<std::uint8_t>(1 - variant);
    drv::online = true;
    EXPECT_FALSE(drv::connect(sim_com, other));
    EXPECT_FALSE(drv::port_open);
    EXPECT_FALSE(drv::online);

    ASSERT_TRUE(drv::connect(sim_com, static_cast<std::uint8_t>(variant)));
    EXPECT_TRUE(drv::port_open);
    EXPECT_FALSE(drv::is_online());  // connecting does not start polling
    EXPECT_EQ(drv::get_connected_port(), sim_com);
    EXPECT_EQ(drv::ident_hw_code, 0x27);
    EXPECT_EQ(drv::ident_sw_version, 4);
    EXPECT_EQ(drv::inj_tick_ms[0], variant ? 0.0040553f : 0.0044f);
    EXPECT_EQ(drv::inj_tick_ms[1], drv::inj_tick_ms[0]);
    EXPECT_EQ(drv::rpm_tick_s, variant ? 4.0e-6f : 4.34e-6f);
    drv::disconnect();
    EXPECT_FALSE(drv::port_open);
    EXPECT_EQ(drv::port_handle, platform::invalid_port_handle);
    sim->stop();
  }
}

TEST_F(LinkSim, PagesAndErrorMemoryLandByteForByte) {
  launch_sim(1);
  ecu_sim::param_image image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 7);
  ecu_sim::error_block errors{};
  for (std::size_t i = 0; i < errors.size(); ++i) errors[i] = static_cast<std::uint8_t>(255 - i);
  sim->set_image(image);
  sim->set_error_memory(errors);

  ASSERT_TRUE(drv::connect(sim_com, 1));
  for (unsigned page = 0; page < 6; ++page) EXPECT_TRUE(drv::read_param_page(page)) << page;
  EXPECT_EQ(drv::param_image, image);
  EXPECT_TRUE(drv::read_error_block(drv::error_memory.data()));
  EXPECT_EQ(drv::error_memory, errors);
}

TEST_F(LinkSim, TenPollsStreamIntoTheBlocks) {
  launch_sim(0);
  ASSERT_TRUE(drv::connect(sim_com, 0));
  drv::set_online(true);
  drv::request_readings();
  std::set<unsigned> table_positions;
  for (int i = 0; i < 10; ++i) {
    drv::pause_ms(80);
    ASSERT_TRUE(drv::poll_readings()) << i;
    const ecu_sim::readings_block sent = sim->readings();
    EXPECT_EQ(drv::readings, sent) << i;
    const unsigned a = drv::le_word(&sent[0x3A]);
    const unsigned b = drv::le_word(&sent[0x38]);
    ASSERT_GE(a, 1u);
    ASSERT_GE(b, 1u);
    EXPECT_EQ(drv::mapping_table[a - 1], drv::le_word(&sent[0xBC])) << i;
    EXPECT_EQ(drv::le_word(&drv::mapping_grid[2 * (b - 1)]), drv::le_word(&sent[0xBE])) << i;
    table_positions.insert(a);
    drv::request_readings();
  }
  EXPECT_EQ(table_positions.size(), 10u);
}

TEST_F(LinkSim, EveryMisbehaviourLeavesTheBlocksUnchanged) {
  launch_sim(0);
  ASSERT_TRUE(drv::connect(sim_com, 0));
  ecu_sim::param_image image{};
  image.fill(0x77);
  sim->set_image(image);
  // A late reply goes out only once the transaction has given up on it
  // (settle), however long a busy machine holds the program back.
  sim->set_late_delay(std::chrono::hours(1));
  const ecu_sim::fault faults[] = {ecu_sim::fault::silence,    ecu_sim::fault::bad_checksum,
                                   ecu_sim::fault::stray_bytes, ecu_sim::fault::late_reply,
                                   ecu_sim::fault::truncated,  ecu_sim::fault::wrong_kind};
  for (ecu_sim::fault f : faults) {
    SCOPED_TRACE(std::string(ecu_sim::fault_name(f)));
    drv::param_image.fill(0x11);
    sim->set_fault(f, 1);
    EXPECT_FALSE(drv::read_param_page(2));
    EXPECT_TRUE(std::all_of(drv::param_image.begin(), drv::param_image.end(),
                            [](std::uint8_t b) { return b == 0x11; }));
    settle();

    // A half late by more than the next request's pause lands in the next
    // half's window and cannot be told apart from it: the wire carries no
    // address. Only replies that are plainly wrong are judged here.
    if (f != ecu_sim::fault::late_reply) {
      drv::error_memory.fill(0x22);
      sim->set_fault(f, 2);
      EXPECT_FALSE(drv::read_error_block(drv::error_memory.data()));
      EXPECT_TRUE(std::all_of(drv::error_memory.begin(), drv::error_memory.end(),
                              [](std::uint8_t b) { return b == 0x22; }));
      settle();
    }

    drv::readings.fill(0x33);
    drv::mapping_table.fill(0x4444);
    sim->set_fault(f, 1);
    drv::request_readings();
    drv::pause_ms(80);
    EXPECT_FALSE(drv::poll_readings());
    EXPECT_TRUE(std::all_of(drv::readings.begin(), drv::readings.end(),
                            [](std::uint8_t b) { return b == 0x33; }));
    EXPECT_TRUE(std::all_of(drv::mapping_table.begin(), drv::mapping_table.end(),
                            [](std::uint16_t w) { return w == 0x4444; }));
    settle();
  }
  // And once the controller behaves again, the page arrives.
  EXPECT_TRUE(drv::read_param_page(2));
  EXPECT_EQ(drv::param_image[256], 0x77);
}

// Milliseconds the link must leave before and after a frame.
struct pauses_t {
  unsigned before, after;
};
pauses_t pauses_of(const ecu_sim::frame_bytes& f) {
  switch (f[0]) {
    case 0x01: return {0, 0};
    case 0xAA:
      if (f[1] == 0x01 || f[1] == 0x02) return {100, 150};
      if (f[1] == 0x05) return {0, 5};  // request_readings pauses after its frame
      return {5, 5};
    case 0x5B: case 0x5C: return {2, 4};
    case 0x5D: case 0x5E: return {5, 5};
    case 0xC1: case 0xC2: case 0xC3: case 0xD1: case 0xD2: return {2, 4};
    case 0x75: case 0x65: return {10, 10};
    case 0x51: case 0x52: case 0x53: case 0x61: return {0, 4};
    case 0x45: return {0, 35};
    default: return {0, 0};
  }
}

TEST_F(LinkSim, FramesKeepThePausesOfTheProtocol) {
  launch_sim(0);
  ASSERT_TRUE(drv::connect(sim_com, 0));
  drv::param_image[0x1F0] = 0x42;
  drv::put_le_word(&drv::param_image[2 * 300], 0xA55A);

  const std::vector<std::function<void()>> steps = {
      [] { drv::write_param_byte(0x1F0); },  [] { drv::write_param_word(300); },
      [] { drv::send_cylinder_mask(0x0003); }, [] { drv::send_gas_off_mask(0x0100); },
      drv::send_to_petrol,                    drv::send_obd_read_all,
      drv::send_clear_petrol_table,           drv::send_clear_gas_grid,
      [] { drv::read_param_page(0); },        drv::request_readings,
      [] { drv::send_store(0); },             drv::send_erase_errors,
      drv::send_to_auto,                      drv::send_identify,
  };
  // The simulator stamps a frame when its thread reads it, so on a loaded
  // machine one stamp can come late and shorten the next gap. Each gap is
  // judged by the best of three runs.
  constexpr int runs = 3;
  std::vector<double> best_gap_ms(steps.size(), 0.0);
  std::vector<ecu_sim::frame_record> log;
  for (int run = 0; run < runs; ++run) {
    sim->clear_frames();
    for (const auto& s : steps) s();
    drv::pause_ms(50);
    log = sim->frames();
    ASSERT_EQ(log.size(), steps.size());
    for (std::size_t i = 1; i < log.size(); ++i) {
      const double gap = static_cast<double>(log[i].t_us - log[i - 1].t_us) / 1000.0;
      best_gap_ms[i] = std::max(best_gap_ms[i], gap);
    }
  }
  EXPECT_EQ(log[0].bytes[0], 0xC2);
  EXPECT_EQ(log[1].bytes[0], 0xD2);
  constexpr double jitter_ms = 1.0;
  for (std::size_t i = 1; i < log.size(); ++i) {
    const unsigned need = pauses_of(log[i - 1].bytes).after + pauses_of(log[i].bytes).before;
    EXPECT_GE(best_gap_ms[i] + jitter_ms, need) << "frame " << i << " cmd " << int(log[i].bytes[0]);
  }
  // The writes reached the controller's image.
  EXPECT_EQ(sim->image()[0x1F0], 0x42);
  EXPECT_EQ(sim->image()[600], 0x5A);
  EXPECT_EQ(sim->image()[601], 0xA5);
}

}  // namespace
