// Connecting the main window to the controller simulator through F10: the
// reads with their pauses, polling, disconnecting, and the controllers and
// adapters that fail.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <chrono>

#include "link/blocks.h"
#include "link/params.h"
#include "link/requests.h"
#include "link/serial_io.h"
#include "tests/app/main_window_fixture.h"

using namespace main_window_test;

namespace {

TEST_F(MainWindow, ConnectsThroughF10ReadsTheControllerAndPollsEveryEightyMs) {
  start_sim();
  TMainForm& w = open_window();
  sim->clear_frames();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  EXPECT_FALSE(AutoDetectForm->isVisible());
  EXPECT_EQ(drv::param_image, sim->image());
  EXPECT_EQ(drv::error_memory, sim->error_memory());
  EXPECT_EQ(w.ProgressBar1->value(), 7);
  const std::string expected = "TALVOR v. 1.892 Rev.K 33 Rev.T 4 QA101 COM 9 S/N " +
                               std::to_string(drv::get_serial_number());
  EXPECT_EQ(caption(), expected);

  ASSERT_TRUE(QTest::qWaitFor([&] { return frames_of(0x05).size() >= 12; }, 60000));
  const std::vector<frame_t> all = sim->frames();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().bytes[0], drv::cmd_identify);
  // Six pages and two error-memory halves, each read with 100 ms before and
  // 150 ms after its frame.
  std::vector<frame_t> blocks;
  for (const frame_t& f : all)
    if (is_request(f, 0x01) || is_request(f, 0x02)) blocks.push_back(f);
  ASSERT_EQ(blocks.size(), 8u);
  for (unsigned page = 0; page < 6; ++page) {
    EXPECT_TRUE(is_request(blocks[page], 0x01));
    EXPECT_EQ(blocks[page].bytes[2] * 256 + blocks[page].bytes[3], page * 128) << page;
  }
  EXPECT_EQ(blocks[6].bytes[2], 0x00);
  EXPECT_EQ(blocks[7].bytes[2], 0x80);
  // The simulator stamps a frame when its thread reads it; on a loaded
  // machine a stamp can come late and shorten the gap after it a little.
  constexpr double jitter_ms = 15.0;
  EXPECT_GE(gap_ms(all.front(), blocks[0]) + jitter_ms, 100.0);
  for (std::size_t i = 1; i < blocks.size(); ++i)
    EXPECT_GE(gap_ms(blocks[i - 1], blocks[i]) + jitter_ms, 250.0) << i;
  EXPECT_GE(gap_ms(blocks[0], blocks.back()) + jitter_ms, 7 * 250.0);

  const std::vector<frame_t> polls = frames_of(0x05);
  ASSERT_GE(polls.size(), 12u);
  // The connect command's own request, then one timer interval and the
  // ticks up to the next poll tick (the counters stood still meanwhile).
  EXPECT_GE(gap_ms(blocks.back(), polls[0]) + jitter_ms, 150.0);
  EXPECT_GE(gap_ms(polls[0], polls[1]), 40.0);
  // Ten polls, one every fourth 20 ms tick. A tick can come late (ticks are
  // never made up), never early.
  std::vector<double> gaps;
  for (std::size_t i = 2; i <= 11; ++i) gaps.push_back(gap_ms(polls[i - 1], polls[i]));
  EXPECT_GE(gap_ms(polls[1], polls[11]) + jitter_ms, 10 * 80.0);
  std::sort(gaps.begin(), gaps.end());
  EXPECT_GE((gaps[4] + gaps[5]) / 2 + jitter_ms, 80.0);
  EXPECT_EQ(drv::readings, sim->readings());  // the answers were taken in
  EXPECT_TRUE(boxes.shown.empty());
}

