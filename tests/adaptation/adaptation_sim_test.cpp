// The wizard on the controller link against the controller simulator,
// without a window: the simulator answers with live blocks that show the
// fuel mode and request word its commands left, as a controller does. A
// whole run, and STOP in every state with the frames it leaves in the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "adaptation/adaptation_wizard.h"
#include "link/blocks.h"
#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "link/pause.h"
#include "link/requests.h"
#include "tests/link/sim_fixture.h"

namespace {

namespace a = adaptation;
using namespace std::chrono_literals;

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

struct AdaptationSim : SimFixture {
  stub_part_t part;
  adaptation_wizard_t wiz{part, drv_adaptation_link(), {}};
  std::chrono::steady_clock::duration elapsed{};
  std::int16_t reducer = 60;
  double petrol_ms = 3.0, gas_ms = 2.8, diff_bar = 1.25;
  unsigned frames_seen = 0;
  int polled_state = -1;
  // What the last block was built from.
  std::int16_t polled_reducer = 0;
  double polled_petrol = 0, polled_gas = 0, polled_diff = 0;

  void SetUp() override {
    ASSERT_TRUE(launch_connected(0, false));
    drv::set_online(true);
    wiz.now = [this] { return std::chrono::steady_clock::time_point{} + elapsed; };
    wiz.init();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    poll();
  }
  void TearDown() override {
    SimFixture::TearDown();
    drv::emulation_request_dirty = false;
  }
  static std::uint16_t ticks(double ms) { return static_cast<std::uint16_t>(std::lround(ms / 0.0044)); }
  // The controller's next live block, as its last commands left it.
  void poll() {
    // The simulator takes frames on a thread of its own: a command the wizard
    // just sent may still be on its way when the block is made. Once a
    // request is answered every frame before it was taken, so the block is
    // made again while the state it reports has moved meanwhile.
    for (int round = 0; round < 5; ++round) {
      const ecu_sim::fuel_mode fuel = sim->fuel();
      const std::uint16_t emulation = sim->emulation_request();
      answer_one_request();
      if (sim->fuel() == fuel && sim->emulation_request() == emulation) break;
    }
    frames_seen = sim->stats().frames;
    polled_state = wiz.state();
    polled_reducer = reducer;
    polled_petrol = petrol_ms;
    polled_gas = gas_ms;
    polled_diff = diff_bar;
  }
  void answer_one_request() {
    ecu_sim::readings_block b{};
    ecu_sim::put_word(b.data(), ecu_sim::field::reducer_temp, static_cast<std::uint16_t>(reducer));
    ecu_sim::put_word(b.data(), ecu_sim::field::fuel_state, static_cast<std::uint16_t>(static_cast<unsigned>(sim->fuel()) << 7));
    ecu_sim::put_word(b.data(), ecu_sim::field::emulation_request, sim->emulation_request());
    ecu_sim::put_word(b.data(), ecu_sim::field::petrol_inj, ticks(petrol_ms));
    ecu_sim::put_word(b.data(), ecu_sim::field::gas_inj, ticks(gas_ms));
    ecu_sim::put_word(b.data(), ecu_sim::field::diff_pressure, static_cast<std::uint16_t>(std::lround(diff_bar * 1000)));
    sim->set_readings(b);
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      drv::request_readings();
      drv::pause_ms(25);
      ok = drv::poll_readings();
    }
    ASSERT_TRUE(ok) << "no live block from the simulator";
  }
  // `n` live ticks. The block is fetched again whenever the wizard sent
  // something or the test changed a reading since the last one, so that
  // every tick sees the controller as the commands before it left it.
  void live(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // A new state may have sent a command the simulator has not counted yet.
      if (sim->stats().frames != frames_seen || wiz.state() != polled_state || reducer != polled_reducer ||
          petrol_ms != polled_petrol ||
          gas_ms != polled_gas || diff_bar != polled_diff)
        poll();
      wiz.tick(frame_bit::live);
    }
  }
  void run_to(int target) {
    reducer = target == a::warm_up ? 40 : 60;
    poll();
    wiz.start_click(0);
    if (target <= a::load_engine) return;
    live();  // the controller is on petrol now
    wiz.next_click();
    if (target == a::petrol_samples) return;
    live(60);
    if (target == a::wait_for_gas) return;
    live();
    if (target == a::pressure_settle) return;
    elapsed += 10s + 1ms;
    while (wiz.state() != target && wiz.state() < a::done) live();
  }
  std::uint16_t image_word(unsigned at) const {
    const auto img = sim->image();
    return static_cast<std::uint16_t>(img[at] | img[at + 1] << 8);
  }
  // Index in the frame log of the last frame of command `cmd`, -1 when none.
  static int last_of(const std::vector<ecu_sim::frame_record>& log, std::uint8_t cmd) {
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
      if (log[static_cast<std::size_t>(i)].bytes[0] == cmd) return i;
    return -1;
  }
};

