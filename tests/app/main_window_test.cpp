// The real main window under a display, against the controller simulator on
// a pseudo-terminal: start-up, connecting through F10, the frames with their
// pauses, polling, disconnecting, parameter files, reset, and the refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QMenu>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QScreen>
#include <QGuiApplication>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QCloseEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/auto_detect_form.h"
#include "tests/widgets/paint_counter.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "app/shell_link.h"
#include "app/sub_forms.h"
#include "lang/localization.h"
#include "layout/caption_fit.h"
#include "layout/params_tab_layout.h"
#include "layout/status_panel_layout.h"
#include "readings/status_panel.h"
#include "widgets/ab_controls.h"
#include "link/blocks.h"
#include "link/readings.h"
#include "link/connection.h"
#include "link/drive_record.h"
#include "link/map_axes.h"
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
#include "platform/qt/qt_dialogs.h"
#include "platform/settings.h"
#include "widgets/pictures.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/x_windows.h"
#include "tools/ecu_sim/engine_image.h"
#include "tools/ecu_sim/simulator.h"

namespace fs = std::filesystem;



using namespace main_window_test;

namespace {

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
  EXPECT_FALSE(w.CheckBoxShowWelcomeScr->isChecked());  // still the choice made for the start
  EXPECT_LT(w.PanelLeft->x(), 0);

  // The shipped help folder holds no document: F1 says so.
  press(Qt::Key_F1);
  EXPECT_TRUE(opened_folders.empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "help");
  boxes.shown.clear();
  w.MenuItemAll3D->trigger();
  EXPECT_TRUE(Mapping3DForm->isVisible());
}

// Every key of the main menu acts once on every press, whether or not its
// item is shown, in each view level, before and after a menu was opened and
// closed with the mouse. The keys go through Qt's shortcut map as typed ones.
TEST_F(MainWindow, EveryMenuKeyActsOnEveryPress) {
  TMainForm& w = open_window();
  const std::pair<QKeyCombination, QAction*> keys[] = {
      {Qt::CTRL | Qt::Key_S, w.MenuSaveParameters},  {Qt::CTRL | Qt::Key_O, w.MenuLoadParameters},
      {QKeyCombination(Qt::Key_F10), w.MenuCOMPortAutoconnect},
      {QKeyCombination(Qt::Key_Escape), w.MenuWelcomeScr},
      {QKeyCombination(Qt::Key_F2), w.MenuReadings},   {QKeyCombination(Qt::Key_F3), w.MenuParameters},
      {QKeyCombination(Qt::Key_F4), w.MenuMapping},    {QKeyCombination(Qt::Key_F5), w.MenuAdvancedMap},
      {QKeyCombination(Qt::Key_F6), w.MenuDiagnostic}, {QKeyCombination(Qt::Key_F7), w.MenuAdaptation},
      {QKeyCombination(Qt::Key_F8), w.MenuAdvanced},   {Qt::CTRL | Qt::Key_P, w.MenuToPetrol},
      {Qt::CTRL | Qt::Key_A, w.MenuToAuto},            {Qt::CTRL | Qt::Key_L, w.MenuToGas},
      {QKeyCombination(Qt::Key_F1), w.MenuHelp},       {QKeyCombination(Qt::Key_Space), w.MenuSwithPetrolGas},
  };
  std::map<QAction*, int> fired;
  for (const auto& [key, action] : keys)
    QObject::connect(action, &QAction::triggered, &w, [&fired, a = action] { ++fired[a]; });
  const auto type = [&](QKeyCombination key) {
    if (key.key() == Qt::Key_F10)  // the connect dialog closes again at once
      QTimer::singleShot(0, AutoDetectForm, [] { AutoDetectForm->reject(); });
    QApplication::setActiveWindow(&w);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
  };
  // The menu opened with the mouse, then left with the mouse or with Esc
  // (which leaves the menu bar with the focus).
  enum class leave_t { none, mouse, escape };
  const auto use_the_menu = [&](leave_t leave) {
    if (leave == leave_t::none) return;
    QMenuBar* bar = w.menuBar();
    const QPoint at = bar->mapTo(&w, bar->actionGeometry(w.MenuOptions->menuAction()).center());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    // On a loaded machine the menu bar now and then drops a click that
    // follows closely on its popup closing; the fitter would click again.
    if (!QTest::qWaitFor([&] { return w.MenuOptions->isVisible(); }, 5000))
      QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.MenuOptions->isVisible(); }, 60000));
    if (leave == leave_t::mouse)
      QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    else
      QTest::keyClick(w.MenuOptions, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.MenuOptions->isVisible(); }, 60000));
  };
  for (QAction* view : {w.MenuViewSimple, w.MenuViewAdv, w.MenuViewAll}) {
    view->trigger();
    for (const leave_t leave : {leave_t::none, leave_t::mouse, leave_t::escape}) {
      use_the_menu(leave);
      for (const auto& [key, action] : keys) {
        SCOPED_TRACE(view->objectName().toStdString() + ", menu left " +
                     std::to_string(static_cast<int>(leave)) + ", " +
                     QKeySequence(key).toString().toStdString());
        for (int press = 1; press <= 3; ++press) {
          const int before = fired[action];
          type(key);
          EXPECT_EQ(fired[action], before + 1) << "press " << press;
        }
      }
    }
  }
  type(Qt::CTRL | Qt::Key_Q);
  EXPECT_FALSE(w.isVisible());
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

TEST_F(MainWindow, SavesAndLoadsParameterFilesSendingOnlyTheChangedWords) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));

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
  // The six pages read back: nothing was lost, nothing is sent again.
  for (std::uint8_t page = 0; page < 6; ++page)
    expected.push_back({drv::cmd_request, drv::req_param_page, static_cast<std::uint8_t>(page >> 1),
                        static_cast<std::uint8_t>(page % 2 * 0x80)});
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

