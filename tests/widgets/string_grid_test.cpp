/*
 * Drives a string grid both as a user does, with made-up mouse and key events, and as a page does,
 * with property calls, and checks its selection, cell rectangles, editor and drawing, and which
 * handlers run in what order. A test that cares about events attaches the recorder to the
 * fixture's grid, acts, and compares the log it takes with the exact list expected. Taking the log
 * empties it, so a comparison covers only what happened since the last one. Mouse events go to the
 * grid's viewport at the centre of a cell, keys to the grid itself or to its inplace editor. The
 * tests that need keyboard focus open a window and are skipped where the display gives none.
 */
#include "widgets/string_grid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/widgets/test_app.h"
#include "widgets/popup_menu.h"

namespace {

// Records every event of a grid, in order.
struct recorder {
  std::vector<std::string> log;
  // Filled on key up, not on key down, and left alone by take(): a test reads the latest code with
  // back() or counts them over its whole run.
  std::vector<std::uint16_t> key_codes;
  std::vector<TShiftState> key_shifts;
  std::vector<char16_t> chars;

  // The handlers keep a pointer to this recorder, so it must stay in place while the grid can call
  // them. A handler the test assigns afterwards replaces the recorder's own, and that event then
  // goes missing from the log: a test with its own onKeyPress sees no "press".
  void attach(TStringGrid& g) {
    g.onClick = [this](QObject*) { log.push_back("click"); };
    g.onKeyPress = [this](QObject*, char16_t& k) {
      log.push_back("press");
      chars.push_back(k);
    };
    // The code goes into the entry itself, so an arrow down reads "down:40" and the order and the
    // code are checked in one comparison.
    g.onKeyDown = [this](QObject*, std::uint16_t& k, TShiftState) { log.push_back("down:" + std::to_string(k)); };
    g.onKeyUp = [this](QObject*, std::uint16_t& k, TShiftState s) {
      log.push_back("up");
      key_codes.push_back(k);
      key_shifts.push_back(s);
    };
    g.onMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { log.push_back("mdown"); };
    g.onMouseMove = [this](QObject*, TShiftState, int, int) { log.push_back("mmove"); };
    g.onMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { log.push_back("mup"); };
    g.onSetEditText = [this](QObject*, std::int32_t c, std::int32_t r, const QString& t) {
      log.push_back("edit:" + std::to_string(c) + "," + std::to_string(r) + "=" + t.toStdString());
    };
  }
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

using log_t = std::vector<std::string>;

// GoogleTest builds the fixture anew for each test, so every test starts from the grid's defaults:
// five columns, the first row and column fixed, cell 1,1 current and alone selected.
class StringGrid : public ::testing::Test {
 protected:
  // Five default columns with their lines take 5 * 65 = 325 pixels, so a width of 400 shows them
  // all without scrolling.
  void SetUp() override {
    grid.resize(400, 200);
    grid.setBorder(false);
  }
  // Centre of a cell in client coordinates.
  QPoint centre(std::int32_t c, std::int32_t r) const {
    // Only for a cell on show: one that is scrolled away has an empty rectangle and no centre to
    // hit. By default cell 1,1 spans 65 to 129 and 25 to 49, which gives the point 97,37.
    const TRect t = grid.cellRect(c, r);
    return QPoint((t.left + t.right) / 2, (t.top + t.bottom) / 2);
  }
  void press(std::int32_t c, std::int32_t r, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers m = Qt::NoModifier) {
    grid_mouse(grid.viewport(), QEvent::MouseButtonPress, centre(c, r), b, m);
  }
  // The left button is passed as held, so a move after press() is a drag rather than a hover.
  void move(std::int32_t c, std::int32_t r) {
    grid_mouse(grid.viewport(), QEvent::MouseMove, centre(c, r), Qt::LeftButton);
  }
  void release(std::int32_t c, std::int32_t r, Qt::MouseButton b = Qt::LeftButton) {
    grid_mouse(grid.viewport(), QEvent::MouseButtonRelease, centre(c, r), b);
  }

