// The main window's pages, menus and keys: the page keys and view levels,
// every menu key on every press, and help.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "link/requests.h"
#include "params/params_write_rules.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/pictures.h"
#include "widgets/string_grid.h"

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
    if (!QTest::qWaitFor([&] { return w.MenuOptions->isVisible(); }, 30000))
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
        // A menu left with Esc leaves the menu bar waiting for keys: the
        // first Esc leaves the bar, and only the next ones are the window's.
        if (key.key() == Qt::Key_Escape && w.menuBar()->activeAction()) {
          const int before = fired[action];
          type(key);
          EXPECT_EQ(fired[action], before);
          EXPECT_EQ(w.menuBar()->activeAction(), nullptr);
        }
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

// ---- Keys of a focused control ----------------------------------------------

// A key as the X server delivers it: a Ctrl+letter comes with its control
// character, Space and Escape with theirs.
void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QString text;
  if (mods == Qt::ControlModifier && k >= Qt::Key_A && k <= Qt::Key_Z)
    text = QChar(static_cast<char16_t>(k - Qt::Key_A + 1));
  else if (k == Qt::Key_Escape)
    text = QChar(27);
  else if (k == Qt::Key_Space || (k >= Qt::Key_0 && k <= Qt::Key_9))
    text = QChar(static_cast<char16_t>(k));
  QTest::sendKeyEvent(QTest::Click, target, k, text, mods);
}

// Alt pressed and let go with nothing between. Like the X server's events,
// each carries the modifiers held before it (QKeyEvent turns them into the
// ones held after).
void alt_alone(QWidget* target) {
  QTest::simulateEvent(target, true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
  QTest::simulateEvent(target, false, Qt::Key_Alt, Qt::AltModifier, QString(), false);
}

// Space held down: the X server repeats it as releases and presses marked
// as repeats until the key is let go.
void held_space(QWidget* target) {
  QTest::simulateEvent(target, true, Qt::Key_Space, Qt::NoModifier, " ", false);
  for (int i = 0; i < 5; ++i) {
    QTest::simulateEvent(target, false, Qt::Key_Space, Qt::NoModifier, " ", true);
    QTest::simulateEvent(target, true, Qt::Key_Space, Qt::NoModifier, " ", true);
  }
  QTest::simulateEvent(target, false, Qt::Key_Space, Qt::NoModifier, " ", false);
}

unsigned fuel_commands(const ecu_sim::counters& c) { return c.to_gas + c.to_auto + c.to_petrol; }

struct FocusedKeys : MainWindow {
  params_page_t& params() {
    MainForm->build_page(MainForm->TabParameters);
    return *MainForm->priv->tab_parameters.page;
  }

  // Online in automatic on the parameters page, every group shown.
  // The controller runs on petrol, so that a stray "to automatic" would
  // be sent.
  TMainForm& online_on_parameters() {
    start_sim();
    ecu_sim::readings_block live{};
    ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state, 0);
    sim->set_readings(live);
    TMainForm& w = open_window();
    connect_online();
    EXPECT_TRUE(QTest::qWaitFor([] { return drv::is_petrol_mode(); }, 30000));
    w.MenuViewAll->trigger();
    press(Qt::Key_F3);
    EXPECT_EQ(w.current_tab(), "TabParameters");
    return w;
  }

  void focus(QWidget* c) {
    QApplication::setActiveWindow(MainForm);
    c->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([c] { return c->hasFocus(); }, 10000)) << c->objectName().toStdString();
  }

  // The gas temperature grid in axis-edit mode with the editor open on the
  // first axis point.
  QLineEdit* open_cell_editor() {
    params_page_t& p = params();
    if (!p.AbToggleSwitchTempCorProp->isChecked()) QTest::mouseClick(p.AbToggleSwitchTempCorProp, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.StringGridMapTempGaz->isEnabled(); }, 10000));
    if (!p.CheckBoxGazVector->isChecked()) p.CheckBoxGazVector->click();
    TStringGrid* g = p.StringGridMapTempGaz;
    EXPECT_TRUE(QTest::qWaitFor([g] { return g->rowCount() == 1; }, 10000));
    // The sheet that holds the grid.
    for (QWidget* c = g; c->parentWidget(); c = c->parentWidget())
      if (auto* sheets = qobject_cast<QTabWidget*>(c->parentWidget()->parentWidget()); sheets && sheets->indexOf(c) >= 0)
        sheets->setCurrentWidget(c);
    EXPECT_TRUE(QTest::qWaitFor([g] { return g->isVisible(); }, 10000));
    const QPoint at = g->cellRect(1, 0).to_qrect().center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* e = g->inplaceEditor();
    EXPECT_TRUE(e && e->isVisible() && e->hasFocus());
    return e && e->isVisible() ? e : nullptr;
  }

  // Every frame since the log was cleared only read, and no fuel command.
  void expect_nothing_sent(unsigned fuel_before) {
    wait_poll_ticks(*MainForm, 3);  // time for a stray frame to arrive
    for (const frame_t& f : sim->frames())
      EXPECT_TRUE(only_reads(f)) << std::hex << int(f.bytes[0]) << " " << int(f.bytes[1]) << " "
                                 << int(f.bytes[2]) << " " << int(f.bytes[3]);
    EXPECT_EQ(fuel_commands(sim->stats()), fuel_before);
  }
};

