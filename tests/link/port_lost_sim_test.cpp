// An adapter pulled out under an open port: the link notices, stops sending
// and says so through its sticky state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/param_image.h"
#include "link/senders.h"
#include "link/serial_io.h"
#include "tests/link/sim_fixture.h"

namespace {

using PortLost = SimFixture;

void wait_unplugged(const ecu_sim::simulator& sim) {
  for (int i = 0; i < 500 && !sim.unplugged(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(sim.unplugged());
}

TEST_F(PortLost, ABulkWriteStopsAtTheFirstRefusedFrame) {
  ASSERT_TRUE(launch_connected(0));
  drv::set_online(true);
  sim->unplug();
  wait_unplugged(*sim);
  for (std::size_t i = 0; i < drv::staging_image.size(); ++i)
    drv::staging_image[i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const auto start = std::chrono::steady_clock::now();
  drv::write_all_params(0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(drv::is_port_lost());
  // 384 words at 6 ms of pauses each would take well over 2 s; one-sided.
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  // The image is filled all the same (word 0 takes the bulk-write marker).
  EXPECT_TRUE(std::equal(drv::param_image.begin() + 2, drv::param_image.end(),
                         drv::staging_image.begin() + 2));
}

TEST_F(PortLost, APollSeesTheVanishedPortAndAReopenClearsIt) {
  ASSERT_TRUE(launch_connected(0));
  drv::set_online(true);
  EXPECT_FALSE(drv::is_port_lost());
  sim->unplug();
  wait_unplugged(*sim);
  EXPECT_FALSE(drv::poll_readings());
  EXPECT_TRUE(drv::is_port_lost());
  drv::disconnect();
  EXPECT_FALSE(drv::is_port_lost());  // no open port, nothing to report
  sim->stop();
  launch_sim(0);
  ASSERT_TRUE(drv::connect(sim_com, 0));
  EXPECT_FALSE(drv::is_port_lost());
}

}  // namespace
