// The real main window under a display, against the controller simulator on
// a pseudo-terminal: start-up, connecting through F10, the frames with their
// pauses, polling, disconnecting, parameter files, reset, and the refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QMenu>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "app/sub_forms.h"
#include "lang/localization.h"
#include "link/blocks.h"
#include "link/connection.h"
#include "link/drive_record.h"
#include "link/obd.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/ports.h"
#include "link/requests.h"
#include "link/serial_io.h"
#include "platform/date_time.h"
#include "platform/dirs.h"
#include "platform/file_dialog.h"
#include "platform/ini_file.h"
#include "platform/instance_guard.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "widgets/pictures.h"
#include "tools/ecu_sim/simulator.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned sim_com = 9;

QApplication& app() {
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
  std::int32_t show(const std::string& caption, const std::string& text,
                    std::uint32_t style) override {
    shown.push_back({caption, text, style});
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

bool is_request(const frame_t& f, std::uint8_t arg) { return f.bytes[0] == 0xAA && f.bytes[1] == arg; }

double gap_ms(const frame_t& a, const frame_t& b) { return (b.t_us - a.t_us) / 1000.0; }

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
  }

  void TearDown() override {
    destroy_windows();
    drv::disconnect();
    if (sim) sim->stop();
    unsetenv("TALVOR_PORTS");
    platform::set_msgbox_presenter(nullptr);
    platform::set_file_dialog(nullptr);
    drv::drive_samples.clear();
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

  TMainForm& open_window() {
    create_windows();
    TMainForm& w = *MainForm;
    w.terminate_application = nullptr;
    w.open_folder = [this](const std::string& folder) { opened_folders.push_back(folder); };
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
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

  std::vector<frame_t> frames_of(std::uint8_t arg) const {
    std::vector<frame_t> out;
    for (const frame_t& f : sim->frames())
      if (is_request(f, arg)) out.push_back(f);
    return out;
  }

  std::string caption() const { return MainForm->windowTitle().toStdString(); }

  std::vector<std::string> opened_folders;
};

TEST_F(MainWindow, StartsUnconnectedOnTheWelcomePageAndWritesItsSettings) {
  TMainForm& w = open_window();
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
  EXPECT_EQ(QApplication::applicationName(), "TALVOR");
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  EXPECT_TRUE(w.TabWelcome->isVisible());
  EXPECT_FALSE(drv::port_open);
  EXPECT_EQ(w.priv->main_form.obd_state, drv::obd_no_link_state);
  EXPECT_EQ(drv::param_image[0x8B], 1);  // the defaults of an unconnected window
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_TRUE(w.priv->main_form.instance_mutex.held());
  EXPECT_TRUE(boxes.shown.empty());

  EXPECT_EQ(Map2DForm.size(), 15u);
  for (int mode = 0; mode < 15; ++mode) EXPECT_EQ(Map2DForm[mode]->get_mode(), mode);
  EXPECT_EQ(w.priv->main_form.map2d_forms, Map2DForm);
  ASSERT_EQ(Map3DForm.size(), 3u);
  for (int view = 0; view < 3; ++view) EXPECT_EQ(Map3DForm[view]->view(), view);
  ASSERT_NE(Mapping3DForm, nullptr);
  ASSERT_NE(OBDMap3DForm, nullptr);
  const auto windows_of = [&](const char* control) {
    std::vector<int> modes;
    auto [a, b] = w.priv->main_form.map2d_bindings.equal_range(w.findChild<QWidget*>(control));
    for (auto it = a; it != b; ++it) modes.push_back(it->second->get_mode());
    return modes;
  };
  EXPECT_EQ(windows_of("StringGridM2"), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(windows_of("StringGridMapTempRed"), (std::vector<int>{14}));

  EXPECT_EQ(w.MenuFile->title(), "file");
  EXPECT_EQ(w.MenuCOMPortAutoconnect->text(), "autoconnect");
  for (const char* hidden : {"MenuCroatia", "MenuItalian", "MenuPortuguese", "MenuUkrainian"})
    EXPECT_FALSE(w.findChild<QAction*>(hidden)->isVisible()) << hidden;
  EXPECT_TRUE(w.findChild<QAction*>("MenuEnglish")->isChecked());
  EXPECT_EQ(localization.current_language(), "ang.txt");
  EXPECT_FALSE(w.MenuAdvanced->isVisible());
  EXPECT_FALSE(w.MenuShowWelcomeScr->isVisible());

  const platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  EXPECT_EQ(platform::app_dirs.data_dir(), (home / "appdata" / "MERIDAN" / "TALVOR").string());
  EXPECT_EQ(ini.read_string("Simple.Settings", "Language", ""), "ang.txt");
  EXPECT_EQ(ini.read_integer("Simple.Main Form", "Width", 0), 640);
  EXPECT_EQ(ini.read_integer("Simple.Main Form", "Height", 0), 480);
  EXPECT_TRUE(ini.read_bool("Simple.Settings", "Show Welcome Tab", false));
  EXPECT_EQ(ini.read_integer("Simple.Settings", "View", -1), 0);
}

TEST_F(MainWindow, PagesFollowTheirKeysAndTheViewLevel) {
  TMainForm& w = open_window();
  // On the welcome screen a picture does what its button does, and Esc
  // comes back.
  QTest::mouseClick(w.Image32Welcome[1], Qt::LeftButton);
  EXPECT_EQ(w.current_tab(), "TabParameters");
  press(Qt::Key_Escape);
  EXPECT_EQ(w.current_tab(), "TabWelcome");

  w.CheckBoxShowWelcomeScr->click();  // leave the welcome screen
  EXPECT_EQ(w.current_tab(), "TabReadings");
  EXPECT_TRUE(w.MenuShowWelcomeScr->isVisible());
  EXPECT_GE(w.PanelLeft->x(), 0);

  press(Qt::Key_Escape);  // only on the welcome screen
  EXPECT_EQ(w.current_tab(), "TabReadings");
  QTest::mouseClick(w.Image32[4], Qt::LeftButton);
  EXPECT_EQ(w.current_tab(), "TabDiagnostic");

  const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_F3, "TabParameters"}, {Qt::Key_F4, "TabAdjustment"}, {Qt::Key_F6, "TabDiagnostic"},
      {Qt::Key_F7, "TabAdaptation"}, {Qt::Key_F8, "TabAdvanced"},   {Qt::Key_F2, "TabReadings"}};
  for (const auto& [key, page] : keys) {
    press(key);
    EXPECT_EQ(w.current_tab(), page);
    for (QWidget* p : w.page_panels) EXPECT_EQ(p->isVisible(), p->objectName() == page);
  }

  w.MenuViewAdv->trigger();
  EXPECT_TRUE(w.MenuAdvanced->isVisible());
  EXPECT_TRUE(w.SpeedButton[6]->isVisible());
  press(Qt::Key_F8);
  EXPECT_EQ(w.current_tab(), "TabAdvanced");
  w.MenuViewSimple->trigger();  // back to basic while on the advanced page
  EXPECT_EQ(w.current_tab(), "TabReadings");
  EXPECT_FALSE(w.SpeedButton[6]->isVisible());

  w.MenuShowWelcomeScr->trigger();
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  EXPECT_TRUE(w.CheckBoxShowWelcomeScr->isChecked());
  EXPECT_LT(w.PanelLeft->x(), 0);

  press(Qt::Key_F1);
  EXPECT_EQ(opened_folders, (std::vector<std::string>{platform::app_dirs.sch_dir()}));
  w.MenuItemAll3D->trigger();
  EXPECT_TRUE(Mapping3DForm->isVisible());
}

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

  QTest::qWait(1300);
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
  EXPECT_NEAR((gaps[4] + gaps[5]) / 2, 80.0, 6.0);
  EXPECT_EQ(drv::readings, sim->readings());  // the answers were taken in
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindow, DisconnectClosesThePortAndRestoresTheDefaults) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  QTest::qWait(300);  // the controller reports automatic switching
  press(Qt::Key_Space);
  EXPECT_EQ(sim->stats().to_petrol, 1u);  // the fuel button asked for petrol
  w.MenuDisconnect->trigger();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  EXPECT_EQ(caption(), "TALVOR v. 1.892");
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_EQ(drv::get_serial_number(), 0u);
  sim->clear_frames();
  QTest::qWait(300);
  EXPECT_TRUE(sim->frames().empty());  // no more polls
  w.MenuDisconnect->trigger();          // unconnected: nothing happens
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindow, SavesAndLoadsParameterFilesSendingOnlyTheChangedWords) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  QTest::qWait(300);

  files.answer = (home / "car").string();
  press(QKeyCombination(Qt::CTRL, Qt::Key_S));
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  for (const auto& b : boxes.shown) ADD_FAILURE() << b.caption << ": " << b.text;
  ASSERT_EQ(files.requests.size(), 1u);
  ASSERT_TRUE(fs::exists(saved)) << saved;
  ASSERT_EQ(fs::file_size(saved), drv::param_file_size);
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  std::ifstream(saved, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  EXPECT_TRUE(std::equal(drv::param_image.begin(), drv::param_image.end(), bytes.begin() + 12));
  EXPECT_EQ(files.requests.back().initial_dir, platform::app_dirs.parameters_dir());

  // Three words changed in the file; everything else equal to the controller.
  const unsigned changed[] = {0x30, 0x60, 0x150};
  for (unsigned word : changed) bytes[12 + 2 * word] ^= 0x5A;
  const fs::path edited = home / "edited.vtecu";
  std::ofstream(edited, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  files.answer = edited.string();
  sim->clear_frames();
  press(QKeyCombination(Qt::CTRL, Qt::Key_O));
  const std::vector<frame_t> all = sim->frames();
  const auto petrol = std::find_if(all.begin(), all.end(),
                                   [](const frame_t& f) { return f.bytes[0] == drv::cmd_to_petrol; });
  ASSERT_NE(petrol, all.end());
  std::vector<std::array<std::uint8_t, 4>> sent;
  for (auto it = petrol + 1; it != all.end() && !is_request(*it, 0x05); ++it)
    sent.push_back({it->bytes[0], it->bytes[1], it->bytes[2], it->bytes[3]});
  std::vector<std::array<std::uint8_t, 4>> expected;
  for (unsigned word : changed) {
    const std::uint16_t v = drv::le_word(&bytes[12 + 2 * word]);
    expected.push_back({static_cast<std::uint8_t>(0xD1 + (word >> 8)), static_cast<std::uint8_t>(word),
                        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }
  expected.push_back({0xD1, 0x00, 0x5A, 0xA5});                // the marker word
  expected.push_back({drv::cmd_store, 0x00, 0x00, 0x00});      // the store command
  // The controller answered "automatic" last; it was sent to petrol, so it is
  // sent back to automatic.
  expected.push_back({drv::cmd_to_auto, 0x00, 0x00, 0x00});
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(w.Timer1->isActive());

  // A file of the wrong size is refused without a frame.
  const fs::path truncated = home / "short.vtecu";
  std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 779);
  files.answer = truncated.string();
  sim->clear_frames();
  w.MenuLoadParameters->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Load error");
  for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));
}

