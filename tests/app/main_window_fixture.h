// The main-window fixture shared by the GUI test files: a private home,
// the simulator on a pseudo-terminal standing for the adapter, and message
// boxes and file dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "app/sub_forms.h"
#include "lang/localization.h"
#include "link/connection.h"
#include "link/drive_record.h"
#include "link/ports.h"
#include "link/protocol.h"
#include "link/write_confirm.h"
#include "platform/dirs.h"
#include "platform/file_dialog.h"
#include "platform/msgbox.h"
#include "tests/link/sim_in_waits.h"
#include "tools/ecu_sim/simulator.h"

namespace main_window_test {

namespace fs = std::filesystem;


inline constexpr unsigned sim_com = 9;

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "app_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct shown_box_t {
  std::string caption;
  std::string text;
  std::uint32_t style;
};

// Answers message boxes as the test says, keeping what was shown.
struct answering_presenter_t final : platform::msgbox_presenter_t {
  std::vector<shown_box_t> shown;
  std::deque<std::int32_t> answers;
  // Runs while the box is open, as the fitter reads it: the program goes on
  // meanwhile as it does under a modal box (qWaitFor runs its events).
  std::function<void(const shown_box_t&)> while_open;
  int open = 0, most_open = 0;  // boxes open at once, now and at most
  std::int32_t show(const std::string& caption, const std::string& text,
                    std::uint32_t style) override {
    shown.push_back({caption, text, style});
    most_open = std::max(most_open, ++open);
    if (while_open) {
      const shown_box_t box = shown.back();  // a box shown meanwhile moves `shown`
      while_open(box);
    }
    --open;
    if (answers.empty()) return platform::quiet_answer(style);
    const std::int32_t a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct answering_file_dialog_t final : platform::file_dialog_t {
  std::optional<std::string> answer;
  std::vector<platform::file_dialog_request_t> requests;
  std::optional<std::string> run(const platform::file_dialog_request_t& r) override {
    requests.push_back(r);
    return answer;
  }
};

using frame_t = ecu_sim::frame_record;

inline bool is_request(const frame_t& f, std::uint8_t arg) { return f.bytes[0] == 0xAA && f.bytes[1] == arg; }

// A frame that only reads: identify, page, error memory or live values.
inline bool only_reads(const frame_t& f) {
  if (f.bytes[0] == drv::cmd_identify) return true;
  if (f.bytes[0] != drv::cmd_request) return false;
  return f.bytes[1] == drv::req_param_page || f.bytes[1] == drv::req_error_memory ||
         f.bytes[1] == drv::req_readings;
}

inline double gap_ms(const frame_t& a, const frame_t& b) { return (b.t_us - a.t_us) / 1000.0; }

// Lets the window's timer run `n` more poll ticks: time enough for a poll to
// reach the controller, counted in ticks rather than milliseconds.
inline void wait_poll_ticks(TMainForm& w, std::uint32_t n) {
  const std::uint32_t until = w.priv->tick_status.poll_count + n;
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.priv->tick_status.poll_count >= until; }, 60000));
}

struct MainWindow : ::testing::Test {
  fs::path home;
  std::unique_ptr<ecu_sim::simulator> sim;
  answering_presenter_t boxes;
  answering_file_dialog_t files;

  void SetUp() override {
    app();
    // Taken once: the tests point TEMP at their own folders.
    static const fs::path temp = fs::temp_directory_path();
    home = temp /
           ("talvor_shell_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home / "appdata");
    fs::create_directories(home / "temp");
    fs::create_directories(home / "tty");
    setenv("APPDATA", (home / "appdata").c_str(), 1);
    setenv("TEMP", (home / "temp").c_str(), 1);
    platform::app_dirs.read_environment();
    // Only the simulator's port is found: no real serial device is tried.
    drv::set_sysfs_tty_root((home / "tty").string());
    platform::set_msgbox_presenter(&boxes);
    platform::set_file_dialog(&files);
    // As at a program start, no language is chosen yet: the window chooses
    // its own when first shown and hands its texts to every page. One left
    // chosen by an earlier test in this process would be taken as unchanged,
    // and the new window's pages would never get their texts. Nor are any
    // language's texts read yet: a language kept from an earlier test would
    // show its texts where its files are gone.
    localization.current_language().clear();
    localization.languages.clear();
  }

  void TearDown() override {
    destroy_windows();
    stop_answering_in_waits();
    drv::disconnect();
    if (sim) sim->stop();
    unsetenv("TALVOR_PORTS");
    platform::set_msgbox_presenter(nullptr);
    platform::set_file_dialog(nullptr);
    drv::drive_samples.clear();
    // A change written but not read back yet would be offered again at the
    // next test's connect, to a simulator with the same serial numbers.
    drv::forget_unconfirmed_writes();
    fs::remove_all(home);
  }

  void start_sim(std::uint8_t sw_version = 4) {
    ecu_sim::options o;
    o.variant = 0;
    o.hw_code = 0x21;
    o.sw_version = sw_version;
    sim = std::make_unique<ecu_sim::simulator>(o);
    ecu_sim::param_image image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    sim->set_image(image);
    sim->set_animate(false);
    // The controller runs in automatic fuel switching.
    ecu_sim::readings_block live{};
    ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state, 1u << 7);
    sim->set_readings(live);
    sim->start();
    const std::string ports = "COM" + std::to_string(sim_com) + "=" + sim->slave_path();
    setenv("TALVOR_PORTS", ports.c_str(), 1);
  }