  // Members are built in the order they are declared, and Qt ends the program when a widget is
  // made without an application object; this one therefore has to stay above the grid.
  struct app_first {
    app_first() { widgets_test_app(); }
  } app_;  // before any widget member
  TStringGrid grid;
  recorder rec;
};

// The fixed count is kept below the count of rows: one row leaves 0 fixed, and asking for 5 fixed
// of 2 rows gives 1. A text written outside the grid is dropped, a text inside survives added
// columns, and a column count of 0 becomes 1.
TEST_F(StringGrid, CountsKeepFixedBelowAndTextsInside) {
  grid.setColCount(6);
  grid.setRowCount(2);
  grid.setCells(5, 1, "+7");
  grid.setCells(9, 9, "outside");
  EXPECT_EQ(grid.cells(9, 9), "");
  grid.setRowCount(1);
  EXPECT_EQ(grid.fixedRows(), 0);
  grid.setRowCount(2);
  EXPECT_EQ(grid.cells(5, 1), "");  // dropped with its row
  grid.setCells(5, 1, "+7");
  grid.setColCount(8);
  EXPECT_EQ(grid.cells(5, 1), "+7");
  grid.setFixedRows(5);
  EXPECT_EQ(grid.fixedRows(), 1);
  grid.setFixedCols(0);
  grid.setColCount(0);
  EXPECT_EQ(grid.colCount(), 1);
}

TEST_F(StringGrid, FixedCountChangeMakesTheFirstCellCurrent) {
  grid.setColCount(9);
  grid.setRowCount(17);
  // Set from code, the selection makes its right bottom corner the current cell, here 4,5. A drag
  // with the mouse differs: there the current cell stays where the press was.
  grid.setSelection(TGridRect{2, 2, 4, 5});
  EXPECT_EQ(grid.col(), 4);
  EXPECT_EQ(grid.row(), 5);
  EXPECT_EQ(grid.selection(), (TGridRect{2, 2, 4, 5}));
  grid.setFixedRows(0);
  grid.setFixedCols(0);
  EXPECT_EQ(grid.selection(), (TGridRect{0, 0, 0, 0}));
  grid.setFixedRows(1);
  grid.setFixedCols(1);
  EXPECT_EQ(grid.selection(), (TGridRect{1, 1, 1, 1}));
  // Other count changes only pull the selection inside.
  grid.setSelection(TGridRect{3, 10, 5, 16});
  // Twelve rows end at row 11, so the bottom of the selection comes in from 16 to 11 while its top
  // at 10 stays.
  grid.setRowCount(12);
  EXPECT_EQ(grid.selection(), (TGridRect{3, 10, 5, 11}));
}

// A new default overwrites the sizes set for single columns and rows, it does not only serve those
// still at the old default. Columns added later, such as number 6 here, start with it too.
TEST_F(StringGrid, DefaultSizesResetEveryColumnAndRow) {
  grid.setColWidths(2, 99);
  grid.setRowHeights(3, 50);
  EXPECT_EQ(grid.colWidths(2), 99);
  grid.setDefaultColWidth(30);
  grid.setDefaultRowHeight(18);
  EXPECT_EQ(grid.colWidths(2), 30);
  EXPECT_EQ(grid.rowHeights(3), 18);
  grid.setColCount(7);
  EXPECT_EQ(grid.colWidths(6), 30);
}

// Right and bottom are exclusive and the line lies after the cell: cell 0 ends at 64, the line
// takes pixel 64, and cell 1 starts at 65.
TEST_F(StringGrid, CellRectsLeaveRoomForGridLines) {
  EXPECT_EQ(grid.cellRect(0, 0), (TRect{0, 0, 64, 24}));
  EXPECT_EQ(grid.cellRect(1, 1), (TRect{65, 25, 129, 49}));
  grid.setGridLineWidth(2);
  grid.setRowHeights(0, 20);
  // Left is two columns with their lines, 2 * (64 + 2) = 132; top is the lowered row 0 and a
  // default row, 20 + 2 + 24 + 2 = 48.
  EXPECT_EQ(grid.cellRect(2, 2), (TRect{132, 48, 196, 72}));
  grid.setOptions(goFixedVertLine | goFixedHorzLine);  // body lines off
  // Only the fixed column and row still have a line after them: 64 + 2 + 64 = 130 across and 20 +
  // 2 + 24 = 46 down.
  EXPECT_EQ(grid.cellRect(2, 2), (TRect{130, 46, 194, 70}));
  EXPECT_TRUE(grid.cellRect(4, 30).empty());
}

TEST_F(StringGrid, MouseToCellCountsTheLineWithTheCellBefore) {
  std::int32_t c, r;
  grid.mouseToCell(64, 24, c, r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  grid.mouseToCell(65, 25, c, r);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1);
  // The columns cover the pixels 0 to 324, so 325 misses. Both results become -1 although y lies
  // within row 0: a point is in a cell or in none.
  grid.mouseToCell(5 * 65, 10, c, r);  // right of the last column
  EXPECT_EQ(c, -1);
  EXPECT_EQ(r, -1);
  grid.mouseToCell(-1, 10, c, r);
  EXPECT_EQ(c, -1);
}

// The recorder is attached before the changes, so silence means that the grid raised nothing.
// Painting has a handler of its own, counted apart, to show that the grid does call its handlers
// when there is cause.
TEST_F(StringGrid, ChangesFromCodeRaiseNoEvents) {
  rec.attach(grid);
  int draws = 0;
  grid.onDrawCell = [&](QObject*, std::int32_t, std::int32_t, const TRect&, TGridDrawState) { ++draws; };
  grid.setColCount(8);
  grid.setRowCount(3);
  grid.setFixedRows(0);
  grid.setCells(2, 1, "x");
  grid.setCol(3);
  grid.setRow(2);
  grid.setSelection(TGridRect{1, 0, 2, 1});
  grid.setOptions(grid.options() | goEditing);
  grid.setEditorMode(true);
  // The selection above made 2,1 the current cell, so this writes to the very cell the open editor
  // shows, and still must not come back as an edit event.
  grid.setCells(2, 1, "y");
  grid.setEditorMode(false);
  grid.setDefaultColWidth(40);
  grid.setFixedColor(0xCDC5BE);
  EXPECT_TRUE(rec.take().empty());
  grid.grab();
  EXPECT_GT(draws, 0);
  EXPECT_TRUE(rec.take().empty());
}

TEST_F(StringGrid, DrawStatesOfFixedSelectedAndCurrentCells) {
  grid.setColCount(4);
  grid.setRowCount(4);
  grid.setSelection(TGridRect{1, 1, 2, 2});
  std::map<std::pair<int, int>, TGridDrawState> states;
  std::map<std::pair<int, int>, TRect> rects;
  grid.onDrawCell = [&](QObject* s, std::int32_t c, std::int32_t r, const TRect& rect, TGridDrawState st) {
    EXPECT_EQ(s, &grid);
    states[{c, r}] = st;
    rects[{c, r}] = rect;
  };
  grid.grab();
  // Compared as whole values, not bit by bit: a heading over a selected column is fixed and
  // nothing more.
  EXPECT_EQ(states[std::make_pair(0, 0)], gdFixed);
  EXPECT_EQ(states[std::make_pair(2, 0)], gdFixed);
  EXPECT_EQ(states[std::make_pair(1, 1)], gdSelected);
  EXPECT_EQ(states[std::make_pair(2, 2)], gdSelected);  // current, grid not focused
  EXPECT_EQ(states[std::make_pair(3, 3)], 0u);
  EXPECT_EQ(rects[std::make_pair(2, 2)], grid.cellRect(2, 2));

  // With the focus the current cell is focused rather than selected.
  QWidget window;
  auto* focused = new TStringGrid(&window);
  focused->resize(400, 200);
  focused->setColCount(4);
  focused->setRowCount(4);
  focused->setSelection(TGridRect{1, 1, 2, 2});
  focused->onDrawCell = [&](QObject*, std::int32_t c, std::int32_t r, const TRect&, TGridDrawState st) {
    states[{c, r}] = st;
  };
  window.resize(420, 220);
  window.show();
  QApplication::setActiveWindow(&window);
  focused->setFocus();
  QCoreApplication::processEvents();
  // Without the focus the grid would report the current cell as selected, and the checks below
  // would judge the display instead of the grid.
  if (!focused->hasFocus()) GTEST_SKIP() << "no keyboard focus on this display";
  // Showing the window may already have painted cells without the focus; only the states of the
  // next painting count.
  states.clear();
  focused->grab();
  EXPECT_EQ(states[std::make_pair(2, 2)], gdFocused);
  EXPECT_EQ(states[std::make_pair(1, 1)], gdSelected);
}

// A grid its page draws, the focused cell as a selected one, still shows
// where the focus is: the current cell looks different with the focus.
TEST_F(StringGrid, TheFocusedCellIsMarkedHoweverItIsDrawn) {
  QWidget window;
  auto* g = new TStringGrid(&window);
  g->resize(400, 200);
  g->setColCount(4);
  g->setRowCount(4);
  g->setDefaultDrawing(false);
  // Selected and focused cells get the same colour here, so a difference between the two pictures
  // can come only from a mark the grid adds after this handler.
  g->onDrawCell = [g](QObject*, std::int32_t, std::int32_t, const TRect& rect, TGridDrawState st) {
    g->canvas()->setBrushColor(st & (gdSelected | gdFocused) ? clHighlight : clWindow);
    g->canvas()->fillRect(rect);
  };
  auto* other = new QLineEdit(&window);
  other->move(0, 205);
  window.resize(420, 240);
  window.show();
  QApplication::setActiveWindow(&window);
  // The line edit takes the focus first so that the grid is surely without it in the first
  // picture. It stands below the grid, at 205 against a height of 200, and covers no cell.
  other->setFocus();
  QCoreApplication::processEvents();
  if (!other->hasFocus()) GTEST_SKIP() << "no keyboard focus on this display";
  const QRect cell = g->cellRect(g->col(), g->row()).to_qrect();
  const QImage without = g->viewport()->grab(cell).toImage();
  g->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(g->hasFocus());
  EXPECT_NE(g->viewport()->grab(cell).toImage(), without);
}

// Without goEditing the click waits for the release and comes just before the mouse up event. The
// press and the drag raise only their own events, though the selection already follows them.
TEST_F(StringGrid, DragSelectsAndClickComesOnRelease) {
  rec.attach(grid);
  press(1, 1);
  EXPECT_EQ(rec.take(), (log_t{"mdown"}));
  move(3, 2);
  EXPECT_EQ(rec.take(), (log_t{"mmove"}));
  release(3, 2);
  EXPECT_EQ(rec.take(), (log_t{"click", "mup"}));
  EXPECT_EQ(grid.selection(), (TGridRect{1, 1, 3, 2}));
  EXPECT_EQ(grid.col(), 1);  // the current cell stays where the press was
  EXPECT_EQ(grid.row(), 1);
  // Shift extends from the current cell.
  press(2, 4, Qt::LeftButton, Qt::ShiftModifier);
  release(2, 4);
  EXPECT_EQ(grid.selection(), (TGridRect{1, 1, 2, 4}));
  // Throws away the events of the shift click, so that the next comparison holds those of the
  // fixed cell alone.
  rec.take();
  // A fixed cell takes no selection and raises no click.
  press(0, 2);
  release(0, 2);
  EXPECT_EQ(rec.take(), (log_t{"mdown", "mup"}));
  EXPECT_EQ(grid.selection(), (TGridRect{1, 1, 2, 4}));
}

TEST_F(StringGrid, WithoutRangeSelectADragMovesTheCurrentCell) {
  // The options are listed in full to leave range selection out. The drag then carries a selection
  // of one cell along, from 1,1 to 3,2, instead of stretching it.
  grid.setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
  press(1, 1);
  move(3, 2);
  release(3, 2);
  EXPECT_EQ(grid.selection(), (TGridRect{3, 2, 3, 2}));
}

// With goEditing the click comes on the press, before the mouse down event, and the release adds
// none. The first press only makes the cell current; a press on the cell that is already current
// opens the editor.
TEST_F(StringGrid, EditingGridClicksAtOnceAndOpensTheEditorOnTheCurrentCell) {
  rec.attach(grid);
  grid.setOptions(grid.options() | goEditing);
  grid.setCells(2, 1, "4.5");
  press(2, 1);
  EXPECT_EQ(rec.take(), (log_t{"click", "mdown"}));
  EXPECT_FALSE(grid.editorMode());
  release(2, 1);
  EXPECT_EQ(rec.take(), (log_t{"mup"}));
  press(2, 1);
  EXPECT_TRUE(grid.editorMode());
  ASSERT_NE(grid.inplaceEditor(), nullptr);
  EXPECT_EQ(grid.inplaceEditor()->text(), "4.5");
  release(2, 1);
  // Another cell: the open editor follows it.
  grid.setCells(3, 2, "7");
  rec.take();
  press(3, 2);
  // The editor moves and loads the text of the new cell without an edit event, as nothing was
  // typed.
  EXPECT_EQ(rec.take(), (log_t{"click", "mdown"}));
  EXPECT_TRUE(grid.editorMode());
  EXPECT_EQ(grid.inplaceEditor()->text(), "7");
  EXPECT_EQ(grid.inplaceEditor()->geometry(), grid.cellRect(3, 2).to_qrect());
}

// The menu opens on the release, not on the press, and its popupComponent tells which of the grids
// sharing it was used. Handlers of a shared menu depend on that to act on the right grid.
TEST_F(StringGrid, RightReleaseOpensTheSharedMenuForThisGrid) {
  TPopupMenu menu;
  menu.addAction("Graphically");
  TStringGrid other;
  grid.setPopupMenu(&menu);
  other.setPopupMenu(&menu);
  rec.attach(grid);
  press(2, 2, Qt::RightButton);
  EXPECT_EQ(grid.selection(), (TGridRect{1, 1, 1, 1}));  // the right button selects nothing
  EXPECT_EQ(menu.popupComponent(), nullptr);
  release(2, 2, Qt::RightButton);
  EXPECT_EQ(rec.take(), (log_t{"mdown", "mup"}));
  EXPECT_EQ(menu.popupComponent(), &grid);
  // An open popup takes the mouse and the keyboard of the whole application, so it is closed
  // before other tests run.
  menu.close();
}

TEST_F(StringGrid, KeyEventsCarryWindowsCodesAndShift) {
  rec.attach(grid);
  struct key_case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    std::uint16_t vk;
    TShiftState shift;
  };
  // Qt names a key by its character, Windows by its place: plus is 107 on the keypad but 187 in
  // the main row, where = and Shift with = are one key. The keypad flag picks the code and is not
  // reported as a shift state.
  const key_case cases[] = {
      {Qt::Key_Plus, Qt::KeypadModifier, "+", 107, 0},
      {Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, "-", 109, ssShift},
      {Qt::Key_Equal, Qt::NoModifier, "=", 187, 0},
      {Qt::Key_Plus, Qt::ShiftModifier, "+", 187, ssShift},
      {Qt::Key_Minus, Qt::NoModifier, "-", 189, 0},
      {Qt::Key_Underscore, Qt::ShiftModifier, "_", 189, ssShift},
      {Qt::Key_Return, Qt::NoModifier, "\r", 13, 0},
  };
  for (const key_case& k : cases) {
    grid_tap(&grid, k.key, k.mods, k.text);
    ASSERT_FALSE(rec.key_codes.empty());
    EXPECT_EQ(rec.key_codes.back(), k.vk) << k.text.toStdString();
    EXPECT_EQ(rec.key_shifts.back(), k.shift) << k.text.toStdString();
  }
  rec.take();
  grid_tap(&grid, Qt::Key_Plus, Qt::KeypadModifier, "+");
  EXPECT_EQ(rec.take(), (log_t{"down:107", "press", "up"}));
}

TEST_F(StringGrid, HeldKeyRaisesOneKeyUp) {
  rec.attach(grid);
  grid_key(&grid, QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
  // While a key is held, repeats arrive as pairs of release and press marked as such. The release
  // in such a pair must raise no key up, or a handler that acts on key up would run once per
  // repeat.
  grid_key(&grid, QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, "-", true);
  grid_key(&grid, QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-", true);
  grid_key(&grid, QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, "-");
  EXPECT_EQ(rec.key_codes.size(), 1u);
}

TEST_F(StringGrid, ArrowsMoveTheCurrentCellUnlessKeyDownConsumesThem) {
  rec.attach(grid);
  grid_tap(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.row(), 2);
  // An arrow carries no text and so raises no key press event. Moving the current cell by key
  // counts as a click, raised between key down and key up.
  EXPECT_EQ(rec.take(), (log_t{"down:40", "click", "up"}));
  grid_tap(&grid, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(grid.selection(), (TGridRect{1, 2, 2, 2}));
  EXPECT_EQ(grid.col(), 1);
  // Setting the code to 0 consumes the key: the grid looks at it again after the handler and then
  // leaves the current cell alone.
  grid.onKeyDown = [](QObject*, std::uint16_t& k, TShiftState) { k = 0; };
  grid_tap(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.row(), 2);
}

TEST_F(StringGrid, EnterTogglesTheEditorUnlessSwallowed) {
  grid.setOptions(grid.options() | goEditing);
  bool swallow = true;
  // Enter reaches this handler as character 13 before the grid acts on it, so zeroing it here
  // stops the editor from opening.
  grid.onKeyPress = [&](QObject*, char16_t& k) {
    if (swallow && k == 13) k = 0;
  };
  grid_tap(&grid, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_FALSE(grid.editorMode());
  swallow = false;
  grid_tap(&grid, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_TRUE(grid.editorMode());
  // The closing Enter is sent to the editor, which has the keyboard while it is open; the grid
  // must handle it there as well.
  grid_tap(grid.inplaceEditor(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_FALSE(grid.editorMode());
}

// A key typed in the editor runs key down and key press on the grid first, then changes the text,
// then stores it in the cell and raises the edit event. The pointer to the editor is used to the
// end of the test, which holds because the grid moves and hides one editor instead of making a new
// one.
TEST_F(StringGrid, EditorKeysGoThroughTheGridFirst) {
  rec.attach(grid);
  grid.setCells(1, 1, "12");
  grid.setOptions(grid.options() | goEditing);
  grid.setEditorMode(true);
  QLineEdit* ed = grid.inplaceEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->text(), "12");
  EXPECT_TRUE(ed->hasSelectedText());  // opened with the text selected
  // Placing the cursor drops the selection, so that the next digit is added after "12" instead of
  // replacing it.
  ed->setCursorPosition(2);
  QString seen_text;
  grid.onKeyPress = [&](QObject* s, char16_t& k) {
    EXPECT_EQ(s, &grid);
    seen_text = grid.inplaceEditor()->text();
    // A character set to 0 never reaches the editor, so x leaves the text at "12".
    if (k == u'x') k = 0;
  };
  grid_key(ed, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_EQ(ed->text(), "12");
  rec.take();
  grid_key(ed, QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
  EXPECT_EQ(seen_text, "12");  // the handler saw the text before the key
  EXPECT_EQ(ed->text(), "123");
  EXPECT_EQ(grid.cells(1, 1), "123");
  EXPECT_EQ(rec.take(), (log_t{"down:51", "edit:1,1=123"}));
  grid_key(ed, QEvent::KeyRelease, Qt::Key_3, Qt::NoModifier, "3");
  EXPECT_EQ(rec.take(), (log_t{"up"}));
  // A key that reaches the grid while its editor is open goes to the editor once.
  grid_key(&grid, QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, "4");
  // Handled twice, once by the grid and once by the editor, the key would give "12344" or a second
  // pair of events.
  EXPECT_EQ(ed->text(), "1234");
  EXPECT_EQ(rec.take(), (log_t{"down:52", "edit:1,1=1234"}));
  // Code writes show in the editor without an event.
  grid.setCells(1, 1, "7");
  EXPECT_EQ(ed->text(), "7");
  EXPECT_TRUE(rec.take().empty());
  // The editor follows the current cell, and closes without goEditing.
  grid.setCells(2, 1, "9");
  grid.setCol(2);
  EXPECT_EQ(ed->text(), "9");
  grid.setOptions(grid.options() & ~goEditing);
  EXPECT_FALSE(grid.editorMode());
  EXPECT_TRUE(ed->isHidden());
  grid.setEditorMode(true);  // no editing: stays off
  EXPECT_FALSE(grid.editorMode());
}

// A key the open editor does not use (a modifier alone) is dropped once,
// whether it came to the editor or to the grid; a digit typed with Shift (the
// number row of Czech and French keyboards) goes into the cell; Escape cancels
// the edit, giving the cell back what it held when the editor opened.
TEST_F(StringGrid, KeysTheEditorDoesNotUseAreDroppedOnce) {
  rec.attach(grid);
  grid.setCells(1, 1, "12");
  grid.setOptions(grid.options() | goEditing);
  grid.setEditorMode(true);
  QLineEdit* ed = grid.inplaceEditor();
  ASSERT_NE(ed, nullptr);
  ed->setCursorPosition(2);
  struct mod_case {
    int key;
    Qt::KeyboardModifiers held;  // as the press of that key reports them
  };
  const mod_case mods[] = {
      {Qt::Key_Shift, Qt::ShiftModifier},   {Qt::Key_Control, Qt::ControlModifier},
      {Qt::Key_Alt, Qt::AltModifier},       {Qt::Key_AltGr, Qt::GroupSwitchModifier},
      {Qt::Key_Meta, Qt::MetaModifier},
  };
  for (QWidget* target : {static_cast<QWidget*>(ed), static_cast<QWidget*>(&grid)}) {
    for (const mod_case& m : mods) {
      const QString text;
      QKeyEvent press(QEvent::KeyPress, m.key, m.held, text);
      QApplication::sendEvent(target, &press);
      // Qt offers a key press that nobody accepted to the parent widget, and for the editor that
      // leads back towards the grid, so accepting it is what ends its way.
      EXPECT_TRUE(press.isAccepted()) << m.key;
      grid_key(target, QEvent::KeyRelease, m.key, Qt::NoModifier, text);
      const log_t log = rec.take();
      EXPECT_EQ(std::count(log.begin(), log.end(), "up"), 1) << m.key;
      // Exactly one key up and at most three entries in all: a key passed back and forth between
      // the grid and its editor would leave more.
      EXPECT_LE(log.size(), 3u) << m.key;
      EXPECT_TRUE(grid.editorMode());
      EXPECT_EQ(ed->text(), "12");
    }
  }
  grid_key(ed, QEvent::KeyPress, Qt::Key_3, Qt::ShiftModifier, "3");
  EXPECT_EQ(grid.cells(1, 1), "123");
  // The digit before it was already stored in the cell as "123", so Escape has to write the old
  // "12" back and not merely close the editor.
  grid_key(ed, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_FALSE(grid.editorMode());
  EXPECT_EQ(grid.cells(1, 1), "12");
}

TEST_F(StringGrid, TypingOnAnEditingGridOpensTheEditorWithTheKey) {
  grid.setOptions(grid.options() | goEditing);
  grid.setCells(1, 1, "old");
  // The typed character replaces the old text: the editor opens with "5", not with "old5".
  grid_tap(&grid, Qt::Key_5, Qt::NoModifier, "5");
  EXPECT_TRUE(grid.editorMode());
  EXPECT_EQ(grid.inplaceEditor()->text(), "5");
}

TEST_F(StringGrid, KeyboardScrollsTheCurrentCellIntoView) {
  grid.setRowCount(40);
  grid.setScrollBars(TScrollStyle::ssVertical);
  // A default row takes 24 + 1 = 25 pixels, so a height of 120 holds four whole rows at most, the
  // fixed one among them. Twenty steps down from row 1 end at row 21, far below those shown at
  // first.
  grid.resize(300, 120);
  EXPECT_EQ(grid.topRow(), 1);
  for (int i = 0; i < 20; ++i) grid_tap(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.row(), 21);
  EXPECT_GT(grid.topRow(), 1);
  EXPECT_FALSE(grid.cellRect(1, 21).empty());
  EXPECT_TRUE(grid.cellRect(1, 1).empty());
  EXPECT_FALSE(grid.cellRect(1, 0).empty());  // the fixed row stays
}

// The owner drawing of the map grids: fixed row, coloured cells, the live
// cell framed in lime and one frame around the selection. Saved for a look.
TEST_F(StringGrid, OwnerDrawnMapGridScreenshot) {
  grid.setColCount(8);
  grid.setRowCount(4);
  grid.setFixedCols(0);
  grid.setFixedColor(0xB1857A);
  grid.setDefaultColWidth(45);
  grid.setDefaultRowHeight(22);
  grid.setScrollBars(TScrollStyle::ssNone);
  grid.setDefaultDrawing(false);
  QFont f("DejaVu Sans");
  f.setPixelSize(12);
  f.setBold(true);
  grid.setFont(f);
  // Each cell is one pixel larger for its line, 45 + 1 wide and 22 + 1 high, so the whole grid
  // fits exactly. The frame around the selection relies on that, as a corner cell scrolled away
  // would have an empty rectangle.
  grid.resize(8 * 46, 4 * 23);
  for (int c = 0; c < 8; ++c) {
    grid.setCells(c, 0, QString::number(0.25 * (c + 1), 'f', 2));
    for (int r = 1; r < 4; ++r) {
      // Runs from -15 at column 0, row 3 to 13 at column 7, row 3. Times 12 in the handler, that
      // takes the colour parts down to 75 and 99, so they stay within 0 to 255.
      const int v = (c - 3) * (r + 1) - r;
      grid.setCells(c, r, v > 0 ? QString("+%1").arg(v) : QString(" %1").arg(v));
    }
  }
  grid.setSelection(TGridRect{2, 1, 4, 2});
  const int live_col = 5, w = 5;
  grid.onDrawCell = [&](QObject*, std::int32_t c, std::int32_t r, const TRect& rect, TGridDrawState state) {
    TCanvas* cv = grid.canvas();
    cv->setFont(grid.font());
    const QString text = grid.cells(c, r);
    if (state & gdFixed) {
      cv->setBrushColor(grid.fixedColor());
      cv->setFontColor(clMaroon);
    } else {
      // Values that are not positive were stored with a leading space, which is trimmed off before
      // the number is read.
      const int v = text.trimmed().toInt();
      cv->setBrushColor(v == 0 ? clWhite : v > 0 ? rgb_color(255, 255 - 12 * v, 255 - 12 * v)
                                                 : rgb_color(255 + 12 * v, 255 + 12 * v, 255));
      cv->setFontColor(c == live_col ? clLime : clWindowText);
    }
    cv->setPenColor(clBlack);
    cv->setPenWidth(1);
    cv->fillRect(rect);
    cv->textOut((rect.left + rect.right - cv->textWidth(text)) / 2, (rect.top + rect.bottom - cv->textHeight(text)) / 2,
                text);
    if (state & gdFixed) return;
    const TBrushStyle saved = cv->brushStyle();
    // With a clear brush the rectangles below draw only their outline and leave the text standing.
    // The style is put back at the end because the cells share one canvas.
    cv->setBrushStyle(TBrushStyle::bsClear);
    // Half the pen's width, rounded down: a pen of 5 centred 2 pixels inside the edge covers the
    // cell's outer 5 pixels and nothing outside it.
    int d = w / 2;
    if (c == live_col) {
      cv->setPenColor(clLime);
      cv->setPenWidth(w);
      cv->rectangle(rect.left + d, rect.top + d, rect.right - d, rect.bottom - d);
    }
    // The selection's pen is 3 wide, so an inset of 1 puts it on the outermost pixels too.
    d -= 1;
    if (state & (gdSelected | gdFocused)) {
      // Each selected cell draws the frame of the whole selection, not one of its own, since
      // filling a cell wipes out whatever part of the frame lay in it.
      const TGridRect s = grid.selection();
      const TRect a = grid.cellRect(s.left, s.top), b = grid.cellRect(s.right, s.bottom);
      cv->setPenColor(clActiveCaption);
      cv->setPenWidth(w - 2);
      cv->rectangle(a.left + d, a.top + d, b.right - d, b.bottom - d);
    }
    cv->setBrushStyle(saved);
  };
  const QImage shot = grid.grab().toImage();
  const QString path = QString(TALVOR_SCREENSHOT_DIR) + "/string_grid_owner_draw.png";
  // Saving makes no folders, so the test also fails when the screenshot folder is not there.
  EXPECT_TRUE(shot.save(path));
  // The fixed row in its colour, the live frame in lime at the cell's edge,
  // and the selection frame's colour on the selection's outer pixels.
  const TRect fixed = grid.cellRect(0, 0), live = grid.cellRect(live_col, 3), sel = grid.cellRect(2, 1);
  EXPECT_EQ(QColor(shot.pixel(fixed.left + 1, fixed.top + 1)), to_qcolor(0xB1857A));
  EXPECT_EQ(QColor(shot.pixel(live.left, live.top + 10)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(shot.pixel(sel.left + 1, sel.top + 10)), to_qcolor(clActiveCaption));
}

}  // namespace