TEST_F(MainWindow, ResetAsksFirstAndWritesTheDefaultsWithTheLearnedSamplesCleared) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  QTest::qWait(300);  // the controller's fuel state has come in
  const drv::param_image_t before = drv::param_image;
  const std::uint32_t serial = drv::get_serial_number();

  boxes.answers = {platform::id_no};
  sim->clear_frames();
  w.MenuResetECU->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Reset settings");
  EXPECT_EQ(drv::param_image, before);
  for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));

  boxes.answers = {platform::id_yes};
  sim->clear_frames();
  w.MenuResetECU->trigger();
  const ecu_sim::counters c = sim->stats();
  EXPECT_EQ(c.to_petrol, 1u);
  EXPECT_EQ(c.to_auto, 1u);
  EXPECT_EQ(c.stores, 1u);
  EXPECT_EQ(c.clear_petrol_table + c.clear_gas_table + c.clear_petrol_grid + c.clear_gas_grid, 4u);
  EXPECT_GT(c.word_writes, 10u);
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_EQ(drv::get_serial_number(), serial);  // the controller's identity stays
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(MainWindow, ClosingWhileConnectedClosesThePortAndSavesTheSettings) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.resize(900, 700 + w.menuBar()->height());
  w.MenuViewAll->trigger();
  press(QKeyCombination(Qt::CTRL, Qt::Key_Q));
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  EXPECT_FALSE(w.Timer1->isActive());
  const platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  EXPECT_EQ(ini.read_integer("Simple.Main Form", "Width", 0), 900);
  EXPECT_EQ(ini.read_integer("Simple.Main Form", "Height", 0), 700);
  EXPECT_EQ(ini.read_integer("Simple.Settings", "View", 0), 2);
}

