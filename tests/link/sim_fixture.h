// Tests against the controller simulator over a real pseudo-terminal: the
// simulator's end is named as port COM`sim_com` for the link to open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/connection.h"
#include "link/conversions.h"
#include "tests/link/mirrored_blocks.h"
#include "tests/link/sim_in_waits.h"
#include "tools/ecu_sim/simulator.h"

inline constexpr unsigned sim_com = 9;

struct SimFixture : ::testing::Test {
  std::unique_ptr<ecu_sim::simulator> sim;

  // A simulator of `variant` (hardware 0x27, software 4) behind port sim_com.
  void launch_sim(int variant, bool animate = true) {
    ecu_sim::options o;
    o.variant = variant;
    o.hw_code = 0x27;
    o.sw_version = 4;
    launch_sim(o, animate);
  }
  // A simulator of `o` behind port sim_com, in place of any before; it
  // answers within the link's pauses (tests/link/sim_in_waits.h).
  void launch_sim(const ecu_sim::options& o, bool animate = true) {
    stop_sim();
    sim = std::make_unique<ecu_sim::simulator>(o);
    sim->start();
    if (!animate) sim->set_animate(false);
    answer_in_waits(sim);
    const std::string ports = "COM" + std::to_string(sim_com) + "=" + sim->slave_path();
    setenv("TALVOR_PORTS", ports.c_str(), 1);
  }
  // launch_sim, then the link connects to it. No connection is a fatal
  // failure, and the caller stops on the result: what the test goes on to
  // judge would need the controller.
  [[nodiscard]] bool launch_connected(int variant, bool animate = true) {
    launch_sim(variant, animate);
    const bool ok = drv::connect(sim_com, static_cast<std::uint8_t>(variant));
    if (!ok) [] { FAIL() << "no connection to the simulator"; }();
    return ok;
  }
  void stop_sim() {
    stop_answering_in_waits();
    if (sim) sim->stop();
  }
  void TearDown() override {
    drv::disconnect();
    stop_sim();
    unsetenv("TALVOR_PORTS");
    drv::set_tick_lengths(0);
    zero_mirrored_blocks();
  }
};
