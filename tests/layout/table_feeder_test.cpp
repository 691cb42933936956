#include "layout/table_feeder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "layout/advanced_tab_layout.h"
#include "tests/widgets/test_app.h"

namespace {

QWidget* named(QWidget* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// A name given twice is looked up as findChild finds it: the direct children
// first, then the subtree of each child in turn, whatever the depth.
TEST(TableFeeder, FindsTheControlFindChildFinds) {
  widgets_test_app();
  auto top = std::make_unique<QWidget>();
  top->setObjectName("Top");
  QWidget* first_box = named(new QWidget(top.get()), "FirstBox");
  QWidget* inner = named(new QWidget(first_box), "Inner");
  named(new QLabel(inner), "Twice");       // made first, but deeper
  named(new QLabel(inner), "Deep");        // in the first child's subtree, two down
  QWidget* second_box = named(new QWidget(top.get()), "SecondBox");
  named(new QLabel(second_box), "Deep");   // one down, in the second child's subtree
  named(new QLabel(top.get()), "Twice");   // a direct child

  hierarhic_control_resizer_t root;
  table_feeder_t<advanced_layout_row_t> feeder(root, top.get(), {"test table", "no top", {}});
  EXPECT_EQ(feeder.find("Top"), top.get());
  for (const char* name : {"FirstBox", "Inner", "Twice", "Deep", "SecondBox"}) {
    SCOPED_TRACE(name);
    QWidget* expected = top->findChild<QWidget*>(name);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(feeder.find(name), expected);
  }
  EXPECT_EQ(feeder.find("Twice")->parentWidget(), top.get());
  EXPECT_EQ(feeder.find("Deep")->parentWidget(), inner);
  EXPECT_THROW(feeder.find("Nowhere"), std::logic_error);
}

}  // namespace