TEST_F(MainWindow, SavedSettingsAreAppliedThroughTheWindowsOwnControls) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  ini.write_integer("Simple.Main Form", "Width", 700);
  ini.write_integer("Simple.Main Form", "Height", 500);
  ini.write_integer("Simple.Main Form", "Left", -1200);
  ini.write_string("Simple.Settings", "Language", "nosuch.txt");
  ini.write_bool("Simple.Settings", "Show Welcome Tab", false);
  ini.write_integer("Simple.Settings", "Osc 1", 3);
  ini.write_integer("Simple.Settings", "Osc 2", 15);
  ini.write_integer("Simple.Settings", "Osc 3", 3);  // already on trace 1
  ini.write_integer("Simple.Settings", "Osc 4", -4);
  ini.write_integer("Simple.Settings", "View", 7);
  TMainForm& w = open_window();
  EXPECT_EQ(w.PanelAll->width(), 700);
  EXPECT_EQ(w.PanelAll->height(), 500);
  EXPECT_GE(w.frameGeometry().left(), 0);
  EXPECT_EQ(localization.current_language(), "ang.txt");
  EXPECT_EQ(w.current_tab(), "TabReadings");
  EXPECT_FALSE(w.priv->main_form.welcome_mode);
  std::vector<int> traces;
  for (QComboBox* box : w.ComboBoxOsc) traces.push_back(box->currentIndex());
  EXPECT_EQ(traces, (std::vector<int>{3, 11, 0, 0}));
  EXPECT_TRUE(boxes.shown.empty());  // the refusal was quiet
  EXPECT_TRUE(w.MenuViewAll->isChecked());
  EXPECT_EQ(w.priv->view_mode, 2u);
  EXPECT_TRUE(w.MenuAdvanced->isVisible());
  // Written back at once.
  EXPECT_EQ(ini.read_integer("Simple.Settings", "Osc 2", 0), 11);
  EXPECT_EQ(ini.read_integer("Simple.Settings", "View", 0), 2);
}