// A second save on one day under one name is written under the same dated
// name: the question comes for that name, and No keeps the first file.
TEST_F(MainWindow, SavingAgainUnderTheSameDatedNameAsksFirst) {
  TMainForm& w = open_window();
  files.answer = (home / "car").string();
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  w.MenuSaveParameters->trigger();
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_TRUE(boxes.shown.empty());  // nothing there to replace
  EXPECT_FALSE(files.requests.back().confirm_overwrite);  // the typed name is not the one written
  std::ofstream(saved, std::ios::binary | std::ios::trunc) << "first";

  struct case_t {
    std::int32_t answer;
    bool replaced;
  };
  for (const case_t c : {case_t{platform::id_no, false}, case_t{platform::id_yes, true}}) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    boxes.answers = {c.answer};
    w.MenuSaveParameters->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("car." + date + ".vtecu already exists."), std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[0].style & platform::mb_type_mask, platform::mb_yesno);
    EXPECT_EQ(fs::file_size(saved), c.replaced ? drv::param_file_size : 5u);
  }
  // The question is asked in the fitter's language.
  w.findChild<QAction*>("MenuGerman")->trigger();
  const lang_data_t& german = localization.selected_language();
  const std::string question = QString::fromStdString(german.text_utf8(102114))
                                   .arg(QString::fromStdString(saved.filename().string()))
                                   .toStdString();
  EXPECT_EQ(question.find("already exists"), std::string::npos) << question;
  boxes.shown.clear();
  boxes.answers = {platform::id_no};
  w.MenuSaveParameters->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, question);
  EXPECT_EQ(boxes.shown[0].caption, german.text_utf8(100102));
  w.findChild<QAction*>("MenuEnglish")->trigger();
}

// A file that is no parameter set, or no regular file at all, is a load
// error: neither the image nor the controller hears of it.
TEST_F(MainWindow, AFileThatIsNoParameterSetIsALoadError) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  std::vector<std::uint8_t> random(drv::param_file_size);
  std::uint32_t x = 12345;
  for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  random[0] = 0x7F;  // whatever the rest, the format word is not 1
  const fs::path garbage = home / "garbage.vtecu";
  std::ofstream(garbage, std::ios::binary)
      .write(reinterpret_cast<const char*>(random.data()), static_cast<std::streamsize>(random.size()));
  fs::create_directories(home / "folder.vtecu");
  const drv::param_image_t image = drv::param_image;
  for (const fs::path& p : {garbage, home / "folder.vtecu"}) {
    SCOPED_TRACE(p.string());
    boxes.shown.clear();
    files.answer = p.string();
    sim->clear_frames();
    w.MenuLoadParameters->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Load error");
    for (const frame_t& f : sim->frames()) EXPECT_TRUE(is_request(f, 0x05));
    EXPECT_EQ(drv::param_image, image);
    EXPECT_EQ(sim->image(), image);
  }
}

TEST_F(MainWindow, ResetAsksFirstAndWritesTheDefaultsWithTheLearnedSamplesCleared) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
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

// The check box says whether the program starts on the welcome page; going
// to the welcome page through the menu does not change that choice.
TEST_F(MainWindow, TheWelcomeCheckBoxShowsTheSavedSetting) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  ini.write_bool("Simple.Settings", "Show Welcome Tab", false);
  TMainForm& w = open_window();
  EXPECT_FALSE(w.priv->main_form.welcome_mode);
  EXPECT_EQ(w.current_tab(), "TabReadings");
  EXPECT_FALSE(w.CheckBoxShowWelcomeScr->isChecked());
  ASSERT_TRUE(w.MenuShowWelcomeScr->isVisible());

  w.MenuShowWelcomeScr->trigger();
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  EXPECT_FALSE(w.CheckBoxShowWelcomeScr->isChecked());
  w.save_settings();
  EXPECT_FALSE(ini.read_bool("Simple.Settings", "Show Welcome Tab", true));

  // Ticked by the user: the program starts on the welcome page again, and
  // the page stays.
  QTest::mouseClick(w.CheckBoxShowWelcomeScr, Qt::LeftButton, {},
                    QPoint(8, w.CheckBoxShowWelcomeScr->height() / 2));
  EXPECT_TRUE(w.CheckBoxShowWelcomeScr->isChecked());
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  w.save_settings();
  EXPECT_TRUE(ini.read_bool("Simple.Settings", "Show Welcome Tab", false));
}

// A place saved on a monitor that is gone puts the window on the screen
// there is, and that place is what is saved back.
TEST_F(MainWindow, AWindowSavedOffScreenOpensOnTheScreen) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  for (const auto& [left, top] : {std::pair{9000, 7000}, std::pair{3000, 0}, std::pair{0, 5000}}) {
    SCOPED_TRACE(std::to_string(left) + "," + std::to_string(top));
    ini.write_integer("Simple.Main Form", "Left", left);
    ini.write_integer("Simple.Main Form", "Top", top);
    TMainForm& w = open_window();
    QRect screens;
    for (const QScreen* s : QGuiApplication::screens()) screens |= s->availableGeometry();
    // The frame follows the move once the display has placed the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screens.contains(w.frameGeometry()); }, 60000))
        << w.frameGeometry().x() << "," << w.frameGeometry().y();
    EXPECT_TRUE(screens.contains(QRect(ini.read_integer("Simple.Main Form", "Left", -1),
                                       ini.read_integer("Simple.Main Form", "Top", -1), 1, 1)));
    destroy_windows();
  }
}

