// The main window's pages, menus and keys: the page keys and view levels,
// every menu key on every press, and help.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenuBar>
#include <QMenu>
#include <QToolButton>

#include <map>
#include <fstream>

#include "tests/app/main_window_fixture.h"
#include "widgets/pictures.h"

namespace fs = std::filesystem;

using namespace main_window_test;

namespace {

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

}  // namespace