TEST_F(MainWindow, ResetOfflineAsksNothingAndSaysThereIsNoConnection) {
  TMainForm& w = open_window();
  w.MenuResetECU->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(drv::get_serial_number(), 0u);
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
    open_window();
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
      EXPECT_EQ(boxes.shown[0].caption, "Load error");
      EXPECT_FALSE(drv::port_open);
      EXPECT_EQ(drv::param_image[0x8B], 1);  // the defaults, not half a controller
      EXPECT_EQ(caption(), "TALVOR v. 1.892");
      sim->clear_frames();
      QTest::qWait(200);
      EXPECT_TRUE(sim->frames().empty());
    }
    destroy_windows();
    sim->stop();
    boxes.shown.clear();
  }
}

TEST_F(MainWindow, ASecondCopyIsRefused) {
  platform::instance_guard_t first;
  ASSERT_TRUE(first.acquire());
  create_windows();
  bool asked_to_end = false;
  MainForm->terminate_application = [&] { asked_to_end = true; };
  MainForm->show();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Software already opened");
  EXPECT_EQ(boxes.shown[0].style, platform::mb_ok | platform::mb_iconerror);
  EXPECT_TRUE(asked_to_end);
  EXPECT_TRUE(MainForm->terminating());
  EXPECT_FALSE(MainForm->priv->main_form.instance_mutex.held());
  // The refused copy ends without the close steps.
  fs::remove(platform::app_dirs.data_dir() + "/settings.ini");
  MainForm->close();
  EXPECT_FALSE(fs::exists(platform::app_dirs.data_dir() + "/settings.ini"));
}

