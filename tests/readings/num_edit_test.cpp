/*
 * Drives a TNumEdit the way a user would, by sending it synthetic key and focus events, and checks
 * the text that results. Typed characters meet the sign and separator rules at once, while text
 * put in by setText stays as it is until Enter or a focus loss reads it as a number, clamps it and
 * reports it through onValueChange. The two helpers send events synchronously, so each check can
 * directly follow the action it depends on.
 */
#include "readings/num_edit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>

#include "gui_app.h"

namespace {

// Sends a press and a release for one character. The key code is worked out from the character,
// for example '7' gives Qt::Key_0 + 7, and the character also travels as the event's text. A
// character without a mapping, such as 'x', goes out as Key_unknown with its text intact.
void type(QWidget* w, char16_t ch, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  int key = Qt::Key_unknown;
  if (ch == 13) key = Qt::Key_Return;
  if (ch >= u'0' && ch <= u'9') key = Qt::Key_0 + (ch - u'0');
  if (ch == u'-') key = Qt::Key_Minus;
  if (ch == u'+') key = Qt::Key_Plus;
  if (ch == u'.') key = Qt::Key_Period;
  if (ch == u',') key = Qt::Key_Comma;
  // 22 is the control character that Ctrl+V produces, so a caller must also pass ControlModifier
  // for it to count as the paste shortcut.
  if (ch == 22) key = Qt::Key_V;
  QKeyEvent press(QEvent::KeyPress, key, mods, QString(QChar(ch)));
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, QString(QChar(ch)));
  QApplication::sendEvent(w, &release);
}