// A saved place at the largest top with a client a pixel high: the window
// opens whole on a screen at a usable size, and that is what is saved back.
TEST_F(MainWindow, AWindowSavedAPixelHighOpensUsableOnTheScreen) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  ini.write_integer("Simple.Main Form", "Top", 2147483647);
  ini.write_integer("Simple.Main Form", "Height", 1);
  TMainForm& w = open_window();
  QRect screens;
  for (const QScreen* s : QGuiApplication::screens()) screens |= s->availableGeometry();
  EXPECT_TRUE(QTest::qWaitFor([&] { return screens.contains(w.frameGeometry()); }))
      << w.frameGeometry().y() << " + " << w.frameGeometry().height();
  EXPECT_GE(w.PanelAll->height(), 400);
  const QRect saved(ini.read_integer("Simple.Main Form", "Left", -1),
                    ini.read_integer("Simple.Main Form", "Top", -1), w.frameGeometry().width(),
                    w.frameGeometry().height());
  EXPECT_TRUE(screens.contains(saved)) << saved.y();
  EXPECT_GE(ini.read_integer("Simple.Main Form", "Height", -1), 400);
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

// Writing a parameter file to an adapter that has gone: the write stops at
// the first refused frame and the fitter is told, instead of a silent "done".
TEST_F(MainWindow, LoadingAFileToAVanishedAdapterStopsAndSaysSo) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  files.answer = (home / "car").string();
  press(QKeyCombination(Qt::CTRL, Qt::Key_S));
  const std::string date = platform::format_date_time("dd mmm yyyy", platform::now_local());
  const fs::path saved = home / ("car." + date + ".vtecu");
  ASSERT_TRUE(fs::exists(saved));
  // Every word differs, so a write that went on would send all of them.
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  std::ifstream(saved, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  for (std::size_t i = 12; i < bytes.size(); ++i) bytes[i] ^= 0x11;
  const fs::path edited = home / "edited.vtecu";
  std::ofstream(edited, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // No tick may notice first: the write itself must.
  w.Timer1->stop();
  sim->unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->unplugged(); }, 60000));
  files.answer = edited.string();
  w.MenuLoadParameters->trigger();
  EXPECT_FALSE(drv::is_online());
  EXPECT_FALSE(drv::port_open);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");
  EXPECT_EQ(drv::param_image[0x8B], 1);
  EXPECT_TRUE(w.Timer1->isActive());
}

// Writes are never answered, so a write frame the controller lost to line
// noise shows only in the pages read back. A load where 1 write in 10 is lost
// sends the lost words once more and ends with the controller equal to the
// file; one where a word is lost again says so, and the pages show what the
// controller holds, not what was sent.
struct noisy_load_t {
  unsigned changed;     // words of the file that differ from the controller
  unsigned lost_first;  // of those and the marker, lost in the bulk write
  unsigned lost_again;  // of the words sent once more, lost again
};
struct NoisyLoad : MainWindow, ::testing::WithParamInterface<noisy_load_t> {};

// With every tenth write lost: 60 words and the marker are 61 writes, 6 of
// them lost, and the 6 sent again (writes 62..67) all arrive. 63 words and
// the marker lose 6 too, and the last of the 6 sent again is write 70.
INSTANTIATE_TEST_SUITE_P(EveryTenthWriteLost, NoisyLoad,
                         ::testing::Values(noisy_load_t{60, 6, 0}, noisy_load_t{63, 6, 1}));

TEST_P(NoisyLoad, LoadingAFileReadsBackAndSendsTheLostWordsAgain) {
  const noisy_load_t c = GetParam();
  {
    start_sim();
    TMainForm& w = open_window();
    connect_with_f10();
    ASSERT_TRUE(drv::is_online());
    ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
    boxes.shown.clear();

    // Words 3, 9, 15, ...: never the marker word nor the controller's identity.
    std::vector<std::uint8_t> bytes(drv::param_file_size);
    drv::put_le_dword(bytes.data(), 1);  // the file format
    std::copy(drv::param_image.begin(), drv::param_image.end(), bytes.begin() + drv::param_file_header_size);
    std::vector<unsigned> words;
    for (unsigned k = 0; k < c.changed; ++k) {
      const unsigned word = 6 * k + 3;
      words.push_back(word);
      bytes[drv::param_file_header_size + 2 * word] ^= 0x5A;
    }
    drv::param_image_t file{};
    std::copy(bytes.begin() + drv::param_file_header_size, bytes.end(), file.begin());
    drv::put_le_word(file.data(), drv::bulk_write_marker);
    const fs::path noisy = home / ("noisy" + std::to_string(c.changed) + ".vtecu");
    std::ofstream(noisy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    files.answer = noisy.string();
    sim->clear_frames();
    sim->set_write_loss(10);
    w.MenuLoadParameters->trigger();
    sim->set_write_loss(0);
    EXPECT_EQ(sim->stats().lost_writes, c.lost_first + c.lost_again);

    // The frame log: the bulk write with its lost frames missing, the six
    // pages read back, the lost words sent once more, the store command, the
    // six pages read again.
    const std::vector<frame_t> all = sim->frames();
    const auto first_store = std::find_if(all.begin(), all.end(),
                                          [](const frame_t& f) { return f.bytes[0] == drv::cmd_store; });
    ASSERT_NE(first_store, all.end());
    std::set<unsigned> arrived;
    for (auto it = all.begin(); it != first_store; ++it)
      if ((it->bytes[0] & 0xF0) == 0xD0) arrived.insert((it->bytes[0] - drv::cmd_write_word) << 8 | it->bytes[1]);
    std::vector<unsigned> lost;
    for (unsigned word : words)
      if (!arrived.count(word)) lost.push_back(word);
    if (!arrived.count(0)) lost.insert(lost.begin(), 0);
    EXPECT_EQ(lost.size(), c.lost_first);
    auto it = first_store + 1;
    for (unsigned page = 0; page < 6; ++page, ++it) {
      ASSERT_NE(it, all.end());
      EXPECT_TRUE(is_request(*it, drv::req_param_page) && (it->bytes[2] << 8 | it->bytes[3]) == static_cast<int>(page * 128)) << page;
    }
    std::vector<unsigned> resent;
    for (; it != all.end() && (it->bytes[0] & 0xF0) == 0xD0; ++it) {
      const unsigned word = (it->bytes[0] - drv::cmd_write_word) << 8 | it->bytes[1];
      resent.push_back(word);
      EXPECT_EQ(it->bytes[2] << 8 | it->bytes[3], drv::le_word(&file[2 * word])) << word;
    }
    EXPECT_EQ(resent.size(), c.lost_first - c.lost_again);
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->bytes[0], drv::cmd_store);
    ++it;
    for (unsigned page = 0; page < 6; ++page, ++it) {
      ASSERT_NE(it, all.end());
      EXPECT_TRUE(is_request(*it, drv::req_param_page)) << page;
    }
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->bytes[0], drv::cmd_to_auto);

    // What the window holds (and would save) is what the controller holds.
    EXPECT_EQ(drv::param_image, sim->image());
    unsigned differ = 0;
    for (unsigned i = 0; i < drv::param_image_size / 2; ++i)
      differ += drv::le_word(&sim->image()[2 * i]) != drv::le_word(&file[2 * i]);
    EXPECT_EQ(differ, c.lost_again);
    if (c.lost_again == 0) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].caption, "Parameters not confirmed");
      EXPECT_EQ(boxes.shown[0].style, platform::mb_ok | platform::mb_iconwarning);
    }
    EXPECT_TRUE(w.Timer1->isActive());
  }
}