TEST_F(MainWindow, AFolderFailureEndsTheProgramBeforeAnythingIsWritten) {
  // A program folder without its install folders.
  fs::create_directories(home / "bare");
  platform::app_dirs.read_environment((home / "bare" / "talvor").string());
  create_windows();
  EXPECT_TRUE(MainForm->terminating());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, platform::installation_damaged_message);
  EXPECT_TRUE(fs::is_empty(home / "appdata"));
  EXPECT_TRUE(fs::is_empty(home / "temp"));
  destroy_windows();
  platform::app_dirs.read_environment();
}

TEST_F(MainWindow, AMissingLanguageFileIsReportedAndStartUpGoesOn) {
  platform::app_dirs.init();
  platform::ini_file_t(platform::app_dirs.data_dir() + "/settings.ini")
      .write_string("Simple.Settings", "Language", "pol.txt");
  TMainForm& w = open_window();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("pol.txt"), std::string::npos);
  EXPECT_EQ(localization.current_language(), "pol.txt");
  EXPECT_TRUE(w.findChild<QAction*>("MenuPolish")->isChecked());
  EXPECT_EQ(w.MenuFile->title(), "file");  // the built-in texts stay in force
  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_TRUE(w.priv->main_form.instance_mutex.held());
  // Back to English for the tests after this one.
  w.findChild<QAction*>("MenuEnglish")->trigger();
}

// The frame panels follow the layout engine: the design client size gives the
// design bounds, the screens move the left bar and the pages, and a resize is
// laid out again three poll ticks later.
TEST_F(MainWindow, TheFrameFollowsTheLayoutOnBothScreens) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  QTest::qWait(50);
  ASSERT_EQ(w.PanelAll->size(), QSize(805, 695));
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 580, 805, 115));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(-74, 0, 74, 579));  // welcome: off the left edge
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(0, 0, 805, 579));

  w.CheckBoxShowWelcomeScr->click();  // the normal screen
  QTest::qWait(50);
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 74, 579));
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(75, 0, 730, 579));
  EXPECT_EQ(w.TabReadings->geometry(), QRect(0, 0, 730, 579));

  w.resize(QSize(1610, 1390) + extra);
  QTest::qWait(400);  // past the deferred relayout
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 1160, 1610, 230));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 148, 1158));
}

TEST_F(MainWindow, ScreenshotConnected) {
  start_sim();
  TMainForm& w = open_window();
  w.resize(1000, 760);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  QTest::qWait(300);
  const QString path = QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected.png";
  EXPECT_TRUE(w.grab().save(path));
  w.CheckBoxShowWelcomeScr->click();  // the normal screen, with the left bar
  QTest::qWait(100);
  EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected_normal.png"));
}

}  // namespace

namespace {

struct paint_counter_t : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) ++paints;
    return false;
  }
};

// Runs the event loop until a round of it paints nothing more.
bool settled(paint_counter_t& counter) {
  return QTest::qWaitFor([&] {
    const int before = counter.paints;
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    return counter.paints == before;
  });
}

}  // namespace

