/*
 * Runs the key filters and the Enter check against live Qt widgets. A filter takes the key by
 * reference and either leaves it, replaces it or sets it to 0, judging it by the text and cursor
 * of the editor it is given. The tests first call the filters directly, then hang them on the key
 * handlers of an edit and a grid, so that the key travels through real events.
 */
#include "readings/key_filters.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "gui_app.h"
#include "platform/float_format.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace {

class KeyFilters : public ::testing::Test {
 protected:
  // Qt needs the application object before any widget is built.
  void SetUp() override { gui_app(); }
};

TEST_F(KeyFilters, WrappersFixTheirFlags) {
  QLineEdit e;
  e.setText("5");
  e.setCursorPosition(0);
  struct row {
    void (*filter)(QObject*, char16_t&);
    char16_t minus, point;
  };
  // The filters change only the key, so both keys are judged against "5" with the cursor at 0,
  // where a permitted sign still fits.
  const row rows[] = {{key_filter_uint, 0, 0}, {key_filter_int, u'-', 0}, {key_filter_udouble, 0, u'.'},
                      {key_filter_double, u'-', u'.'}};
  for (const row& r : rows) {
    char16_t m = u'-', p = u',';
    r.filter(&e, m);
    r.filter(&e, p);
    EXPECT_EQ(m, r.minus);
    EXPECT_EQ(p, r.point);
  }
}

TEST_F(KeyFilters, SeparatorIsTheProgramWideOne) {
  QLineEdit e;
  platform::set_decimal_separator(',');
  char16_t k = u'.';
  key_filter_udouble(&e, k);
  EXPECT_EQ(k, u',');
  // The separator is shared by the whole process; left at ',' it would break the tests that expect
  // '.'.
  platform::set_decimal_separator('.');
}

TEST_F(KeyFilters, NoEditorCountsAsAnEmptyOne) {
  char16_t minus = u'-', digit = u'4', letter = u'q';
  key_filter_int(nullptr, minus);
  key_filter_int(nullptr, digit);
  key_filter_int(nullptr, letter);
  EXPECT_EQ(minus, u'-');
  EXPECT_EQ(digit, u'4');
  EXPECT_EQ(letter, 0);
}

TEST_F(KeyFilters, EnterCheckActsOnEnterOnly) {
  QLineEdit e;
  e.setText("500");
  enter_check(&e, u'5', "#0", 0, 100);
  EXPECT_EQ(e.text(), "500");
  enter_check(&e, 13, "#0", 0, 100);
  EXPECT_EQ(e.text(), "100");
  e.setText("");
  enter_check(&e, 13, "#0", 0, 100);
  EXPECT_EQ(e.text(), "0");
}

TEST_F(KeyFilters, SendEnterKeyReachesOnlyTheEdit) {
  QDialog d;
  auto* ok = new QPushButton("OK", &d);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  auto* edit = new TEdit(&d);
  edit->onExit = send_enter_key;
  std::vector<char16_t> keys;
  edit->onKeyPress = [&](QObject* s, char16_t& k) {
    keys.push_back(k);
    key_filter_int(s, k);
    enter_check(s, k, "#0", 0, 10);
  };
  // Losing focus sends key 13 through onKeyPress, where 42 is clamped to 10. A result of 0 shows
  // the default button was not clicked, as accept() would set 1.
  edit->setText("42");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &out);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], 13);
  EXPECT_EQ(edit->text(), "10");
  EXPECT_EQ(d.result(), 0);
}

TEST_F(KeyFilters, NumberStyle) {
  QLineEdit e;
  EXPECT_TRUE(set_es_number_style(&e, true));
  ASSERT_NE(e.validator(), nullptr);
  EXPECT_FALSE(set_es_number_style(&e, false));
  EXPECT_EQ(e.validator(), nullptr);
  QPushButton b;
  set_es_number_style(&b, true);
  EXPECT_TRUE(b.property("multiLine").toBool());
}

TEST_F(KeyFilters, GridEditorIsFilteredBeforeItTakesTheKey) {
  TStringGrid g;
  g.setColCount(3);
  g.setRowCount(1);
  g.setFixedRows(0);
  g.setFixedCols(0);
  g.resize(300, 60);
  EXPECT_EQ(grid_inplace_editor(&g), nullptr);
  g.onKeyPress = [](QObject* s, char16_t& k) { key_filter_udouble(grid_inplace_editor(s), k); };
  g.setCells(1, 0, "4");
  g.setCol(1);
  g.setOptions(g.options() | goEditing);
  g.setEditorMode(true);
  QLineEdit* ed = grid_inplace_editor(&g);
  ASSERT_NE(ed, nullptr);
  ed->setCursorPosition(1);
  // Starting after "4", '-' is swallowed, ',' becomes '.', '5' passes and the second '.' is
  // swallowed, giving "4.5".
  for (const char16_t ch : {u'-', u',', u'5', u'.'}) {
    QKeyEvent press(QEvent::KeyPress, ch == u'5' ? Qt::Key_5 : Qt::Key_unknown, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(ed, &press);
  }
  EXPECT_EQ(ed->text(), "4.5");
  EXPECT_EQ(g.cells(1, 0), "4.5");
}

}  // namespace