TEST_F(AdaptationSim, ARunSetsEnrichmentOffsetAndPressureAndEndsOnGas) {
  run_to(a::enrichment_cyl1);
  ASSERT_EQ(wiz.state(), a::enrichment_cyl1);
  EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::gas);
  EXPECT_EQ(sim->emulation_request(), 0xFE);
  EXPECT_EQ(image_word(0x188), 200);  // cylinder time 2.0 s
  petrol_ms = wiz.petrol_mean + 0.3;
  live(60);
  EXPECT_EQ(wiz.state(), a::enrichment_cyl1);
  EXPECT_EQ(image_word(0x154), (11 + 100) * 10);
  petrol_ms = wiz.petrol_mean;
  live(60);
  EXPECT_EQ(wiz.state(), a::enrichment_cyl2);
  EXPECT_EQ(sim->emulation_request(), 0xFC);
  live(60 + 6);
  EXPECT_EQ(wiz.state(), a::offset);
  poll();
  EXPECT_EQ(sim->emulation_request(), 0x00);
  const std::uint16_t offset_before = image_word(0x13A);
  const double offset_before_ms = static_cast<double>(drv::get_main_offset());
  petrol_ms = wiz.petrol_mean - 0.2;
  live(60);
  poll();
  EXPECT_LT(image_word(0x13A), offset_before);
  // One step down, to the controller's tick below.
  EXPECT_NEAR(static_cast<double>(drv::get_main_offset()), offset_before_ms - 0.1, 0.0045);
  petrol_ms = wiz.petrol_mean;
  live(60);
  EXPECT_EQ(wiz.state(), a::done);
  EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::gas);
  // What the link holds is what the controller got.
  for (const unsigned at : {0x154u, 0x13Au, 0x164u, 0x188u})
    EXPECT_EQ(image_word(at), static_cast<std::uint16_t>(drv::param_image[at] | drv::param_image[at + 1] << 8)) << at;
}

// The working pressure the run writes is the measured difference less 0.1
// bar, held to what the mapping page's box offers (0.3 .. 2.45 bar): noisy
// pressure readings must not reach the controller as a setting out of range.
TEST_F(AdaptationSim, WorkingPressureStaysInTheMappingPagesRange) {
  struct case_t {
    double diff_bar;
    std::uint16_t word;  // 0x164, in mbar
  };
  const case_t cases[] = {{1.35, 1250}, {2.65, 2450}, {15.37, 2450}, {54.85, 2450}, {0.35, 300}, {0.0, 300}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.diff_bar);
    wiz.stop_click();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    drv::request_auto(true);
    diff_bar = c.diff_bar;
    poll();
    sim->clear_frames();
    run_to(a::enrichment_cyl1);
    ASSERT_EQ(wiz.state(), a::enrichment_cyl1);
    // The setter stores whole millibars, cut rather than rounded.
    EXPECT_NEAR(image_word(0x164), c.word, 1);
    EXPECT_EQ(image_word(0x164), static_cast<std::uint16_t>(drv::param_image[0x164] | drv::param_image[0x165] << 8));
    // Every write of the setting in the frame log stays in the range.
    for (const auto& f : sim->frames())
      if (f.bytes[0] == drv::cmd_write_word && f.bytes[1] == 0x164 / 2) {
        EXPECT_NEAR(f.bytes[2] << 8 | f.bytes[3], c.word, 1);
      }
  }
}

// STOP in every running state: from the engine-load step on, the last fuel
// command in the simulator's log asks for petrol, and once cylinders were
// held on petrol the last request word sent is 0.
TEST_F(AdaptationSim, StopInEveryStateLeavesPetrolAndNoCylinderHeld) {
  for (int s = a::warm_up; s <= a::offset; ++s) {
    SCOPED_TRACE("stopped in " + std::to_string(s));
    // Every run starts with the controller in automatic switching.
    wiz.stop_click();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    drv::request_auto(true);
    poll();
    sim->clear_frames();
    run_to(s);
    ASSERT_EQ(wiz.state(), s);
    wiz.stop_click();
    ASSERT_EQ(wiz.state(), a::stopped);
    poll();
    const auto log = sim->frames();
    if (s == a::warm_up) {
      EXPECT_EQ(last_of(log, drv::cmd_to_petrol), -1);
      EXPECT_EQ(last_of(log, drv::cmd_to_gas), -1);
      EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::automatic);
      continue;
    }
    EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::petrol);
    EXPECT_GT(last_of(log, drv::cmd_to_petrol), last_of(log, drv::cmd_to_gas));
    if (s >= a::wait_for_gas) {
      const int word = last_of(log, drv::cmd_cylinder_mask);
      ASSERT_GE(word, 0);
      EXPECT_EQ(log[static_cast<std::size_t>(word)].bytes[2], 0);
      EXPECT_EQ(log[static_cast<std::size_t>(word)].bytes[3], 0);
      EXPECT_EQ(sim->emulation_request(), 0);
    }
  }
}

}  // namespace