TEST_F(MainWindow, ARelayoutThatMovesNothingRepaintsNothingAndPicturesKeepTheirScaling) {
  TMainForm& w = open_window();
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1000, 768) + extra);
  auto shown_pictures = [&] {
    std::vector<widgets::picture_control_t*> out;
    for (auto* p : w.Image32Welcome)
      if (p->isVisible()) out.push_back(p);
    return out;
  };
  // The exact scalings of the new size follow a moment after the resize.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* p : shown_pictures())
      if (!p->holds_exact_picture() || p->exact_picture_pending() || p->scalings() == 0) return false;
    return w.PanelAll->size() == QSize(1000, 768);
  }));
  ASSERT_TRUE(settled(counter));
  std::vector<std::uint64_t> scalings;
  for (auto* p : shown_pictures()) scalings.push_back(p->scalings());

  // The timer's relayout after the resize: nothing moves, nothing is drawn.
  counter.paints = 0;
  w.priv->main_form.layout.compute();
  w.FormResize();
  ASSERT_TRUE(settled(counter));
  EXPECT_EQ(counter.paints, 0);

  // One pixel wider: the pictures move at most, none is scaled again.
  w.resize(QSize(1001, 768) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->width() == 1001; }));
  ASSERT_TRUE(settled(counter));
  const auto pictures = shown_pictures();
  ASSERT_FALSE(pictures.empty());
  for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i]->scalings(), scalings[i]) << i;
  qApp->removeEventFilter(&counter);
}

namespace {

// The bytes of an image, row by row, without the padding at line ends.
std::vector<std::uint8_t> pixel_bytes(const QImage& img) {
  std::vector<std::uint8_t> out;
  const auto line = static_cast<std::size_t>(img.width()) * 4;
  for (int y = 0; y < img.height(); ++y) out.insert(out.end(), img.constScanLine(y), img.constScanLine(y) + line);
  return out;
}

bool exact_scaling_is_bytewise_exact(const widgets::picture_control_t& p) {
  const QImage direct = widgets::lanczos_scaled(p.picture(), p.kept_picture().size());
  return pixel_bytes(p.kept_picture()) == pixel_bytes(direct);
}

}  // namespace

TEST_F(MainWindow, DraggingTheWindowStretchesThePicturesAndScalesThemExactlyWhenItStops) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  // On the welcome page the left bar lies off the window's left edge: its
  // pictures are never painted there.
  auto shown_pictures = [&] {
    std::vector<widgets::picture_control_t*> out;
    for (auto* p : w.Image32Welcome)
      if (!p->visibleRegion().isEmpty()) out.push_back(p);
    for (auto* p : w.Image32)
      if (!p->visibleRegion().isEmpty()) out.push_back(p);
    return out;
  };
  // Each shown picture holds a scaling of its present size, made by the
  // Lanczos filter rather than stretched.
  auto all_exact = [&] {
    for (auto* p : shown_pictures())
      if (!p->holds_exact_picture() || p->exact_picture_pending()) return false;
    return true;
  };

  for (const bool welcome : {true, false}) {
    SCOPED_TRACE(welcome ? "welcome page" : "normal screen");
    if (w.CheckBoxShowWelcomeScr->isChecked() != welcome) w.CheckBoxShowWelcomeScr->click();
    w.resize(QSize(900, 760) + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(900, 760); }));
    ASSERT_TRUE(QTest::qWaitFor(all_exact, 20000));
    const auto pictures = shown_pictures();
    ASSERT_FALSE(pictures.empty());
    std::vector<std::uint64_t> scalings;
    std::vector<QSize> sizes;
    for (auto* p : pictures) {
      scalings.push_back(p->scalings());
      sizes.push_back(p->size());
      // However slow the machine, the burst below stays within the wait.
      p->set_exact_delay(3600 * 1000);
    }

    // A drag: every step laid out and painted, no picture filtered.
    for (int i = 1; i <= 15; ++i) {
      const QSize client(900 + 7 * i, 760 + 5 * i);
      w.resize(client + extra);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == client; })) << i;
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_NE(pictures[i]->size(), sizes[i]) << i;
      EXPECT_EQ(pictures[i]->scalings(), scalings[i]) << i;
      EXPECT_TRUE(pictures[i]->exact_picture_pending()) << i;
    }

    // The drag stops: each picture gets the exact scaling of its final size.
    for (auto* p : pictures) p->set_exact_delay(widgets::picture_control_t::exact_delay_ms);
    ASSERT_TRUE(QTest::qWaitFor(all_exact, 20000));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_GT(pictures[i]->scalings(), scalings[i]) << i;
      EXPECT_TRUE(exact_scaling_is_bytewise_exact(*pictures[i])) << i;
    }
  }
}