// Pulls the adapter once the controller has taken `after` word writes,
// watched from a thread of its own: the window may pump no event at all
// while the link writes.
struct pull_mid_write_t {
  ecu_sim::simulator& sim;
  std::atomic<bool> done{false};
  std::thread watch;
  pull_mid_write_t(ecu_sim::simulator& s, unsigned after)
      : sim(s), watch([this, after] {
          while (!done && !sim.unplugged()) {
            if (sim.stats().word_writes >= after) sim.unplug();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  ~pull_mid_write_t() {
    done = true;
    watch.join();
  }
};

// The adapter pulled in the middle of a load: "No connection", and after
// reconnecting the pages show what the controller really took.
TEST_F(MainWindow, AnAdapterPulledMidLoadSaysSoAndTheReconnectShowsTheControllersState) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  std::vector<std::uint8_t> bytes(drv::param_file_size);
  drv::put_le_dword(bytes.data(), 1);  // the file format
  for (std::size_t i = 0; i < drv::param_image_size; ++i)
    bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
  const fs::path full = home / "full.vtecu";
  std::ofstream(full, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  files.answer = full.string();
  {
    // Twenty words into the load, whatever the connect wrote.
    pull_mid_write_t pull(*sim, sim->stats().word_writes + 20);
    w.MenuLoadParameters->trigger();
  }
  ASSERT_TRUE(sim->unplugged());
  EXPECT_FALSE(drv::is_online());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "No connection");

  // Plugged in again: the same controller, holding what it took.
  const ecu_sim::param_image taken = sim->image();
  const unsigned words_taken = sim->stats().word_writes;
  EXPECT_GE(words_taken, 20u);
  EXPECT_LT(words_taken, 300u);
  sim.reset();
  start_sim();
  sim->set_image(taken);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  EXPECT_EQ(drv::param_image, taken);
  EXPECT_EQ(boxes.shown.size(), 1u);
  // Showing what it holds, half old and half new, writes nothing.
  wait_poll_ticks(w, 3);
  EXPECT_EQ(sim->stats().word_writes + sim->stats().byte_writes, 0u);
  EXPECT_EQ(sim->image(), taken);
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
  // The settings belong to the running copy; the refused one neither writes
  // them nor starts the timer that polls the port.
  EXPECT_FALSE(MainForm->Timer1->isActive());
  EXPECT_FALSE(fs::exists(platform::app_dirs.data_dir() + "/settings.ini"));
  // It ends without the close steps.
  MainForm->close();
  EXPECT_FALSE(fs::exists(platform::app_dirs.data_dir() + "/settings.ini"));
}

// The real program started twice from one path, each with its own data
// folder: the second says so, and once the box is answered it ends, without
// a settings file and without having reached the port.
TEST_F(MainWindow, ASecondProcessEndsAfterItsBoxUntouched) {
  if (QGuiApplication::platformName() == "offscreen" || !x_windows::available())
    GTEST_SKIP() << "the boxes of another process are reached through the X display";
  start_sim();
  const std::string ports = "COM" + std::to_string(sim_com) + "=" + sim->slave_path();
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  struct copy_t {
    fs::path appdata;
    QProcess process;
    ~copy_t() {
      if (process.state() == QProcess::NotRunning) return;
      process.kill();
      process.waitForFinished(30000);
    }
    fs::path settings() const { return appdata / "MERIDAN" / "TALVOR" / "settings.ini"; }
  };
  auto start = [&](copy_t& copy, const char* name) {
    copy.appdata = home / name;
    fs::create_directories(copy.appdata);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", QString::fromStdString(copy.appdata.string()));
    env.insert("TEMP", QString::fromStdString((home / "temp").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "run").string()));  // the lock
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TALVOR_PORTS", QString::fromStdString(ports));
    // Under the sanitizers the leak check at the end of a copy now and then
    // fails inside the checker itself (its thread-stopping tracer crashes on
    // Qt's exiting threads); what this test judges is how the copies end.
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? "detect_leaks=0" : asan + ":detect_leaks=0");
    copy.process.setProcessEnvironment(env);
    copy.process.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.process.start(TALVOR_BIN, {});
    return copy.process.waitForStarted(30000);
  };