  // `before_show` runs on the window made and not shown yet.
  TMainForm& open_window(const std::function<void(TMainForm&)>& before_show = {}) {
    create_windows();
    if (before_show) before_show(*MainForm);
    // After the window's own wait hook, which it keeps calling.
    answer_in_waits(sim);
    TMainForm& w = *MainForm;
    w.terminate_application = nullptr;
    w.open_folder = [this](const std::string& folder) {
      opened_folders.push_back(folder);
      return folder_opens;
    };
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    QApplication::setActiveWindow(&w);
    return w;
  }

  // Presses a key of the main window as the user would.
  void press(QKeyCombination key) {
    QApplication::setActiveWindow(MainForm);
    QTest::keyClick(MainForm, key.key(), key.keyboardModifiers());
  }

  // F10, with a way out if no controller answers.
  void connect_with_f10() {
    QTimer::singleShot(15000, AutoDetectForm, [] {
      if (AutoDetectForm && AutoDetectForm->isVisible()) AutoDetectForm->reject();
    });
    press(Qt::Key_F10);
  }

  // Thrown by connect_online: GoogleTest reports it as the test's failure
  // and still tears the test down, however deep the helper it comes from.
  struct no_connection : std::runtime_error {
    no_connection() : std::runtime_error("no connection to the simulator") {}
  };
  // F10 where the test needs the controller: without a connection the test
  // ends here rather than judge pages with no controller behind them.
  void connect_online() {
    connect_with_f10();
    if (!drv::is_online()) throw no_connection();
  }

  std::vector<frame_t> frames_of(std::uint8_t arg) const {
    std::vector<frame_t> out;
    for (const frame_t& f : sim->frames())
      if (is_request(f, arg)) out.push_back(f);
    return out;
  }

  std::string caption() const { return MainForm->windowTitle().toStdString(); }

  QAction* item(const char* name) { return MainForm->findChild<QAction*>(name); }

  // Puts a sheet of `tabs` in front and lets it be laid out: the controls of
  // a sheet are placed as it comes into sight.
  static void show_sheet(QTabWidget* tabs, int sheet) {
    tabs->setCurrentIndex(sheet);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  // Whether `c` lies on the sheet of `tabs` in front, or on none of them.
  static bool on_sheet_in_front(const QTabWidget* tabs, const QWidget* c) {
    for (const QWidget* p = c; p && p != tabs; p = p->parentWidget())
      if (tabs->indexOf(const_cast<QWidget*>(p)) >= 0) return p == tabs->currentWidget();
    return true;
  }

  // Every page of the view level that shows all, each with every sheet of
  // its page controls in turn; `visit` runs once for each view.
  template <class F>
  void each_view(TMainForm& w, F&& visit) {
    const std::pair<QAction*, const char*> pages[] = {
        {w.MenuWelcomeScr, "welcome"},   {w.MenuReadings, "readings"},       {w.MenuParameters, "parameters"},
        {w.MenuMapping, "mapping"},      {w.MenuDiagnostic, "diagnostic"},
        {w.MenuAdaptation, "adaptation"}, {w.MenuAdvanced, "advanced"}};
    for (const auto& [action, page] : pages) {
      action->trigger();
      QApplication::processEvents();
      QWidget* panel = w.findChild<QWidget*>(w.current_tab());
      QList<QTabWidget*> sheets;
      if (panel) sheets = panel->findChildren<QTabWidget*>();
      sheets.removeIf([](QTabWidget* t) { return !t->isVisible(); });
      if (sheets.empty()) {
        visit(std::string(page));
        continue;
      }
      for (QTabWidget* t : sheets) {
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
          if (!t->isTabVisible(i)) continue;
          t->setCurrentIndex(i);
          QApplication::processEvents();
          visit(std::string(page) + "/" + t->widget(i)->objectName().toStdString());
        }
        t->setCurrentIndex(was);
      }
    }
  }

  std::vector<std::string> opened_folders;
  // What the desktop answers when a folder is to be opened.
  bool folder_opens = true;
};

}  // namespace main_window_test
