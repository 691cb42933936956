// The real main window under a display, against the controller simulator on
// a pseudo-terminal: start-up, the saved settings and the window's place,
// closing, and the refusals (a second copy, a damaged install).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "link/blocks.h"
#include "link/obd.h"
#include "link/serial_io.h"
#include "platform/ini_file.h"
#include "platform/instance_guard.h"
#include "platform/qt/qt_dialogs.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/x_windows.h"
#include "widgets/pictures.h"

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

  // The map windows are built when first asked for, once each.
  EXPECT_EQ(std::count(Map2DForm.begin(), Map2DForm.end(), nullptr), 15);
  EXPECT_EQ(std::count(Map3DForm.begin(), Map3DForm.end(), nullptr), 3);
  EXPECT_EQ(Mapping3DForm, nullptr);
  EXPECT_EQ(OBDMap3DForm, nullptr);
  EXPECT_TRUE(w.findChildren<QDialog*>(QRegularExpression("Map")).isEmpty());
  for (int mode = 0; mode < 15; ++mode) {
    TMap2DForm* f = w.curve_window(mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->get_mode(), mode);
    EXPECT_EQ(w.curve_window(mode), f);
  }
  EXPECT_EQ(w.curve_window(15), nullptr);
  EXPECT_EQ(w.priv->main_form.map2d_forms, Map2DForm);
  for (int view = 0; view < 3; ++view) EXPECT_EQ(w.map3d_window(view)->view(), view);
  EXPECT_EQ(w.priv->main_form.map3d_forms, Map3DForm);
  EXPECT_NE(Mapping3DForm, nullptr);  // the views draw its data
  EXPECT_EQ(w.obd3d_window(), w.obd3d_window());
  EXPECT_NE(OBDMap3DForm, nullptr);
  // The grids and buttons that open them, once their pages are built.
  w.build_pages();
  const auto windows_of = [&](const char* control) {
    std::vector<int> modes;
    auto [a, b] = w.priv->main_form.map2d_bindings.equal_range(w.findChild<QWidget*>(control));
    for (auto it = a; it != b; ++it) modes.push_back(it->second);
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

// The client area saved is the one the window opens with and saves back, in
// a language whose menu bar is taller than the default one's too: a window
// sized by another language's menu would lose that difference at every start.
TEST_F(MainWindow, TheSavedClientAreaSurvivesARestartInEveryLanguage) {
  platform::app_dirs.init();
  platform::ini_file_t ini(platform::app_dirs.data_dir() + "/settings.ini");
  std::map<std::string, int> menu_heights;
  for (const char* language : {"ang.txt", "rus.txt", "thai.txt"}) {
    SCOPED_TRACE(language);
    ini.write_integer("Simple.Main Form", "Width", 700);
    ini.write_integer("Simple.Main Form", "Height", 500);
    ini.write_string("Simple.Settings", "Language", language);
    localization.current_language().clear();
    TMainForm& w = open_window();
    ASSERT_EQ(localization.current_language(), language);
    menu_heights[language] = w.menuBar()->height();
    EXPECT_EQ(w.PanelAll->size(), QSize(700, 500));
    w.save_settings();
    EXPECT_EQ(ini.read_integer("Simple.Main Form", "Width", 0), 700);
    EXPECT_EQ(ini.read_integer("Simple.Main Form", "Height", 0), 500);
    destroy_windows();
  }
  // Otherwise the case the test is for was not met.
  EXPECT_NE(menu_heights["thai.txt"], menu_heights["ang.txt"]);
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return screens.contains(w.frameGeometry()); }, 30000))
      << w.frameGeometry().y() << " + " << w.frameGeometry().height();
  EXPECT_GE(w.PanelAll->height(), 400);
  const QRect saved(ini.read_integer("Simple.Main Form", "Left", -1),
                    ini.read_integer("Simple.Main Form", "Top", -1), w.frameGeometry().width(),
                    w.frameGeometry().height());
  EXPECT_TRUE(screens.contains(saved)) << saved.y();
  EXPECT_GE(ini.read_integer("Simple.Main Form", "Height", -1), 400);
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
        // The event loop run between the calls may see the end first, and
        // waitForFinished says false for a process already finished.
        if (second.process.state() == QProcess::NotRunning) return true;
        if (const auto b = x_windows::find(pid, "Software already opened")) x_windows::close(*b);
        return second.process.waitForFinished(100);
      },
      60000))
      << "the refused copy keeps running: " << [&] {
           // What it was doing, for the next look at a rare failure here.
           std::string seen = "state";
           std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
           std::string field;
           for (int i = 0; i < 3 && stat >> field; ++i) {}
           seen += " " + field + ", windows:";
           for (std::uint32_t id : x_windows::of_process(pid)) seen += " \"" + x_windows::name(id).value_or("?") + "\"";
           return seen;
         }();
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

// The window system shows each window's caption as it is, with nothing
// appended.
// A map window built when first opened, after the language and the
// controller changed, shows what one built at start would: the curve window
// built before the changes and the one built after them stand alike.
TEST_F(MainWindow, AMapWindowBuiltLateShowsWhatOneBuiltAtStartWould) {
  start_sim();
  TMainForm& w = open_window();
  TMap2DForm* early = w.curve_window(13);
  w.findChild<QAction*>("MenuPolish")->trigger();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  TMap2DForm* late = w.curve_window(14);
  ASSERT_EQ(Map2DForm[14], late);
  for (TMap2DForm* f : {early, late}) {
    SCOPED_TRACE(f->get_mode());
    const map2d_mode_t* mode = map2d_mode(f->get_mode());
    ASSERT_NE(mode, nullptr);
    const auto text = [](text_id_t id) { return QString::fromStdString(localization.selected_language().text_utf8(id)); };
    EXPECT_EQ(f->windowTitle(), text(mode->caption));
    EXPECT_EQ(f->x_unit(), text(mode->x_unit));
    EXPECT_EQ(f->font().family(), early->font().family());
    // The range of the curve the controller holds.
    const value_range_t range = value_range(mode->percent, map2d_read(f->get_mode()).values);
    EXPECT_EQ(f->range().ymin, range.ymin);
    EXPECT_EQ(f->range().ymax, range.ymax);
  }
  EXPECT_EQ(localization.current_language(), "pol.txt");
}

// The connecting window's animation frames are read when it is first shown,
// not with the window: until then they hold no picture, and once shown each
// holds its frame, kept through later showings.
TEST_F(MainWindow, TheConnectingWindowReadsItsFramesWhenFirstShown) {
  TMainForm& w = open_window();
  w.Timer1->stop();  // the dialog is only shown here, it does not scan
  for (const QLabel* image : AutoDetectForm->images) EXPECT_TRUE(image->pixmap().isNull());
  std::vector<qint64> kept;
  for (int showing = 0; showing < 2; ++showing) {
    AutoDetectForm->show();
    for (std::size_t i = 0; i < AutoDetectForm->images.size(); ++i) {
      SCOPED_TRACE(i);
      const QPixmap shown = AutoDetectForm->images[i]->pixmap();
      ASSERT_FALSE(shown.isNull());
      EXPECT_EQ(shown.toImage(), QPixmap::fromImage(widgets::busy_frame(static_cast<int>(i))).toImage());
      if (showing == 0) kept.push_back(shown.cacheKey());
      else EXPECT_EQ(shown.cacheKey(), kept[i]);
    }
    AutoDetectForm->hide();
  }
}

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

}  // namespace