  copy_t first;
  ASSERT_TRUE(start(first, "first"));
  // The running copy writes its settings once it holds the guard.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(first.settings()); }, 60000));

  copy_t second;
  ASSERT_TRUE(start(second, "second"));
  const pid_t pid = static_cast<pid_t>(second.process.processId());
  std::optional<std::uint32_t> box;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (box = x_windows::find(pid, "Software already opened")).has_value(); }, 60000));
  // While its box is up the second copy has opened no port. It inherited
  // this process's descriptors of the simulator's terminal; those do not count.
  const fs::path port = fs::canonical(sim->slave_path());
  const auto port_fds = [&](const std::string& proc) {
    std::set<std::string> fds;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + proc + "/fd", ec))
      if (fs::read_symlink(fd.path(), ec) == port) fds.insert(fd.path().filename().string());
    return fds;
  };
  const std::set<std::string> inherited = port_fds("self");
  for (const std::string& fd : port_fds(std::to_string(pid)))
    EXPECT_TRUE(inherited.count(fd)) << "descriptor " << fd << " on the port";
  // Its one answer, OK. A busy copy may not take a close sent before its box
  // was up, so the close goes again while the box is there.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (const auto b = x_windows::find(pid, "Software already opened")) x_windows::close(*b);
        return second.process.waitForFinished(100);
      },
      60000))
      << "the refused copy keeps running";
  EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process.exitCode(), 0);
  EXPECT_FALSE(fs::exists(second.settings()));
  EXPECT_TRUE(sim->frames().empty());
  EXPECT_EQ(first.process.state(), QProcess::Running);  // not disturbed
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
  // The build stages every language, so the program here has a lang folder
  // of its own, without the chosen language's files.
  const fs::path program = home / "program";
  fs::create_directories(program / "lang");
  for (const char* dir : {"font", "par", "sch"})
    fs::create_directory_symlink(fs::path(platform::app_dirs.program_dir()) / dir, program / dir);
  platform::app_dirs.read_environment((program / "talvor").string());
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
  platform::app_dirs.read_environment();
}

// Help opens the help folder when it holds a document and something opens
// it; otherwise a box says so and names the folder.
TEST_F(MainWindow, HelpSaysWhenThereIsNoDocumentToShow) {
  const fs::path program = home / "program";
  fs::create_directories(program / "sch");
  for (const char* dir : {"lang", "font", "par"})
    fs::create_directory_symlink(fs::path(platform::app_dirs.program_dir()) / dir, program / dir);
  platform::app_dirs.read_environment((program / "talvor").string());
  platform::app_dirs.init();
  open_window();
  const std::string sch = platform::app_dirs.sch_dir();
  ASSERT_EQ(fs::path(sch), program / "sch");
  const auto put = [](const fs::path& p) { std::ofstream(p) << "x"; };
  enum class folder_t { placeholder_only, document, only_a_subfolder, gone };
  const struct {
    const char* name;
    folder_t folder;
    bool opens;
    bool box;
  } cases[] = {
      {"a placeholder only", folder_t::placeholder_only, true, true},
      {"a document", folder_t::document, true, false},
      {"a document nothing opens", folder_t::document, false, true},
      {"a folder but no document", folder_t::only_a_subfolder, true, true},
      {"no folder", folder_t::gone, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(sch);
    if (c.folder != folder_t::gone) fs::create_directories(sch);
    if (c.folder == folder_t::placeholder_only) put(fs::path(sch) / ".keep");
    if (c.folder == folder_t::document) put(fs::path(sch) / "manual.pdf");
    if (c.folder == folder_t::only_a_subfolder) fs::create_directories(fs::path(sch) / "pictures");
    folder_opens = c.opens;
    opened_folders.clear();
    boxes.shown.clear();
    press(Qt::Key_F1);
    EXPECT_EQ(opened_folders.size(), c.folder == folder_t::document ? 1u : 0u);
    ASSERT_EQ(boxes.shown.size(), c.box ? 1u : 0u);
    if (!c.box) continue;
    EXPECT_EQ(boxes.shown[0].caption, "help");
    EXPECT_EQ(boxes.shown[0].text, "No help document can be shown.\nThe help folder is empty or cannot be opened:\n" + sch);
  }
  destroy_windows();
  platform::app_dirs.read_environment();
}

// The window system shows each window's caption as it is, with nothing
// appended.
TEST_F(MainWindow, WindowNamesAreTheCaptionsAlone) {
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no window system";
  TMainForm& w = open_window();
  w.Timer1->stop();  // the dialog is only shown here, it does not scan
  AutoDetectForm->show();
  // The real box, as the program shows it.
  const std::unique_ptr<QMessageBox> box(platform::make_message_box(
      "Software already opened", "text", platform::mb_ok | platform::mb_iconerror));
  box->show();
  struct case_t {
    QWidget* window;
    std::string name;
  };
  const case_t cases[] = {
      {&w, "TALVOR v. 1.892"},
      {AutoDetectForm, "Connecting..."},
      {box.get(), "Software already opened"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window, 60000));
    EXPECT_EQ(c.window->windowTitle().toStdString(), c.name);
    const auto id = static_cast<std::uint32_t>(c.window->winId());
    // The name changes with the title; a wrong one stays wrong.
    (void)QTest::qWaitFor([&] { return x_windows::name(id) == c.name; }, 60000);
    EXPECT_EQ(x_windows::name(id).value_or("(none)"), c.name);
  }
  AutoDetectForm->hide();
}

