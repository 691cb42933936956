// Reading the controller at connect over a line whose replies come late.
// Replies carry no address: a late one must never pass for the next request's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/serial_io.h"
#include "shell/connect_read.h"
#include "tests/link/sim_in_waits.h"
#include "tools/ecu_sim/simulator.h"

namespace {

constexpr unsigned sim_com = 9;

// The simulator answers within the link's own pauses, so that an on-time
// reply is on time however loaded the machine; a late one stays late.
struct ConnectLate : ::testing::Test {
  std::unique_ptr<ecu_sim::simulator> sim;

  void SetUp() override { answer_in_waits(sim); }
  void TearDown() override {
    drv::disconnect();
    if (sim) sim->stop();
    stop_answering_in_waits();
    unsetenv("TALVOR_PORTS");
  }
};

// Every delay ends in exactly the controller's image and error memory, or in
// a failed read; both are read with the retries of the connect sequence.
TEST_F(ConnectLate, ReadEitherYieldsTheControllerOrFailsNeverAShiftedPage) {
  struct case_t {
    int delay_ms;
    bool must_succeed;  // on time: nothing may be lost either
  };
  for (const case_t c : {case_t{0, true}, case_t{100, false}, case_t{300, false},
                         case_t{450, false}, case_t{700, false}, case_t{1000, false}}) {
    SCOPED_TRACE(c.delay_ms);
    sim = std::make_unique<ecu_sim::simulator>();
    // Every page and both error-memory halves differ from all others.
    ecu_sim::param_image image{};
    for (std::size_t i = 0; i < image.size(); ++i)
      image[i] = static_cast<std::uint8_t>(i * 7 + i / 128 * 13 + 3);
    sim->set_image(image);
    ecu_sim::error_block errors{};
    for (std::size_t i = 0; i < errors.size(); ++i) errors[i] = static_cast<std::uint8_t>(i * 5 + 1);
    sim->set_error_memory(errors);
    sim->start();
    const std::string ports = "COM" + std::to_string(sim_com) + "=" + sim->slave_path();
    setenv("TALVOR_PORTS", ports.c_str(), 1);
    ASSERT_TRUE(drv::connect(sim_com, 0));
    // From just after identify on, every answer is late.
    sim->set_late_delay(std::chrono::milliseconds(c.delay_ms));
    sim->set_fault(ecu_sim::fault::late_data);
    drv::param_image.fill(0);
    drv::error_memory.fill(0);

    const auto start = std::chrono::steady_clock::now();
    const bool ok = read_controller({[](unsigned page) { return drv::read_param_page(page); },
                                     [] { return drv::read_error_block(drv::error_memory.data()); },
                                     [] {}});
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("replies late by %4d ms: read %s after %lld ms\n", c.delay_ms,
                ok ? "succeeded" : "failed", static_cast<long long>(took.count()));
    if (c.must_succeed) {
      EXPECT_TRUE(ok);
    }
    if (ok) {
      EXPECT_EQ(drv::param_image, image);
      EXPECT_EQ(drv::error_memory, errors);
    }
    drv::disconnect();
    sim->stop();
  }
}

}  // namespace
