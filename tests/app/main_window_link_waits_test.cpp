// The main window while the link works: it keeps painting and shows that it
// is busy through a long load or reset, drops the keys pressed meanwhile
// rather than act on them late, is laid out again only once the wait is
// over, lets the live poll go on while a box is open, and a close during the
// connect read waits for the read.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <QProgressBar>
#include <QCloseEvent>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/shell_link.h"
#include "link/blocks.h"
#include "link/param_file.h"
#include "link/params.h"
#include "link/progress.h"
#include "link/pause.h"
#include "link/serial_io.h"
#include "link/protocol.h"
#include "readings/readings_page.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "tests/app/x_windows.h"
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
  std::function<void(QObject*, QEvent*)> on_event;  // every event inside the link's waits
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!link_busy()) return false;
    if (on_event) on_event(watched, e);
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

// X keysyms of the keys typed.
constexpr std::uint32_t xk_space = 0x20, xk_l = 0x6C, xk_f2 = 0xFFBF, xk_f3 = 0xFFC0, xk_control = 0xFFE3;

// Gives the main window the X server's keyboard focus, as a click on it
// would: keys typed through the server then reach it.
bool take_keyboard(TMainForm& w) {
  w.activateWindow();
  return QTest::qWaitFor([&w] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 10000);
}

// A file in which every word differs from the controller's: the longest
// load there is.
fs::path write_full_load(const fs::path& home) {
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  drv::put_le_dword(bytes.data(), 1);  // the file format
  for (std::size_t i = 0; i < drv::param_image_size; ++i)
    bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const fs::path full = home / "full.vtecu";
  std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return full;
}

bool is_fuel_switch(const frame_t& f) {
  return f.bytes[0] == drv::cmd_to_gas || f.bytes[0] == drv::cmd_to_petrol || f.bytes[0] == drv::cmd_to_auto;
}

struct LinkWaits : MainWindow, ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Operations, LinkWaits, ::testing::Values("load", "reset"),
                         [](const auto& info) { return std::string(info.param); });