// The frame panels follow the layout engine: the design client size gives the
// design bounds, the screens move the left bar and the pages, and a resize is
// laid out again three poll ticks later.
TEST_F(MainWindow, TheFrameFollowsTheLayoutOnBothScreens) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  (void)QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(805, 695); }, 30000);
  ASSERT_EQ(w.PanelAll->size(), QSize(805, 695));
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 580, 805, 115));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(-74, 0, 74, 579));  // welcome: off the left edge
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(0, 0, 805, 579));

  w.CheckBoxShowWelcomeScr->click();  // the normal screen
  (void)QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 74, 579); }, 30000);
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 74, 579));
  EXPECT_EQ(w.PanelAllTabs->geometry(), QRect(75, 0, 730, 579));
  EXPECT_EQ(w.TabReadings->geometry(), QRect(0, 0, 730, 579));

  w.resize(QSize(1610, 1390) + extra);
  // Past the deferred relayout.
  (void)QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 148, 1158); }, 30000);
  EXPECT_EQ(w.PanelDown->geometry(), QRect(0, 1160, 1610, 230));
  EXPECT_EQ(w.PanelLeft->geometry(), QRect(0, 0, 148, 1158));
}

TEST_F(MainWindow, TheParametersPageFollowsItsLayoutTable) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();  // the normal screen: the page is 730 x 579
  press(Qt::Key_F3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabParameters->size() == QSize(730, 579); }, 30000));
  auto* tabs = w.TabParameters->findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(tabs, nullptr);
  // At the design size every control stands where its row puts it; a combo
  // box keeps its own height, centred in its row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->geometry() == QRect(0, 8, 730, 571); }, 30000));
  for (const params_layout_row_t& r : params_layout_rows()) {
    auto* c = w.TabParameters->findChild<QWidget*>(r.control);
    ASSERT_NE(c, nullptr) << r.control;
    EXPECT_TRUE(params_control_is(c, r.kind)) << r.control;
    const QRect g = c->geometry();
    EXPECT_EQ(std::pair(g.x(), g.width()), std::pair(r.h[0], r.h[1])) << r.control;
    if (r.kind != param_ctl_t::combo) {
      EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control;
    }
    if (r.font != 0) {
      EXPECT_EQ(font_height(c), r.font) << r.control;
    }
  }
  EXPECT_EQ(grid_outline_width(w.TabParameters->findChild<QWidget*>("StringGridMapTempGaz")), 4);
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.TabParameters->grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/parameters_page_" +
                                             tabs->widget(i)->objectName() + ".png"));
  }
}

TEST_F(MainWindow, ScreenshotConnected) {
  start_sim();
  TMainForm& w = open_window();
  w.resize(1000, 760);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
  const QString path = QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected.png";
  EXPECT_TRUE(w.grab().save(path));
  w.CheckBoxShowWelcomeScr->click();  // the normal screen, with the left bar
  (void)QTest::qWaitFor([&] { return w.PanelLeft->x() >= 0; }, 30000);
  EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected_normal.png"));
}

// Against the simulator as it starts by itself, a fitted controller on a
// running engine: the connection reads a sensible image (the defaults'
// axes), writes nothing, and every page is photographed while it animates.
TEST_F(MainWindow, ScreenshotsOfTheFittedController) {
  ecu_sim::options o;
  o.warm_engine = true;
  sim = std::make_unique<ecu_sim::simulator>(o);
  sim->set_image(ecu_sim::engine_image());
  sim->start();
  setenv("TALVOR_PORTS", ("COM" + std::to_string(sim_com) + "=" + sim->slave_path()).c_str(), 1);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  EXPECT_EQ(drv::get_rpm_axis(8), 7000u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::get_rpm() > 0; }, 30000));
  const QAction* pages[] = {w.MenuReadings, w.MenuParameters, w.MenuMapping, w.MenuDiagnostic, w.MenuAdvanced};
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 5000));
    for (const QAction* page : pages) {
      const_cast<QAction*>(page)->trigger();
      QList<QTabWidget*> sheets = w.findChild<QWidget*>(w.current_tab())->findChildren<QTabWidget*>();
      sheets.removeIf([](QTabWidget* t) { return !t->isVisible(); });
      const int count = sheets.empty() ? 1 : sheets.front()->count();
      for (int k = 0; k < count; ++k) {
        if (!sheets.empty()) sheets.front()->setCurrentIndex(k);
        wait_poll_ticks(w, 8);  // some live frames at this size and sheet
        const QString name = QString("/fitted_%1x%2_%3_%4.png")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(page->objectName())
                                 .arg(k);
        EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
      }
    }
  }
  const ecu_sim::counters c = sim->stats();
  EXPECT_EQ(c.byte_writes + c.word_writes, 0u);
}

// The parameters page's four sheets, connected, at the design size and large.
TEST_F(MainWindow, ScreenshotParametersPage) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuParametersClick();
  auto* sheets = w.findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(sheets, nullptr);
  // The page shows the controller's image, not the defaults it had before.
  auto* injectors = w.findChild<QComboBox*>("ComboBoxInjNum");
  ASSERT_NE(injectors, nullptr);
  EXPECT_EQ(injectors->currentIndex(), std::min<int>(sim->image()[0x85], 8));
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (int k = 0; k < sheets->count(); ++k) {
      sheets->setCurrentIndex(k);
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheets->currentWidget()->isVisible(); }, 30000));
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/parameters_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(k);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