// In an edit, a spin box and an open cell editor the editing keys edit:
// Ctrl+A selects the text and sends no "to automatic", Space switches no
// fuel, Escape stays on the page, the clipboard keys and undo send nothing.
// The page keys still work from the box.
TEST_F(FocusedKeys, EditingKeysInABoxStayInTheBox) {
  TMainForm& w = online_on_parameters();
  const struct {
    const char* name;
    std::function<QLineEdit*()> box;
    bool escape_closes;  // an open cell editor's Escape closes it (below)
  } boxes_of_each_kind[] = {
      {"edit", [&] { return static_cast<QLineEdit*>(params().EditSwitchBright); }, false},
      {"spin box", [&] { return params().AbNumSpinRpmSignalV->editor(); }, false},
      {"cell editor", [&] { return open_cell_editor(); }, true},
  };
  for (const auto& c : boxes_of_each_kind) {
    SCOPED_TRACE(c.name);
    QLineEdit* box = c.box();
    ASSERT_NE(box, nullptr);
    focus(box);
    const QString text = box->text();
    ASSERT_FALSE(text.isEmpty());
    sim->clear_frames();
    const unsigned fuel = fuel_commands(sim->stats());

    box->deselect();
    key(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), text);
    for (Qt::Key k : {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z}) key(box, k, Qt::ControlModifier);
    key(box, Qt::Key_Space);
    key(box, Qt::Key_Escape);
    EXPECT_EQ(w.current_tab(), "TabParameters");
    if (!c.escape_closes) {
      EXPECT_TRUE(box->hasFocus());
    }
    expect_nothing_sent(fuel);
  }

  // Escape in the open cell editor throws the typed text away and closes
  // the editor; the grid keeps the focus and nothing is written.
  QLineEdit* editor = open_cell_editor();
  ASSERT_NE(editor, nullptr);
  TStringGrid* g = params().StringGridMapTempGaz;
  const QString before = g->cells(1, 0);
  key(editor, Qt::Key_9);
  key(editor, Qt::Key_7);
  EXPECT_EQ(g->cells(1, 0), "97");
  sim->clear_frames();
  const unsigned fuel = fuel_commands(sim->stats());
  key(editor, Qt::Key_Escape);
  EXPECT_EQ(g->cells(1, 0), before);
  EXPECT_FALSE(g->editorMode());
  EXPECT_TRUE(g->hasFocus());
  EXPECT_EQ(w.current_tab(), "TabParameters");
  params().CheckBoxGazVector->click();  // leaving axis-edit mode stores nothing typed
  expect_nothing_sent(fuel);

  // A page key from a box.
  focus(params().EditSwitchBright);
  key(params().EditSwitchBright, Qt::Key_F2);
  EXPECT_EQ(w.current_tab(), "TabReadings");
}

// Alt alone in an open cell editor leaves the keys in the editor: the digits
// typed next go into the cell and Down opens no menu.
TEST_F(FocusedKeys, AltAloneLeavesTheDigitsInAnOpenCellEditor) {
  TMainForm& w = online_on_parameters();
  QLineEdit* editor = open_cell_editor();
  ASSERT_NE(editor, nullptr);
  alt_alone(editor);
  EXPECT_TRUE(editor->hasFocus());
  key(editor, Qt::Key_4);
  key(editor, Qt::Key_2);
  EXPECT_EQ(editor->text(), "42");
  EXPECT_EQ(params().StringGridMapTempGaz->cells(1, 0), "42");
  key(editor, Qt::Key_Down);
  for (QMenu* m : {w.MenuFile, w.MenuCOMPort, w.MenuOptions}) EXPECT_FALSE(m->isVisible());
}