// Space, F3 and Ctrl+L typed on the keyboard a moment into a bulk write:
// the window shows the wait cursor, keeps painting with the bar moving, and
// when the write is over the car is where the operation left it and the
// page is the one it was. Keys typed after it act at once.
TEST_P(LinkWaits, KeysTypedDuringABulkWriteAreDroppedNotActedOnLate) {
  if (!x_windows::available()) GTEST_SKIP() << "no X server to type on";
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  w.show_tab("TabWelcome");
  ASSERT_TRUE(take_keyboard(w));
  const bool load = std::string(GetParam()) == "load";
  if (load) files.answer = write_full_load(home).string();
  else boxes.answers = {platform::id_yes};  // the reset question

  inside_watch_t watch(w);
  bool typed = false;
  std::optional<Qt::CursorShape> cursor_inside;
  std::set<int> keys_inside;
  watch.first_pump = [&] {
    const QCursor* c = QGuiApplication::overrideCursor();
    if (c) cursor_inside = c->shape();
    typed = x_windows::type_keys({xk_space}) && x_windows::type_keys({xk_f3}) &&
            x_windows::type_keys({xk_control, xk_l});
  };
  watch.on_event = [&](QObject*, QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
      keys_inside.insert(static_cast<QKeyEvent*>(e)->key());
  };
  sim->clear_frames();
  (load ? w.MenuLoadParameters : w.MenuResetECU)->trigger();
  ASSERT_TRUE(typed);
  // The keys reached the window while the link was busy, and were dropped.
  for (const int key : {Qt::Key_Space, Qt::Key_F3, Qt::Key_L}) EXPECT_TRUE(keys_inside.count(key)) << key;
  EXPECT_EQ(cursor_inside, Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_GE(watch.bar_values_answered.size(), 10u);
  EXPECT_EQ(watch.last_tick_count, watch.first_tick_count);
  wait_poll_ticks(w, 3);
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  // After the store command the only fuel frame is the operation's own
  // return to automatic.
  const std::vector<frame_t> all = sim->frames();
  const auto store = std::find_if(all.begin(), all.end(),
                                  [](const frame_t& f) { return f.bytes[0] == drv::cmd_store; });
  ASSERT_NE(store, all.end());
  std::vector<std::uint8_t> fuel_after;
  for (auto it = store; it != all.end(); ++it)
    if (is_fuel_switch(*it)) fuel_after.push_back(it->bytes[0]);
  EXPECT_EQ(fuel_after, std::vector<std::uint8_t>{drv::cmd_to_auto});
  // From the first word written to the store command: every word, no live
  // request, one store.
  const auto first = std::find_if(all.begin(), all.end(),
                                  [](const frame_t& f) { return (f.bytes[0] & 0xF0) == 0xD0; });
  unsigned words = 0, stores = 0;
  for (auto it = first; it != store + 1; ++it) {
    EXPECT_FALSE(is_request(*it, drv::req_readings)) << "a readings request inside the bulk write";
    if ((it->bytes[0] & 0xF0) == 0xD0) ++words;
    if (it->bytes[0] == drv::cmd_store) ++stores;
  }
  if (load) {
    EXPECT_GE(words, 380u);
  }
  EXPECT_EQ(stores, 1u);
  EXPECT_TRUE(drv::is_online());
  // The same keyboard, outside an operation: the key acts.
  ASSERT_TRUE(x_windows::type_keys({xk_f2}));
  EXPECT_TRUE(QTest::qWaitFor([&w] { return w.current_tab() == "TabReadings"; }, 10000));
}

// A reset with the window resized three times while it writes: the pauses
// between the write frames are the protocol's, as the window is laid out
// only once the wait is over, at its last size.
TEST_F(MainWindow, AResizeDuringAResetIsLaidOutWhenTheWaitIsOver) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  w.show_tab("TabReadings");
  const QSize first = w.size();
  const auto largest_write_gap = [this] {
    double largest = 0;
    const frame_t* last = nullptr;
    for (const frame_t& f : sim->frames()) {
      if ((f.bytes[0] & 0xF0) != 0xD0) continue;
      if (last) largest = std::max(largest, gap_ms(*last, f));
      last = &f;
    }
    return largest;
  };
  const auto reset = [&](const std::vector<QSize>& sizes) {
    boxes.answers = {platform::id_yes};
    inside_watch_t watch(w);
    std::size_t next = 0;
    int relayouts_inside = 0;
    watch.on_event = [&](QObject* o, QEvent* e) {
      // The sizes spread over the write, as the bar goes.
      const int steps = std::max(1, w.ProgressBar1->maximum() - w.ProgressBar1->minimum());
      if (o == &watch && e->type() == QEvent::User && next < sizes.size() &&
          (w.ProgressBar1->value() - w.ProgressBar1->minimum()) * 4 >= steps * static_cast<int>(next + 1))
        w.resize(sizes[next++]);
      // Qt's own frame (menu bar, central panel) follows the size; the
      // controls on the panel wait.
      auto* moved = qobject_cast<QWidget*>(o);
      if (e->type() == QEvent::Move && moved && moved != w.PanelAll && w.PanelAll->isAncestorOf(moved))
        ++relayouts_inside;
    };
    sim->clear_frames();
    w.MenuResetECU->trigger();
    EXPECT_EQ(next, sizes.size());
    EXPECT_EQ(relayouts_inside, 0) << "controls moved inside the wait";
    return largest_write_gap();
  };
  const double quiet = reset({});
  const QSize last(first.width() + 150, first.height() + 90);
  const double resized = reset({{first.width() + 60, first.height() + 40}, {first.width() - 40, first.height()}, last});
  std::printf("largest gap between write frames during a reset: %.1f ms, with three resizes %.1f ms\n", quiet,
              resized);
  // Laid out for the last size once the reset was over.
  const readings_page_t& r = *w.priv->tab_readings.page;
  EXPECT_EQ(w.size(), last);
  QApplication::processEvents();
  const QRect meter = r.Ab270MeterRPM->geometry();
  w.FormResize();
  EXPECT_EQ(r.Ab270MeterRPM->geometry(), meter);
  EXPECT_TRUE(drv::is_online());
}

// A box raised by the live poll's read-back stays open while the fitter
// reads it: the poll goes on at its pace, and a second finding meanwhile is
// said after the first box is closed, never in a box stacked on it.
TEST_F(MainWindow, TheLivePollGoesOnWhileABoxIsOpenAndBoxesAreNeverStacked) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  sim->set_write_loss(1);  // the controller takes nothing
  double polls_per_5s = 0;
  bool second_edit = false;
  boxes.while_open = [&](const shown_box_t& box) {
    if (box.caption != "Parameters not confirmed" || second_edit) return;
    second_edit = true;
    // Twelve live requests while the fitter reads.
    const std::size_t polls_at_open = frames_of(drv::req_readings).size();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return frames_of(drv::req_readings).size() >= polls_at_open + 12; }, 60000));
    const std::vector<frame_t> polls = frames_of(drv::req_readings);
    const double span_ms = gap_ms(polls[polls_at_open], polls.back());
    polls_per_5s = static_cast<double>(polls.size() - polls_at_open - 1) * 5000.0 / span_ms;
    // An edit meanwhile, its write and resend lost too.
    const std::uint32_t lost_at_open = sim->stats().lost_writes;
    w.guarded([] { drv::set_switch_temp(31); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim->stats().lost_writes >= lost_at_open + 2 && !drv::writes_unconfirmed(); }, 60000));
  };
  w.guarded([] { drv::set_switch_temp(37); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() >= 2; }, 60000));
  boxes.while_open = nullptr;
  std::printf("live requests in 5 s with the box open: %.0f\n", polls_per_5s);
  EXPECT_GT(polls_per_5s, 0);
  EXPECT_EQ(boxes.most_open, 1);
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const shown_box_t& b : boxes.shown) EXPECT_EQ(b.caption, "Parameters not confirmed");
  sim->set_write_loss(0);
  wait_poll_ticks(w, 2);
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(drv::param_image, sim->image());
}

