/*
 * Drives the value dialog the way a user does: text goes into EditValue, Enter or OK parses it,
 * rounds or clamps it under the rules given to set_input_rules and writes it back in the set
 * format, while Cancel leaves it alone. The row picked in ListBoxSelectOpt gives the action and
 * decides whether the neighbours box is enabled. Rules are set before the value, because the value
 * is shown in their format. Since exec() blocks, tests that call it queue their input on a zero
 * timer, which fires once the dialog's event loop runs.
 */
#include "readings/modify_value_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui_app.h"
#include "platform/number_text.h"
#include "readings/key_filters.h"
#include "widgets/edit.h"

namespace {

// sendEvent delivers at once, so the text can be checked on the next line, and it leaves ownership
// with the caller, so an event on the stack will do. Characters not listed here travel as
// Key_unknown with their text.
void type(QWidget* w, char16_t ch) {
  int key = Qt::Key_unknown;
  if (ch == 13) key = Qt::Key_Return;
  if (ch >= u'0' && ch <= u'9') key = Qt::Key_0 + (ch - u'0');
  if (ch == u'-') key = Qt::Key_Minus;
  if (ch == u'.') key = Qt::Key_Period;
  if (ch == u',') key = Qt::Key_Comma;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
  QApplication::sendEvent(w, &press);
}

class ValueDialog : public ::testing::Test {
 protected:
  // Qt allows no widget before the application object exists.
  void SetUp() override { gui_app(); }
  // As the whole-number grids prepare it.
  static void whole_numbers(TModifyValueForm& f) {
    // The space after each semicolon belongs to the negative and zero sections, so those texts
    // start with a space (" -5", " 0") and positive ones do not ("+3").
    f.set_input_rules(false, "+#0; -#0; 0", -100, 100);
    f.set_int_value(0);
  }
};

TEST_F(ValueDialog, StartsWithItsDefaults) {
  TModifyValueForm f;
  EXPECT_EQ(f.get_action(), 0);
  EXPECT_TRUE(f.CheckBoxModifyNeighbours->isChecked());
  EXPECT_FALSE(f.CheckBoxModifyNeighbours->isEnabled());
  EXPECT_TRUE(f.decimals_allowed());
  EXPECT_EQ(f.format(), "+#0.00; -#0.00; 0");
  EXPECT_EQ(f.minimum(), -200);
  EXPECT_EQ(f.maximum(), 200);
  // The edit's own starting text: put through the format above, zero would read " 0".
  EXPECT_EQ(f.EditValue->text(), "0");
  EXPECT_EQ(f.width(), 375);
  EXPECT_EQ(f.height(), 135);
}

TEST_F(ValueDialog, WholeNumberEntry) {
  TModifyValueForm f;
  whole_numbers(f);
  EXPECT_EQ(f.EditValue->text(), " 0");
  // A decimal mark stays where it was typed and Enter rounds: 2.5 is 3,
  // never the 25 of dropping the mark.
  f.EditValue->setText("25");
  // With the cursor between 2 and 5 the period gives 2.5; the comma is then refused, since a mark
  // is already there.
  f.EditValue->setCursorPosition(1);
  type(f.EditValue, u'.');
  type(f.EditValue, u',');
  EXPECT_EQ(f.EditValue->text(), "2.5");
  type(f.EditValue, 13);
  // The half goes up; rounding to even would give 2.
  EXPECT_EQ(f.EditValue->text(), "+3");
  EXPECT_EQ(f.get_int_value(), 3);
  f.EditValue->setText("250");
  type(f.EditValue, 13);
  EXPECT_EQ(f.EditValue->text(), "+100");
  EXPECT_EQ(f.get_int_value(), 100);

  f.EditValue->setText("");
  type(f.EditValue, u'-');
  type(f.EditValue, u'-');
  EXPECT_EQ(f.EditValue->text(), "-");
  // A lone minus counts as zero on Enter instead of raising the conversion error.
  type(f.EditValue, 13);
  EXPECT_EQ(f.EditValue->text(), " 0");
  f.EditValue->setText("-5");
  type(f.EditValue, 13);
  EXPECT_EQ(f.EditValue->text(), " -5");
  EXPECT_EQ(f.get_int_value(), -5);
  EXPECT_EQ(f.get_value(), -5);
}

TEST_F(ValueDialog, DecimalEntryClampsToTheRowLimits) {
  TModifyValueForm f;
  f.set_input_rules(true, "+#0.00; -#0.00; 0.00", -5, 5);
  f.set_value(0);
  EXPECT_EQ(f.EditValue->text(), " 0.00");
  f.EditValue->setText("10");
  type(f.EditValue, 13);
  EXPECT_EQ(f.EditValue->text(), "+5.00");
  f.EditValue->setText("-1.5");
  send_enter_key(f.EditValue);  // what leaving the edit does
  EXPECT_EQ(f.EditValue->text(), " -1.50");
  EXPECT_EQ(f.get_value(), -1.5L);
}

TEST_F(ValueDialog, TextThatIsNoNumberRaisesTheConversionError) {
  TModifyValueForm f;
  f.EditValue->setText("abc");
  EXPECT_THROW(f.get_value(), platform::EConvertError);
  EXPECT_THROW(f.get_int_value(), platform::EConvertError);
  EXPECT_FALSE(f.try_get_value().has_value());
  f.EditValue->setText("2.5");
  // Reading does not round: a 2.5 becomes whole when Enter commits it under whole-number rules, so
  // get_int_value raises here.
  EXPECT_THROW(f.get_int_value(), platform::EConvertError);
  EXPECT_EQ(f.try_get_value().value(), 2.5L);
}

TEST_F(ValueDialog, NeighboursBoxFollowsTheUsersChoiceAndKeepsItsState) {
  TModifyValueForm f;
  f.ListBoxSelectOpt->setCurrentRow(1);
  EXPECT_EQ(f.get_action(), 1);
  EXPECT_TRUE(f.CheckBoxModifyNeighbours->isEnabled());
  f.CheckBoxModifyNeighbours->setChecked(false);
  f.ListBoxSelectOpt->setCurrentRow(2);
  EXPECT_EQ(f.get_action(), 2);
  EXPECT_FALSE(f.CheckBoxModifyNeighbours->isEnabled());
  f.ListBoxSelectOpt->setCurrentRow(0);
  EXPECT_FALSE(f.CheckBoxModifyNeighbours->isEnabled());
  f.ListBoxSelectOpt->setCurrentRow(1);
  EXPECT_TRUE(f.CheckBoxModifyNeighbours->isEnabled());
  EXPECT_FALSE(f.CheckBoxModifyNeighbours->isChecked());
  // clearSelection leaves Qt's current row at 1, so the 0 cannot come from the current row alone.
  f.ListBoxSelectOpt->clearSelection();
  EXPECT_EQ(f.get_action(), 0);
}

TEST_F(ValueDialog, OkCommitsTheTextCancelChangesNothing) {
  TModifyValueForm f;
  whole_numbers(f);
  QTimer::singleShot(0, &f, [&] {
    f.EditValue->setText("250");
    f.BitBtnOK->click();
  });
  EXPECT_EQ(f.exec(), 1);
  EXPECT_EQ(f.EditValue->text(), "+100");

  whole_numbers(f);
  QTimer::singleShot(0, &f, [&] {
    f.EditValue->setText("7");
    f.BitBtnAnuluj->click();
  });
  EXPECT_EQ(f.exec(), 0);
  // Neither checked nor formatted: a commit would have made it "+7".
  EXPECT_EQ(f.EditValue->text(), "7");
}

TEST_F(ValueDialog, EnterInTheEditChecksAndClosesWithOk) {
  TModifyValueForm f;
  whole_numbers(f);
  // Recorded inside the timer, because once exec() has returned it can no longer be told which of
  // the two Enter paths closed the dialog.
  bool still_open_after_leave = false;
  QTimer::singleShot(0, &f, [&] {
    f.EditValue->setText("-300");
    send_enter_key(f.EditValue);  // leaving the edit must not close the dialog
    still_open_after_leave = f.isVisible();
    type(f.EditValue, 13);
  });
  EXPECT_EQ(f.exec(), 1);
  EXPECT_TRUE(still_open_after_leave);
  EXPECT_EQ(f.EditValue->text(), " -100");
}

// The dialog opens on the value: what is typed at once replaces the shown
// text, and Enter closes it with OK and the typed value.
TEST_F(ValueDialog, TypingAtOnceEntersTheValue) {
  const struct {
    bool decimals;
    const char* format;
    const char* typed;
    const char* committed;
  } cases[] = {{false, "+#0; -#0; 0", "12", "+12"}, {true, "+#0.00; -#0.00; 0.00", "1.5", "+1.50"}};
  for (const auto& c : cases) {
    TModifyValueForm f;
    f.set_input_rules(c.decimals, c.format, -100, 100);
    f.set_value(0);
    QWidget* focused = nullptr;
    QTimer::singleShot(0, &f, [&] {
      focused = f.focusWidget();
      // Without this way out exec() would wait forever; reject() makes it return 0, and the check
      // below fails.
      if (!focused) {
        f.reject();
        return;
      }
      // The keys go to whichever widget has the focus. If the shown zero were not selected, the
      // typed digits would join it instead of replacing it.
      QTest::keyClicks(focused, c.typed);
      QTest::keyClick(focused, Qt::Key_Return);
    });
    EXPECT_EQ(f.exec(), 1) << c.typed;
    EXPECT_EQ(focused, f.EditValue) << c.typed;
    EXPECT_EQ(f.EditValue->text().toStdString(), c.committed) << c.typed;
  }
}

// The Modify Neighbours box follows the action the user picks, at once,
// whether picked with the mouse or with the arrow keys.
TEST_F(ValueDialog, NeighboursBoxFollowsTheMouseAndTheKeys) {
  TModifyValueForm f;
  f.show();
  // Row rectangles and mouse clicks need a window that is laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, 60000));
  QListWidget* list = f.ListBoxSelectOpt;
  const auto click_row = [list](int row) {
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  };
  const struct {
    int row;
    bool enabled;
  } clicks[] = {{1, true}, {2, false}, {1, true}, {0, false}};
  // The last click leaves row 0 current, which is where the walk with the arrow keys has to start.
  for (const auto& c : clicks) {
    click_row(c.row);
    EXPECT_EQ(f.get_action(), c.row);
    EXPECT_EQ(f.CheckBoxModifyNeighbours->isEnabled(), c.enabled) << "click on row " << c.row;
  }
  list->setFocus();
  const struct {
    Qt::Key key;
    int row;
    bool enabled;
  } keys[] = {{Qt::Key_Down, 1, true}, {Qt::Key_Down, 2, false}, {Qt::Key_Up, 1, true}, {Qt::Key_Up, 0, false}};
  for (const auto& k : keys) {
    QTest::keyClick(list, k.key);
    EXPECT_EQ(f.get_action(), k.row);
    EXPECT_EQ(f.CheckBoxModifyNeighbours->isEnabled(), k.enabled) << "key to row " << k.row;
  }
  // Enabled, the box (cleared when the dialog opened) takes the user's
  // click: ADD/SUB spread to the neighbours.
  click_row(1);
  EXPECT_FALSE(f.CheckBoxModifyNeighbours->isChecked());
  // A check box takes clicks on its indicator and text, so the middle of a wide box could miss; x
  // = 6 is meant for the indicator at the left.
  QTest::mouseClick(f.CheckBoxModifyNeighbours, Qt::LeftButton, {}, QPoint(6, f.CheckBoxModifyNeighbours->height() / 2));
  EXPECT_TRUE(f.CheckBoxModifyNeighbours->isChecked());
}

}  // namespace