// Away from a box Alt alone puts the menu bar in keyboard mode; the first
// Escape leaves it, and only the next one is the window's.
TEST_F(FocusedKeys, EscapeFirstLeavesAMenuBarInKeyboardMode) {
  TMainForm& w = online_on_parameters();
  QCheckBox* box = params().CheckBoxSilentMode;
  focus(box);
  alt_alone(box);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.menuBar()->hasFocus(); }, 10000));
  key(w.menuBar(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 10000));
  EXPECT_EQ(w.current_tab(), "TabParameters");
  key(box, Qt::Key_Escape);
  EXPECT_EQ(w.current_tab(), "TabWelcome");

  // The page keys work from the menu bar in keyboard mode.
  focus(w.BitBtn1);
  alt_alone(w.BitBtn1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.menuBar()->hasFocus(); }, 10000));
  key(w.menuBar(), Qt::Key_F6);
  EXPECT_EQ(w.current_tab(), "TabDiagnostic");
}

// Space over a focused button, check box or switch is the fuel switch and
// nothing else: one fuel command however long the key is held, the control
// left as it was, nothing written. Ctrl+A there is "to automatic".
TEST_F(FocusedKeys, SpaceOverAButtonOrCheckBoxOnlySwitchesTheFuel) {
  TMainForm& w = online_on_parameters();
  const auto checked = [](QWidget* c) {
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->isChecked();
    if (auto* s = qobject_cast<TAbToggleSwitch*>(c)) return s->isChecked();
    return false;
  };
  int clicks = 0;
  QObject::connect(w.BitBtn1, &QPushButton::clicked, &w, [&clicks] { ++clicks; });
  QWidget* controls[] = {params().CheckBoxSilentMode, params().AbToggleSwitchTempCorProp, w.BitBtn1};
  for (QWidget* c : controls) {
    SCOPED_TRACE(c->objectName().toStdString());
    focus(c);
    const bool was = checked(c);
    const int clicks_before = clicks;
    sim->clear_frames();
    const auto before = sim->stats();
    held_space(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fuel_commands(sim->stats()) > fuel_commands(before); }, 10000));
    wait_poll_ticks(w, 3);  // time for a second command or a write to arrive
    EXPECT_EQ(fuel_commands(sim->stats()), fuel_commands(before) + 1);
    EXPECT_EQ(clicks, clicks_before + 1);
    EXPECT_EQ(checked(c), was);
    for (const frame_t& f : sim->frames())
      EXPECT_TRUE(only_reads(f) || f.bytes[0] == drv::cmd_to_petrol || f.bytes[0] == drv::cmd_to_gas ||
                  f.bytes[0] == drv::cmd_to_auto)
          << std::hex << int(f.bytes[0]);
    // "To automatic" by its key from the same control.
    const unsigned autos = sim->stats().to_auto;
    key(c, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->stats().to_auto == autos + 1; }, 10000));
  }
}

// ---- The keyboard alone ------------------------------------------------------

// Keys as the window system hands them to the program: to the open popup
// menu, which has the keyboard while it is open, else to the window, whose
// focused control gets them.
struct KeyboardAlone : FocusedKeys {
  QWindow* keyboard() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->windowHandle();
    return MainForm->windowHandle();
  }
  void type(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(keyboard(), k, mods); }
  // Alt pressed and let go with nothing between, as alt_alone.
  void alt() {
    QTest::simulateEvent(keyboard(), true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(keyboard(), false, Qt::Key_Alt, Qt::AltModifier, QString(), false);
  }
  // Alt held down over `k`.
  void with_alt(Qt::Key k) {
    QTest::simulateEvent(keyboard(), true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
    QTest::simulateEvent(keyboard(), true, k, Qt::AltModifier, QString(), false);
    QTest::simulateEvent(keyboard(), false, k, Qt::AltModifier, QString(), false);
    QTest::simulateEvent(keyboard(), false, Qt::Key_Alt, Qt::AltModifier, QString(), false);
  }
  // The window has the keyboard as the window system sees it too: its late
  // focus-in would come between an Alt's press and release.
  void activate() {
    MainForm->activateWindow();
    QApplication::setActiveWindow(MainForm);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return MainForm->isActiveWindow() && QGuiApplication::focusWindow() == MainForm->windowHandle(); },
        10000));
  }

  // Alt alone, the arrows to `menu` on the menu bar, Enter, Down to `item`
  // and Enter: the way a fitter without a mouse chooses an item.
  void choose(QMenu* menu, QAction* item) {
    QMenuBar* bar = MainForm->menuBar();
    alt();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->activeAction() != nullptr; }, 10000)) << "Alt alone";
    for (int i = 0; i < 10 && bar->activeAction() != menu->menuAction(); ++i) type(Qt::Key_Right);
    ASSERT_EQ(bar->activeAction(), menu->menuAction());
    type(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
    for (qsizetype i = 0; i <= menu->actions().size() && menu->activeAction() != item; ++i) type(Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), item);
    type(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 10000));
  }
};

