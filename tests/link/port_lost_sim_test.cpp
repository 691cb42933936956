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

// The simulator's own thread closes the ends, whenever the machine lets it.
void wait_unplugged(const ecu_sim::simulator& sim) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!sim.unplugged() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(sim.unplugged());
}

TEST_F(PortLost, ABulkWriteStopsAtTheFirstRefusedFrame) {
  ASSERT_TRUE(launch_connected(0));
  drv::set_online(true);
  sim->unplug();
  wait_unplugged(*sim);
  for (std::size_t i = 0; i < drv::staging_image.size(); ++i)
    drv::staging_image[i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const std::uint32_t writes_before = drv::param_write_count();
  drv::write_all_params(0);
  EXPECT_TRUE(drv::is_port_lost());
  // The refused frame is the last one tried, of all 384 words changed.
  EXPECT_LE(drv::param_write_count() - writes_before, 1u);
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