// Every link wait the fitter's controls cause runs inside a guarded handler,
// on every page: none goes round the held-handler queue or the refresh of
// the pages after a write, and a short setter never lets window events in.
TEST_F(MainWindow, EveryControlOfEveryPageWritesInsideTheGuard) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  static TMainForm* form = nullptr;
  static std::vector<std::string> outside;
  static std::string acting;
  static drv::wait_hook_t next = nullptr;
  form = &w;
  outside.clear();
  next = drv::set_wait_hook([] {
    if (!form->in_handler() && (outside.empty() || outside.back() != acting)) outside.push_back(acting);
    if (next) next();
  });
  // Dialogs a control opens are answered with Cancel.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  closer.start(50);
  boxes.answers.clear();
  unsigned acted = 0;
  each_view(w, [&](const std::string& page) {
    QWidget* panel = w.findChild<QWidget*>(w.current_tab());
    if (!panel || page == "adaptation") return;  // the wizard's own test drives it
    for (QWidget* c : panel->findChildren<QWidget*>()) {
      if (!c->isVisible() || !c->isEnabled()) continue;
      acting = page + ": " + c->objectName().toStdString();
      if (auto* combo = qobject_cast<QComboBox*>(c)) {
        if (combo->count() < 2) continue;
        const int other = (combo->currentIndex() + 1) % combo->count();
        combo->setCurrentIndex(other);
        emit combo->activated(other);
      } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
        QTest::mouseClick(box, Qt::LeftButton);
      } else if (auto* sw = qobject_cast<TAbToggleSwitch*>(c)) {
        QTest::mouseClick(sw, Qt::LeftButton);
      } else if (auto* spin = qobject_cast<TAbNumSpin*>(c)) {
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
      } else if (auto* bar = qobject_cast<QSlider*>(c)) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      } else if (auto* button = qobject_cast<QPushButton*>(c)) {
        // The 3D windows' buttons open windows that talk to no controller.
        if (button->objectName().contains("3D")) continue;
        button->click();
      } else if (auto* edit = qobject_cast<TEdit*>(c)) {
        if (edit->isReadOnly()) continue;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_1);
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        continue;
      }
      ++acted;
      QApplication::processEvents();
    }
  });
  drv::set_wait_hook(next);
  EXPECT_GT(acted, 50u);
  EXPECT_TRUE(outside.empty()) << outside.size() << " controls waited on the link outside the guard, first "
                               << outside.front();
  EXPECT_TRUE(drv::is_online());
}

// The scan's Cancel, pressed while a trial waits on the port: the click is
// not dropped with the rest of the input but made once the trial is over,
// and the scan ends there.
TEST_F(MainWindow, TheScansCancelWorksWhileATrialWaits) {
  start_sim();
  TMainForm& w = open_window();
  AutoDetectForm->services.connect = [](unsigned, std::uint8_t) {
    drv::pause_ms(400);  // a controller that does not answer
    return false;
  };
  inside_watch_t watch(w);
  bool pressed = false;
  watch.first_pump = [&] {
    if (pressed || !AutoDetectForm->isVisible()) return;
    pressed = true;
    QTest::mouseClick(AutoDetectForm->BitBtnAnuluj, Qt::LeftButton);
  };
  std::vector<bool> clicked_busy;
  QObject::connect(AutoDetectForm->BitBtnAnuluj, &QPushButton::clicked, [&] { clicked_busy.push_back(link_busy()); });
  press(Qt::Key_F10);  // no fallback: only the Cancel ends this scan
  EXPECT_TRUE(pressed);
  EXPECT_EQ(clicked_busy, std::vector<bool>{false});
  EXPECT_FALSE(AutoDetectForm->isVisible());
  EXPECT_FALSE(drv::is_online());
}

// A load that fails half-way (here the progress bar throws) is said, and
// the live poll the load held still runs again afterwards.
TEST_F(MainWindow, AnOperationThatFailsHalfWayLeavesThePollRunning) {
  start_sim();
  TMainForm& w = open_window();
  connect_online();
  struct failing_bar_t final : drv::progress_bar_t {
    int steps = 0;
    void set_range(int, int) override {}
    void set_position(int) override {}
    void step_it() override {
      if (++steps == 20) throw std::runtime_error("the bar broke");
    }
  } bar;
  drv::set_progress_bar(&bar);
  files.answer = write_full_load(home).string();
  w.MenuLoadParameters->trigger();
  drv::set_progress_bar(nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "the bar broke");
  EXPECT_TRUE(w.Timer1->isActive());
  const std::size_t polls = frames_of(drv::req_readings).size();
  EXPECT_TRUE(QTest::qWaitFor([&] { return frames_of(drv::req_readings).size() >= polls + 3; }, 30000));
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