// Outside a box Alt alone puts the menu bar in keyboard mode, the arrows
// and Enter reach every menu, and Escape leaves them one at a time. The
// commands that have no key of their own run from the keyboard alone, and
// nothing is sent that they do not send.
TEST_F(KeyboardAlone, AltAloneThenArrowsAndEnterReachEveryMenu) {
  TMainForm& w = online_on_parameters();
  QCheckBox* box = params().CheckBoxSilentMode;
  focus(box);
  activate();
  QMenuBar* bar = w.menuBar();

  // Escape closes the open menu, the next one leaves the menu bar and gives
  // the focus back, and only the one after that is the window's.
  alt();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->activeAction() == w.MenuFile->menuAction(); }, 10000));
  type(Qt::Key_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.MenuFile->isVisible(); }, 10000));
  type(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.MenuFile->isVisible(); }, 10000));
  EXPECT_NE(bar->activeAction(), nullptr);
  type(Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 10000));
  EXPECT_EQ(bar->activeAction(), nullptr);
  EXPECT_EQ(w.current_tab(), "TabParameters");

  const struct {
    const char* name;
    QMenu* menu;
    QAction* item;
    std::function<bool()> done;
    std::int32_t answer;  // to the box the command raises, if any
  } commands[] = {
      {"view > advanced", w.MenuView, w.MenuViewAdv, [&] { return w.MenuViewAdv->isChecked(); }, 0},
      {"language > Czech", w.MenuLanguage, w.language_items[0],
       [&] { return w.language_items[0]->isChecked(); }, 0},
      {"options > reset ECU, answered No", w.MenuOptions, w.MenuResetECU,
       [&] { return boxes.shown.size() == 1 && drv::is_online(); }, platform::id_no},
      {"port > disconnect", w.MenuCOMPort, w.MenuDisconnect, [] { return !drv::is_online(); }, 0},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    focus(box);
    activate();
    boxes.shown.clear();
    if (c.answer) boxes.answers = {c.answer};
    sim->clear_frames();
    const unsigned fuel = fuel_commands(sim->stats());
    choose(c.menu, c.item);
    EXPECT_TRUE(QTest::qWaitFor(c.done, 10000));
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(w.current_tab(), "TabParameters");
    if (drv::is_online()) expect_nothing_sent(fuel);
  }
}

// In a box Alt stays out of the way: Alt alone leaves the focus in the box,
// and Down with Alt held neither opens a menu nor steps the box, so nothing
// is written. Down alone is the box's as ever (and does write: the frame log
// would show a stray step).
TEST_F(KeyboardAlone, AltInABoxNeitherOpensAMenuNorStepsTheBox) {
  TMainForm& w = online_on_parameters();
  const struct {
    const char* name;
    std::function<QLineEdit*()> box;
  } boxes_of_each_kind[] = {
      {"cylinder time spin box", [&] { return params().AbNumSpinCylinderTime->editor(); }},
      {"cell editor", [&] { return open_cell_editor(); }},
  };
  for (const auto& c : boxes_of_each_kind) {
    SCOPED_TRACE(c.name);
    QLineEdit* box = c.box();
    ASSERT_NE(box, nullptr);
    focus(box);
    activate();
    const QString text = box->text();
    sim->clear_frames();
    const unsigned fuel = fuel_commands(sim->stats());
    alt();
    EXPECT_EQ(w.menuBar()->activeAction(), nullptr);
    EXPECT_TRUE(box->hasFocus());
    with_alt(Qt::Key_Down);
    with_alt(Qt::Key_PageDown);
    for (QMenu* m : {w.MenuFile, w.MenuCOMPort, w.MenuOptions}) EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), text);
    expect_nothing_sent(fuel);
  }
  // Down alone steps the spin box and writes the step.
  QLineEdit* spin = params().AbNumSpinCylinderTime->editor();
  focus(spin);
  activate();
  const QString text = spin->text();
  sim->clear_frames();
  type(Qt::Key_Down);
  EXPECT_NE(spin->text(), text);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto f = sim->frames();
    return std::any_of(f.begin(), f.end(), [](const frame_t& x) { return !only_reads(x); });
  }, 10000));
}

