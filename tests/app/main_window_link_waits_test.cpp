// The main window while the link works: it keeps painting and holds what
// comes in during a long load, and a close during the connect read waits
// for the read.
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QCloseEvent>

#include <algorithm>
#include <fstream>
#include <set>

#include "app/shell_link.h"
#include "link/blocks.h"
#include "link/param_file.h"
#include "link/serial_io.h"
#include "tests/app/main_window_fixture.h"

namespace fs = std::filesystem;

using namespace main_window_test;

namespace {

// Watches the window from inside the link's waits. Every move of the progress
// bar posts a ping, as the window manager would send one; a ping answered
// while the link is still busy was answered by the window pump, with the bar
// at that value on screen.
struct inside_watch_t final : QObject {
  TMainForm& w;
  std::function<void()> first_pump;
  int events_inside = 0;
  std::set<int> bar_values_answered;
  std::uint32_t first_tick_count = 0, last_tick_count = 0;
  QString last_tab_inside;
  explicit inside_watch_t(TMainForm& f) : w(f) {
    qApp->installEventFilter(this);
    connect(w.ProgressBar1, &QProgressBar::valueChanged, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); });
  }
  ~inside_watch_t() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!link_busy()) return false;
    if (events_inside++ == 0) {
      first_tick_count = w.priv->tick_status.tick_count;
      if (first_pump) first_pump();
    }
    last_tick_count = w.priv->tick_status.tick_count;
    last_tab_inside = w.current_tab();
    if (watched == this && e->type() == QEvent::User)
      bar_values_answered.insert(w.ProgressBar1->value());
    return false;
  }
};

TEST_F(MainWindow, KeepsPaintingThroughAFullParameterLoadAndHoldsWhatComesIn) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.show_tab("TabWelcome");

  // Every word differs from the controller's: the longest load there is.
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  drv::put_le_dword(bytes.data(), 1);  // the file format
  for (std::size_t i = 0; i < drv::param_image_size; ++i)
    bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const fs::path full = home / "full.vtecu";
  std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  files.answer = full.string();

  inside_watch_t watch(w);
  watch.first_pump = [&] {
    // The timer runs during the dialog-driven connect; here it is started by
    // hand so that ticks fall due all through the write. A menu command that
    // talks to the link and a page key come in queued.
    w.Timer1->start();
    QMetaObject::invokeMethod(w.MenuDisconnect, &QAction::trigger, Qt::QueuedConnection);
    QMetaObject::invokeMethod(w.MenuReadings, &QAction::trigger, Qt::QueuedConnection);
  };
  sim->clear_frames();
  w.MenuLoadParameters->trigger();

  // The window answered all through the write, with the bar moving.
  EXPECT_GE(watch.bar_values_answered.size(), 10u);
  // Neither a tick nor the queued commands ran inside the write.
  EXPECT_EQ(watch.last_tick_count, watch.first_tick_count);
  EXPECT_EQ(watch.last_tab_inside, "TabWelcome");
  const std::vector<frame_t> all = sim->frames();
  // From the first word written to the store command.
  const auto first = std::find_if(all.begin(), all.end(),
                                  [](const frame_t& f) { return (f.bytes[0] & 0xF0) == 0xD0; });
  const auto store = std::find_if(first, all.end(),
                                  [](const frame_t& f) { return f.bytes[0] == drv::cmd_store; });
  ASSERT_NE(store, all.end());
  unsigned words = 0, stores = 0;
  for (auto it = first; it != store + 1; ++it) {
    EXPECT_FALSE(is_request(*it, 0x05)) << "a readings request inside the bulk write";
    if ((it->bytes[0] & 0xF0) == 0xD0) ++words;
    if (it->bytes[0] == drv::cmd_store) ++stores;
  }
  EXPECT_GE(words, 380u);
  EXPECT_EQ(stores, 1u);
  // The held commands ran after the operation, in their order.
  EXPECT_EQ(w.current_tab(), "TabReadings");
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindow, AWindowClosedDuringTheConnectReadClosesAfterIt) {
  start_sim();
  TMainForm& w = open_window();
  inside_watch_t watch(w);
  bool close_sent = false;
  watch.first_pump = [&] {
    // The window manager's close button: not user input, so it arrives.
    if (close_sent) return;
    close_sent = true;
    QCoreApplication::postEvent(&w, new QCloseEvent);
  };
  sim->clear_frames();
  connect_with_f10();
  ASSERT_TRUE(close_sent);
  // The connect command finished its reads (six pages, two error-memory
  // halves) before the window closed; closing then took the port down.
  EXPECT_EQ(frames_of(0x01).size(), 6u);
  EXPECT_EQ(frames_of(0x02).size(), 2u);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  EXPECT_FALSE(w.Timer1->isActive());
}

}  // namespace