// The readings page follows the live frames: after a live tick every
// instrument holds the link's reading; then screenshots while ecu-sim animates.
TEST_F(MainWindow, ScreenshotReadingsPage) {
  start_sim();
  sim->set_animate(true);  // an engine running, so every instrument moves
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuReadingsClick();
  auto* rpm = w.findChild<TAb270Meter*>("Ab270MeterRPM");
  auto* red = w.findChild<TAbThermometer*>("AbThermometer1");
  auto* difp = w.findChild<TAb180Meter*>("Ab180MeterDIFP");
  auto* benz = w.findChild<TAbHBar*>("AbHBarInjBenz");
  ASSERT_TRUE(rpm && red && difp && benz);
  w.ComboBoxOsc[0]->setCurrentIndex(3);
  w.ComboBoxOscChange(w.ComboBoxOsc[0]);
  w.ComboBoxOsc[1]->setCurrentIndex(1);
  w.ComboBoxOscChange(w.ComboBoxOsc[1]);
  // A channel already shown is refused (silently, as during the settings
  // load): the selector returns to its previous choice.
  w.priv->tab_readings.page->silent |= 0x1;
  w.ComboBoxOsc[2]->setCurrentIndex(3);
  w.ComboBoxOscChange(w.ComboBoxOsc[2]);
  w.priv->tab_readings.page->silent &= static_cast<std::uint8_t>(~0x1);
  EXPECT_EQ(w.ComboBoxOsc[2]->currentIndex(), 0);
  // Four groups shown, so the right-hand axis box and legends are used too.
  w.ComboBoxOsc[2]->setCurrentIndex(8);
  w.ComboBoxOscChange(w.ComboBoxOsc[2]);
  w.ComboBoxOsc[3]->setCurrentIndex(9);
  w.ComboBoxOscChange(w.ComboBoxOsc[3]);
  auto* legend4 = w.findChild<QLabel*>("LabelOscLegend4");
  ASSERT_NE(legend4, nullptr);
  EXPECT_FALSE(legend4->text().isEmpty());
  auto follows = [&] {
    return drv::get_reducer_temp() != 0 && rpm->value() == static_cast<float>(drv::get_rpm() * 0.001) &&
           red->value() == static_cast<float>(drv::get_reducer_temp()) &&
           difp->value() == static_cast<float>(drv::get_diff_pressure()) &&
           benz->value() == static_cast<float>(drv::get_ref_inj_time(true));
  };
  ASSERT_TRUE(QTest::qWaitFor(follows, 30000))
      << rpm->value() << " " << drv::get_rpm() << " " << red->value() << " " << drv::get_reducer_temp() << " "
      << difp->value() << " " << double(drv::get_diff_pressure()) << " " << benz->value() << " "
      << double(drv::get_ref_inj_time(true));
  for (const QSize size : {QSize(805, 695), QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    // Some live frames at the new size, so the traces fill in.
    const std::uint32_t frames = w.priv->tick_status.tick_count + 100;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->tick_status.tick_count >= frames; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(follows, 30000));
    const QString name = QString("/readings_%1x%2.png").arg(size.width()).arg(size.height());
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
  }
}

}  // namespace

namespace {


}  // namespace

TEST_F(MainWindow, ARelayoutThatMovesNothingRepaintsNothingAndPicturesKeepTheirScaling) {
  TMainForm& w = open_window();
  paint_counter_t counter;
  // The status lamp flashes while unconnected and so repaints on its own;
  // held still, it shows what a relayout alone repaints.
  auto* lamp = w.findChild<TAbLED*>("AbLEDStatus");
  ASSERT_NE(lamp, nullptr);
  lamp->setFlashing(false);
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
    if (ab_layer_t::redraws_pending() != 0) return false;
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->width() == 1001; }, 60000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(900, 760); }, 60000));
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
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == client; }, 60000)) << i;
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


namespace {

// Frames the panel's actions send: word writes, fuel commands, cylinder masks.
std::vector<std::array<std::uint8_t, 4>> action_frames(const std::vector<ecu_sim::frame_record>& all) {
  std::vector<std::array<std::uint8_t, 4>> out;
  for (const auto& f : all) {
    const std::uint8_t c = f.bytes[0];
    if ((c & 0xF0) == 0xD0 || c == drv::cmd_to_gas || c == drv::cmd_to_auto || c == drv::cmd_to_petrol ||
        c == drv::cmd_cylinder_mask)
      out.push_back({f.bytes[0], f.bytes[1], f.bytes[2], f.bytes[3]});
  }
  return out;
}

void set_live(ecu_sim::simulator& sim, ecu_sim::fuel_mode mode) {
  ecu_sim::readings_block live = sim.readings();
  ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state,
                    static_cast<std::uint16_t>(static_cast<unsigned>(mode) << 7));
  live[ecu_sim::field::rpm_signal] = 0x04;
  sim.set_readings(live);
}

}  // namespace