// Every stop of every page, each of its sheets and the frame around it,
// from the keyboard alone: each Tab puts the focus on a control that shows
// it (the window's picture where the control lies changes as the focus
// comes and goes), and Shift+Tab walks the same stops back. Tabbing writes
// nothing.
TEST_F(KeyboardAlone, EveryTabStopShowsTheFocusAndShiftTabRetracesTab) {
  TMainForm& w = online_on_parameters();
  activate();
  sim->clear_frames();
  const unsigned fuel = fuel_commands(sim->stats());
  const auto name = [](const QWidget* c) {
    std::string n = c->metaObject()->className();
    for (; c && c->objectName().isEmpty(); c = c->parentWidget()) n += "<";
    return c ? n + " " + c->objectName().toStdString() : n;
  };
  const auto place = [&w](const QWidget* c) { return QRect(c->mapTo(&w, QPoint(0, 0)), c->size()); };

  // Tab round the window once from where the focus is, judging every stop;
  // then Shift+Tab round it back.
  const auto round = [&](const std::string& where) {
    SCOPED_TRACE(where);
    std::vector<QWidget*> stops;
    QImage focused;
    for (int press = 0; press < 400; ++press) {
      type(Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (!now) {
        ADD_FAILURE() << "Tab left nothing focused";
        return stops;
      }
      if (!stops.empty()) {
        QWidget* left = stops.back();
        EXPECT_NE(w.grab(place(left)).toImage(), focused) << "no focus shown on " << name(left);
      }
      if (!stops.empty() && now == stops.front()) break;
      EXPECT_TRUE(now->isVisible()) << name(now);
      stops.push_back(now);
      focused = w.grab(place(now)).toImage();
      // Alt alone from any control but a box opens the menu bar; Escape
      // leaves it and gives the focus back.
      const auto* edit = qobject_cast<QLineEdit*>(now);
      if (edit && !edit->isReadOnly()) continue;
      alt();
      if (!QTest::qWaitFor([&] { return w.menuBar()->activeAction() != nullptr; }, 10000)) {
        ADD_FAILURE() << "Alt alone did nothing on " << name(now);
        continue;
      }
      type(Qt::Key_Escape);
      EXPECT_TRUE(QTest::qWaitFor([&] { return now->hasFocus(); }, 10000)) << name(now);
    }
    EXPECT_EQ(QApplication::focusWidget(), stops.front()) << "Tab never came round";
    std::vector<QWidget*> back;
    for (std::size_t k = 0; k < stops.size(); ++k) {
      type(Qt::Key_Backtab, Qt::ShiftModifier);
      back.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected(stops.rbegin(), stops.rend());
    EXPECT_EQ(back, expected) << "Shift+Tab does not retrace Tab";
    return stops;
  };

  // Each sheet in turn: Tab to its tab bar, Right, and round again.
  std::set<QTabBar*> explored;
  std::function<void(const std::vector<QWidget*>&, const std::string&)> sheets;
  sheets = [&](const std::vector<QWidget*>& stops, const std::string& where) {
    for (QWidget* s : stops) {
      auto* bar = qobject_cast<QTabBar*>(s);
      if (!bar || !explored.insert(bar).second) continue;
      for (;;) {
        for (int press = 0; press < 400 && !bar->hasFocus(); ++press) type(Qt::Key_Tab);
        ASSERT_TRUE(bar->hasFocus());
        const int was = bar->currentIndex();
        type(Qt::Key_Right);
        if (bar->currentIndex() == was) break;
        const std::string sheet = where + "/" + bar->tabText(bar->currentIndex()).toStdString();
        sheets(round(sheet), sheet);
      }
    }
  };

  const std::pair<Qt::Key, const char*> pages[] = {
      {Qt::Key_Escape, "welcome"},    {Qt::Key_F2, "readings"},   {Qt::Key_F3, "parameters"},
      {Qt::Key_F4, "mapping"},        {Qt::Key_F5, "advanced map"}, {Qt::Key_F6, "diagnostic"},
      {Qt::Key_F7, "adaptation"},     {Qt::Key_F8, "advanced"}};
  for (const auto& [key, page] : pages) {
    type(key);
    sheets(round(page), page);
  }
  // Away from the welcome screen the left bar comes into sight, and its
  // buttons are stops too.
  type(Qt::Key_Escape);
  w.CheckBoxShowWelcomeScr->click();
  ASSERT_GE(w.PanelLeft->x(), 0);
  const std::vector<QWidget*> stops = round("readings, the left bar shown");
  EXPECT_NE(std::find(stops.begin(), stops.end(), w.SpeedButton[0]), stops.end());
  expect_nothing_sent(fuel);
}

// The fuel commands in the frame log since it was cleared.
unsigned fuel_frames(const std::vector<frame_t>& frames, std::uint8_t command) {
  return static_cast<unsigned>(
      std::count_if(frames.begin(), frames.end(), [command](const frame_t& f) { return f.bytes[0] == command; }));
}

// A read-only box is a display, not an editor: while it has the focus Space
// switches the fuel, Ctrl+A goes to automatic and Escape leaves the page,
// as over any control that does no typing.
TEST_F(FocusedKeys, TheWindowKeysActOverAReadOnlyDisplay) {
  TMainForm& w = online_on_parameters();
  QLineEdit* display = params().EditTimeBackViz;
  ASSERT_TRUE(display->isReadOnly());
  focus(display);
  sim->clear_frames();

  key(display, Qt::Key_Space);  // the controller runs on petrol: to gas
  EXPECT_TRUE(QTest::qWaitFor([&] { return fuel_frames(sim->frames(), drv::cmd_to_gas) == 1; }, 10000));
  key(display, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fuel_frames(sim->frames(), drv::cmd_to_auto) == 1; }, 10000));
  EXPECT_TRUE(display->selectedText().isEmpty());
  key(display, Qt::Key_Escape);
  EXPECT_EQ(w.current_tab(), "TabWelcome");
  wait_poll_ticks(w, 3);  // time for a stray command to arrive
  const std::vector<frame_t> frames = sim->frames();
  EXPECT_EQ(fuel_frames(frames, drv::cmd_to_gas) + fuel_frames(frames, drv::cmd_to_auto) +
                fuel_frames(frames, drv::cmd_to_petrol),
            2u);
  for (const frame_t& f : frames)
    EXPECT_TRUE(only_reads(f) || f.bytes[0] == drv::cmd_to_gas || f.bytes[0] == drv::cmd_to_auto)
        << std::hex << int(f.bytes[0]);
}