// The Tab reason makes this an ordinary exit from the control, which commits the value; popup and
// window-switch reasons are tested apart.
void leave(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

class NumEdit : public ::testing::Test {
 protected:
  // Qt needs its application object before a widget is constructed, so this runs ahead of each
  // test body.
  void SetUp() override { gui_app(); }
};

TEST_F(NumEdit, NewControlShowsZeroAndDoesNotClamp) {
  TNumEdit e;
  EXPECT_EQ(e.text(), "0");
  e.setValue(1e6L);
  EXPECT_EQ(e.text(), "1000000");
  e.setValue(-3);
  EXPECT_EQ(e.text(), "-3");
}

TEST_F(NumEdit, LoneSignOrSeparatorReadsZeroOnEnter) {
  TNumEdit e;
  e.setAllowSign(true);
  e.setAllowDouble(true);
  for (const char* t : {"-", "+,", "", "."}) {
    e.setText(t);
    type(&e, 13);
    EXPECT_EQ(e.text(), "0") << t;
  }
}

TEST_F(NumEdit, SignOnlyAtTheFrontAndOnce) {
  TNumEdit e;
  e.setAllowSign(true);
  e.setText("5");
  e.setCursorPosition(0);
  type(&e, u'-');
  EXPECT_EQ(e.text(), "-5");
  // Behind the existing sign a second one is refused, and so is one typed in front of it below.
  e.setCursorPosition(1);
  type(&e, u'-');
  EXPECT_EQ(e.text(), "-5");
  e.setCursorPosition(0);
  type(&e, u'-');
  EXPECT_EQ(e.text(), "-5");
  // With the whole text selected the old sign is about to be replaced, so a new one is accepted
  // and leaves a lone "-".
  e.selectAll();
  type(&e, u'-');
  EXPECT_EQ(e.text(), "-");
  TNumEdit unsigned_edit;
  unsigned_edit.setText("5");
  unsigned_edit.setCursorPosition(0);
  type(&unsigned_edit, u'-');
  EXPECT_EQ(unsigned_edit.text(), "5");
}

TEST_F(NumEdit, OneSeparatorTypedAsTheLocaleOne) {
  TNumEdit e;
  e.setAllowDouble(true);
  e.setText("1.5");
  e.setCursorPosition(3);
  type(&e, u',');
  EXPECT_EQ(e.text(), "1.5");
  // Selecting the only separator frees its place: the typed comma replaces it and is stored as
  // '.'.
  e.setSelection(1, 1);  // the '.'
  type(&e, u',');
  EXPECT_EQ(e.text(), "1.5");
  e.setText("15");
  e.setCursorPosition(1);
  type(&e, u',');
  EXPECT_EQ(e.text(), "1.5");
}

TEST_F(NumEdit, WithoutDecimalsNoSeparatorAndFormatBackToWhole) {
  TNumEdit e;
  e.setAllowDouble(true);
  e.setValueFormat("#0.00");
  e.setValue(2.5L);
  EXPECT_EQ(e.text(), "2.50");
  // Turning decimals off also resets the format and redraws the text at once; 2.5 becomes "3", so
  // the half is not rounded to the even 2.
  e.setAllowDouble(false);
  EXPECT_EQ(e.valueFormat(), "#0");
  EXPECT_EQ(e.text(), "3");
  e.setCursorPosition(1);
  type(&e, u'.');
  type(&e, u',');
  EXPECT_EQ(e.text(), "3");
}

TEST_F(NumEdit, BoundsNeverCross) {
  TNumEdit e;
  e.setValueMax(5);
  // A bound that would pass the other stops at it: the minimum asked as 10 becomes 5, and then the
  // maximum asked as 1 stays at 5.
  e.setValueMin(10);
  EXPECT_EQ(e.valueMin(), 5);
  e.setValueMax(1);
  EXPECT_EQ(e.valueMax(), 5);
}

TEST_F(NumEdit, IntegerView) {
  TNumEdit e;
  e.setText("2.50");
  // Text with a decimal part is no integer and reads as 0, not as 2; a leading blank is accepted.
  EXPECT_EQ(e.valueAsInt(), 0);
  e.setText(" -12");
  EXPECT_EQ(e.valueAsInt(), -12);
  e.setValueFormat("#0.00");
  e.setValueAsInt(7);
  EXPECT_EQ(e.text(), "7.00");
}

TEST_F(NumEdit, ValueChangeOnEnterAndExitAndOnClampedWrites) {
  TNumEdit e;
  int changes = 0, exits = 0;
  e.onValueChange = [&](QObject* s) {
    EXPECT_EQ(s, &e);
    ++changes;
  };
  e.onExit = [&](QObject*) { ++exits; };
  e.setValue(4);
  EXPECT_EQ(changes, 0);
  type(&e, 13);
  EXPECT_EQ(changes, 1);  // unchanged value, still reported
  leave(&e);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(exits, 1);
  e.setValueMax(10);
  // The value 4 already lies under the limit of 10, so switching the limit on reports nothing.
  // Writing 50 below is cut to 10, and that does report.
  e.setLimitMax(true);
  EXPECT_EQ(changes, 2);
  e.setValue(50);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(e.text(), "10");
  e.setValueMin(-1);
  e.setLimitMin(true);
  e.setText("-7");
  type(&e, 13);
  EXPECT_EQ(e.text(), "-1");
}

TEST_F(NumEdit, ExitThroughAPopupOrWindowSwitchDoesNotCommit) {
  TNumEdit e;
  int changes = 0;
  e.onValueChange = [&](QObject*) { ++changes; };
  QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&e, &popup);
  QFocusEvent window(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&e, &window);
  EXPECT_EQ(changes, 0);
}

// The paste key pastes (an editing key does its editing); what it brought
// is read on Enter like any text.
TEST_F(NumEdit, PasteShortcutPastesAndPastedTextIsRead) {
  TNumEdit e;
  e.setText("12");
  e.setCursorPosition(2);
  QGuiApplication::clipboard()->setText("99");
  type(&e, 22, Qt::ControlModifier);
  EXPECT_EQ(e.text(), "1299");
  e.setText("abc");  // as a context-menu paste would leave it
  type(&e, 13);
  EXPECT_EQ(e.text(), "0");
}

TEST_F(NumEdit, KeyPressHandlerSeesTheKeyAfterTheRule) {
  TNumEdit e;
  std::vector<char16_t> seen;
  // The key comes by reference after filtering: the refused 'x' arrives as 0, the accepted '2'
  // unchanged.
  e.onKeyPress = [&](QObject*, char16_t& k) { seen.push_back(k); };
  e.setText("1");
  e.setCursorPosition(1);
  type(&e, u'x');
  type(&e, u'2');
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], u'2');
  EXPECT_EQ(e.text(), "12");
}

}  // namespace