// While it tries a port, the connecting window names it, whole.
TEST_F(MainWindow, TheConnectingWindowNamesThePortItTries) {
  start_sim();
  open_window();
  std::vector<std::pair<unsigned, std::string>> tried;
  const auto connect = AutoDetectForm->services.connect;
  AutoDetectForm->services.connect = [&](unsigned port, std::uint8_t variant) {
    tried.emplace_back(port, AutoDetectForm->LabelPort->text().toStdString());
    return connect(port, variant);
  };
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_FALSE(tried.empty());
  for (const auto& [port, shown] : tried) EXPECT_EQ(shown, "COM" + std::to_string(port));
  const QLabel* l = AutoDetectForm->LabelPort;
  EXPECT_LE(l->fontMetrics().horizontalAdvance("COM255"), l->contentsRect().width());
  EXPECT_TRUE(AutoDetectForm->rect().contains(l->geometry()));
  EXPECT_FALSE(l->geometry().intersects(AutoDetectForm->BitBtnAnuluj->geometry()));
  for (const QLabel* image : AutoDetectForm->images) EXPECT_FALSE(l->geometry().intersects(image->geometry()));
}

TEST_F(MainWindow, DisconnectClosesThePortAndRestoresTheDefaults) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
  press(Qt::Key_Space);
  // The command has no answer: the simulator's thread takes it in its time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->stats().to_petrol > 0; }, 10000));
  EXPECT_EQ(sim->stats().to_petrol, 1u);  // the fuel button asked for petrol
  w.MenuDisconnect->trigger();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_EQ(drv::get_serial_number(), 0u);
  sim->clear_frames();
  wait_poll_ticks(w, 4);
  EXPECT_TRUE(sim->frames().empty());  // no more polls
  w.MenuDisconnect->trigger();          // unconnected: nothing happens
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindow, RefusesAControllerWithNewerSoftware) {
  start_sim(5);
  open_window();
  connect_with_f10();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Install new software");
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
}

TEST_F(MainWindow, APageTheControllerDoesNotDeliverIsAskedForAgainTwice) {
  struct case_t {
    int failures;
    bool online;
  };
  for (const case_t c : {case_t{2, true}, case_t{3, false}}) {
    SCOPED_TRACE(c.failures);
    start_sim();
    TMainForm& w = open_window();
    sim->set_fault(ecu_sim::fault::bad_checksum, c.failures);  // identify is left alone
    sim->clear_frames();
    connect_with_f10();
    EXPECT_EQ(drv::is_online(), c.online);
    EXPECT_EQ(frames_of(0x01).size(), c.online ? 6u + c.failures : 3u);
    if (c.online) {
      EXPECT_EQ(drv::param_image, sim->image());
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "No connection");  // no file is involved
      EXPECT_EQ(boxes.shown[0].text, "ECU connection lost.\n Current command unavailable!");
      EXPECT_EQ(w.ProgressBar1->value(), 0);
      EXPECT_FALSE(drv::port_open);
      EXPECT_EQ(drv::param_image[0x8B], 1);  // the defaults, not half a controller
      EXPECT_EQ(caption(), "TALVOR v. 1.892");
      sim->clear_frames();
      wait_poll_ticks(*MainForm, 3);
      EXPECT_TRUE(sim->frames().empty());
    }
    destroy_windows();
    sim->stop();
    boxes.shown.clear();
  }
}

// A controller that answers everything after identify 450 ms late: every
// page would be the one before it. Nothing of it may pass for the controller.
TEST_F(MainWindow, RepliesLateAfterIdentifyLeaveTheWindowUnconnectedAndSaySo) {
  start_sim();
  TMainForm& w = open_window();
  sim->set_late_delay(std::chrono::milliseconds(450));
  sim->set_fault(ecu_sim::fault::late_data);
  connect_with_f10();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(w.ProgressBar1->value(), 0);
  EXPECT_EQ(drv::param_image[0x8B], 1);  // the defaults of an unconnected window
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
  EXPECT_GE(frames_of(0x01).size(), 2u);  // the first page was asked for again
}

// The adapter pulled out while connected: the live poll notices, the window
// goes unconnected and says so once, and nothing more is sent.
TEST_F(MainWindow, AnUnpluggedAdapterEndsTheConnectionAtTheNextPoll) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  sim->unplug();
  ASSERT_TRUE(QTest::qWaitFor([] { return !drv::is_online(); }, 60000));
  EXPECT_FALSE(drv::port_open);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(boxes.shown[0].text, "ECU connection lost.\n Current command unavailable!");
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
  EXPECT_TRUE(w.Timer1->isActive());
}

}  // namespace