// In a percent edit, typing thrown away with Escape, or pasted text that is
// no number, is never written: the edit shows the controller's value again
// and Tab out of it sends nothing. A percent typed and left with Tab is
// written.
TEST_F(FocusedKeys, APercentEditWritesNothingThrownAwayNorTextThatIsNoNumber) {
  TMainForm& w = online_on_parameters();
  const struct {
    const char* name;
    std::function<void(QLineEdit*)> type;
    const char* left;  // the text before Tab; nullptr: the controller's value
  } ways[] = {
      {"7 then Escape",
       [](QLineEdit* e) {
         e->selectAll();
         key(e, Qt::Key_7);
         EXPECT_EQ(e->text(), "7");
         key(e, Qt::Key_Escape);
       },
       nullptr},
      {"abc pasted",
       [](QLineEdit* e) {
         QGuiApplication::clipboard()->setText("abc");
         e->selectAll();
         key(e, Qt::Key_V, Qt::ControlModifier);
       },
       "abc"},
  };
  for (TEdit* e : {params().EditSwitchBright, params().EditBeepTime}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(e->objectName().toStdString() + ", " + way.name);
      focus(e);
      const QString shown = e->text();
      ASSERT_NE(shown, "7");
      sim->clear_frames();
      const unsigned fuel = fuel_commands(sim->stats());
      way.type(e);
      EXPECT_EQ(e->text(), way.left ? QString(way.left) : shown);
      EXPECT_TRUE(e->hasFocus());
      EXPECT_EQ(w.current_tab(), "TabParameters");
      QTest::keyClick(e, Qt::Key_Tab);
      EXPECT_TRUE(QTest::qWaitFor([e] { return !e->hasFocus(); }, 10000));
      EXPECT_EQ(e->text(), shown);
      expect_nothing_sent(fuel);
    }
  }

  TEdit* e = params().EditSwitchBright;
  focus(e);
  ASSERT_NE(sim->image()[0x92], brightness_from_percent(50));
  e->selectAll();
  key(e, Qt::Key_5);
  key(e, Qt::Key_0);
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->image()[0x92] == brightness_from_percent(50); }, 10000));
}

}  // namespace
