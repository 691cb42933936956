// A drop-down whose list is made when first needed: a font change before
// that makes no list, the box's size hint is the one Qt gives a box whose
// list was made at once, and the list, however it comes to be made, shows
// the box's items in the box's font, as wide as its widest item.
#include "widgets/list_combo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/widgets/test_app.h"

namespace {

class ListCombo : public ::testing::Test {
 protected:
  struct app_first {
    app_first() { widgets_test_app(); }
  } app_;
};

QFont pixel_font(const char* family, int px, bool bold = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

void fill(QComboBox& c, const std::vector<QString>& items) {
  c.clear();
  for (const QString& s : items) c.addItem(s);
}

struct hint_case {
  const char* name;
  std::vector<QString> items;
  std::vector<QFont> fonts;  // set one after another
  bool ask_between;          // the hint asked for after each font
  bool shown;                // the box shown before the last font
};

// The held box gives the same size hint as a plain box Qt made its list for.
TEST_F(ListCombo, SizeHintIsQtsWithoutMakingTheList) {
  const std::vector<hint_case> cases = {
      {"no items", {}, {pixel_font("DejaVu Sans", 11)}, false, false},
      {"one font", {"Off", "On", "Sequential"}, {pixel_font("DejaVu Sans", 13)}, false, false},
      {"fonts in turn, asked between",
       {"a", "Lambda sensor voltage", "x"},
       {pixel_font("DejaVu Sans", 9), pixel_font("Liberation Sans", 17, true), pixel_font("DejaVu Sans", 12)},
       true,
       false},
      {"shown, then a new font",
       {"Petrol", "Gas"},
       {pixel_font("DejaVu Sans", 10), pixel_font("DejaVu Sans", 15, true)},
       true,
       true},
  };
  for (const hint_case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget page;
    auto* held = new list_combo_t(&page);
    auto* plain = new QComboBox(&page);
    fill(*held, c.items);
    fill(*plain, c.items);
    for (std::size_t k = 0; k < c.fonts.size(); ++k) {
      if (c.shown && k + 1 == c.fonts.size()) {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 60000));
      }
      held->setFont(c.fonts[k]);
      plain->setFont(c.fonts[k]);
      if (c.ask_between || k + 1 == c.fonts.size()) {
        EXPECT_EQ(held->sizeHint(), plain->sizeHint());
      }
    }
    EXPECT_FALSE(held->list_built());
    EXPECT_TRUE(plain->findChild<QAbstractItemView*>());
  }
}

// However the list comes to be made, it shows the box's items in the box's
// font; a list fitted on opening is as wide as its widest item.
TEST_F(ListCombo, ListMadeLateHasTheBoxsFontAndItems) {
  struct make_case {
    const char* name;
    std::function<void(list_combo_t&)> make;
    bool opens;
  };
  const std::vector<make_case> cases = {
      {"opened", [](list_combo_t& c) { c.showPopup(); }, true},
      {"looked at", [](list_combo_t& c) { (void)c.view(); }, false},
  };
  for (const make_case& m : cases) {
    SCOPED_TRACE(m.name);
    QWidget page;
    page.resize(300, 200);
    auto* box = new list_combo_t(&page);
    box->setGeometry(10, 10, 80, 24);
    fill(*box, {"One", "Two"});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 60000));
    box->setFont(pixel_font("DejaVu Sans", 11));
    // A language change: new texts and a new font, still no list.
    box->setItemText(1, QStringLiteral("A much longer second choice"));
    const QFont font = pixel_font("Liberation Sans", 16, true);
    box->setFont(font);
    ASSERT_FALSE(box->list_built());
    box->fit_list_when_open();
    m.make(*box);
    QAbstractItemView* v = box->view();
    ASSERT_TRUE(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->font() == font, 60000);
    ASSERT_EQ(v->model()->rowCount(), 2);
    EXPECT_EQ(v->model()->index(1, 0).data().toString(), QStringLiteral("A much longer second choice"));
    ASSERT_EQ(v->isVisible(), m.opens);
    if (m.opens) {
      EXPECT_EQ(v->minimumWidth(), widgets::list_width(box, v));
      EXPECT_GE(v->width(), QFontMetrics(font).horizontalAdvance(box->itemText(1)));
      box->hidePopup();
    }
    // Once made, the list follows the box's font at once.
    const QFont next = pixel_font("DejaVu Sans", 10);
    box->setFont(next);
    EXPECT_EQ(v->font(), next);
    EXPECT_EQ(box->sizeHint(), [&] {
      QComboBox plain;
      fill(plain, {"One", "A much longer second choice"});
      plain.setFont(next);
      return plain.sizeHint();
    }());
  }
}

}  // namespace