TEST_F(MainWindow, TheStatusPanelFollowsItsLayoutTables) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 74, 579); }, 30000));
  for (const auto rows : {left_menu_layout_rows(), down_panel_layout_rows()}) {
    for (const panel_layout_row_t& r : rows) {
      if (r.share) continue;
      auto* c = w.PanelAll->findChild<QWidget*>(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      // A caption wider than its box is fitted from the box the table gives.
      const QRect given(r.h[0], r.v[0], r.h[1], r.v[1]);
      if (!caption_fit_keeps_box(c, given)) { EXPECT_EQ(c->geometry(), given) << r.control; }
      if (r.font != 0) {
        EXPECT_EQ(font_height(c), r.font) << r.control;
      }
    }
  }
  const auto* panel = w.priv->down_panel.panel.get();
  EXPECT_EQ(panel->LabelWorkTime->x(), 574);
  EXPECT_EQ(panel->LabelKorektaST->width(), 25);
  EXPECT_EQ(panel->AbBarPasLevel->height(), 16);
  // Twice as wide, same height: the status lamp stays square, the level
  // lamps double in width only; cylinders 5 to 8 stand as 1 to 4 do.
  w.resize(QSize(1610, 695) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelLeft->height() == 579 && w.PanelDown->width() == 1610; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->AbLedPasLev[1]->width() == 20; }, 30000));
  EXPECT_EQ(panel->AbLEDStatus->ledWidth(), 15);
  EXPECT_EQ(panel->AbLEDStatus->ledHeight(), 15);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(panel->AbLedPasLev[k]->size(), panel->PanelLedPasLev[k]->size()) << k;
    EXPECT_EQ(panel->AbLedPasLev[k]->ledWidth(), 20) << k;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(panel->AbBarPasB[k + 4]->geometry(), panel->AbBarPasB[k]->geometry()) << k;
    EXPECT_EQ(panel->AbColBitBtnPasEmu[k + 4]->geometry(), panel->AbColBitBtnPasEmu[k]->geometry()) << k;
  }
  EXPECT_EQ(panel->ImageObdOK->geometry(), panel->ImageObdBrak->geometry());
  for (int k = 1; k < 7; ++k) EXPECT_EQ(w.SpeedButton[k]->y() - w.SpeedButton[k - 1]->y(), 70) << k;
}

TEST_F(MainWindow, StatusPanelEmulationAndFuelSwitchSendTheirFrames) {
  start_sim();
  ecu_sim::param_image image = sim->image();
  image[0x188] = 25;  // the emulation switch-on value, little-endian
  image[0x189] = 0;
  sim->set_image(image);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  set_live(*sim, ecu_sim::fuel_mode::petrol);
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_petrol_mode(); }, 30000));
  status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "petrol"; }, 30000));

  // Cylinder 3's button on petrol: the single-cylinder gas test.
  sim->clear_frames();
  emit panel.AbColBitBtnPasEmu[2]->clicked();
  using f4 = std::array<std::uint8_t, 4>;
  const std::vector<f4> test = {
      {0xD1, 0xC4, 0x00, 10}, {drv::cmd_to_gas, 0, 0, 0}, {drv::cmd_cylinder_mask, 0, 0x00, 0xFB}, {0xD1, 0xC4, 0x00, 25}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return action_frames(sim->frames()).size() >= test.size(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), test);
  EXPECT_EQ(drv::get_emu_switch_on(), 25);

  // The fuel switch: petrol asks for gas; auto asks for petrol.
  sim->clear_frames();
  w.BitBtn1->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), (std::vector<f4>{{drv::cmd_to_gas, 0, 0, 0}}));
  set_live(*sim, ecu_sim::fuel_mode::automatic);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 30000));
  sim->clear_frames();
  w.BitBtn1->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), (std::vector<f4>{{drv::cmd_to_petrol, 0, 0, 0}}));

  // On gas a button only toggles its own cylinder.
  set_live(*sim, ecu_sim::fuel_mode::gas);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "gas"; }, 30000));
  sim->clear_frames();
  const std::uint16_t before = drv::get_emulated_mask();
  (void)before;
  emit panel.AbColBitBtnPasEmu[4]->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  const auto sent = action_frames(sim->frames());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], drv::cmd_cylinder_mask);
  const unsigned word = sent[0][2] * 256u + sent[0][3];
  const unsigned live_word = ecu_sim::get_word(sim->readings().data(), ecu_sim::field::emulation_request);
  EXPECT_EQ(word, live_word ^ 0x10u);

  // Offline nothing is sent.
  w.MenuDisconnectClick();
  ASSERT_FALSE(drv::is_online());
  sim->clear_frames();
  w.BitBtn1->click();
  emit panel.AbColBitBtnPasEmu[0]->clicked();
  QCoreApplication::processEvents();
  EXPECT_TRUE(action_frames(sim->frames()).empty());
}

TEST_F(MainWindow, AControllerThatStopsAnsweringShowsTheConnectionError) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  set_live(*sim, ecu_sim::fuel_mode::automatic);
  const status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 30000));
  EXPECT_FALSE(panel.AbLEDStatus->isFlashing());
  sim->set_fault(ecu_sim::fault::silence);
  const std::uint32_t quiet_from = w.priv->tick_status.tick_count;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "error COMx"; }, 60000));
  // Not before a second of ticks without an answer.
  EXPECT_GE(w.priv->tick_status.tick_count - quiet_from, status_panel::stale_ticks);
  EXPECT_TRUE(panel.AbLEDStatus->isFlashing());
  EXPECT_TRUE(panel.AbLEDStatus->isLit());
  EXPECT_TRUE(drv::is_online());  // the link stays as it is; nothing reconnects
  sim->set_fault(ecu_sim::fault::none);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 60000));
  EXPECT_FALSE(panel.AbLEDStatus->isFlashing());
}

TEST_F(MainWindow, StatusLampOpensTheDiagnosticPage) {
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  emit w.priv->down_panel.panel->AbLEDStatus->clicked();
  EXPECT_EQ(w.current_tab(), "TabDiagnostic");
}

// The status panel while the simulator animates, at the design size and large.
TEST_F(MainWindow, ScreenshotStatusPanel) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuReadingsClick();
  const status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.LabelWorkTime->text().contains("--"); }, 30000));
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    wait_poll_ticks(w, 6);
    QCoreApplication::sendPostedEvents();
    const QString name = QString("/status_panel_%1x%2").arg(size.width()).arg(size.height());
    EXPECT_TRUE(w.PanelDown->grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + ".png"));
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + "_window.png"));
  }
}
