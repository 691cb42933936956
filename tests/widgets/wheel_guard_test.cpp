// The wheel policy of the controls that act on a change: a wheel passing over
// a drop-down list or a slider the fitter has not clicked or tabbed into
// leaves it alone; one taken in hand follows the wheel.
#include "widgets/wheel_guard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "tests/widgets/test_app.h"
#include "widgets/form_rows.h"

namespace {

// One parameterised test sends wheel events to each control of a small table, first while another
// widget has the focus and then with the control focused. Without focus the value, the change
// signals and the focus must stay as they were; with it, one notch must change the value. A case
// supplies how to build its control and how to read its value, and send_wheel reports whether the
// event came back accepted.
bool send_wheel(QWidget* w, int delta) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

struct control_case {
  const char* name;
  std::function<QWidget*(QWidget* parent)> make;
  std::function<int(QWidget*)> value;
};

const std::vector<control_case>& cases() {
  static const std::vector<control_case> c = {
      {"item list",
       [](QWidget* parent) {
         const std::vector<std::string> items = {"0", "1", "2", "3"};
         QComboBox* box = form_rows::make_item_combo(parent, {}, items, [](std::uint32_t) { return QString(); });
         // Starting between the ends leaves room both ways, so a notch in either direction would
         // show.
         box->setCurrentIndex(1);
         return box;
       },
       [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
      {"slider",
       [](QWidget* parent) {
         auto* s = new QSlider(Qt::Horizontal, parent);
         s->setRange(0, 100);
         s->setValue(50);
         widgets::wheel_needs_focus(s);
         return s;
       },
       [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
  };
  return c;
}

class WheelGuard : public ::testing::TestWithParam<std::size_t> {
 protected:
  struct app_first {
    app_first() { widgets_test_app(); }
  } app_;
};

TEST_P(WheelGuard, PassingWheelLeavesTheControl) {
  const control_case& c = cases()[GetParam()];
  QWidget page;
  page.resize(300, 200);
  QWidget* control = c.make(&page);
  control->setGeometry(10, 10, 150, 28);
  QWidget other(&page);
  other.setFocusPolicy(Qt::StrongFocus);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 60000));
  // The window's first focus went to another control.
  other.setFocus(Qt::OtherFocusReason);
  ASSERT_FALSE(control->hasFocus());
  int changes = 0;
  if (auto* box = qobject_cast<QComboBox*>(control)) {
    // activated is counted too, as it can fire for a choice that leaves the index unchanged.
    QObject::connect(box, &QComboBox::activated, [&] { ++changes; });
    QObject::connect(box, &QComboBox::currentIndexChanged, [&] { ++changes; });
  } else if (auto* slider = qobject_cast<QSlider*>(control)) {
    QObject::connect(slider, &QSlider::valueChanged, [&] { ++changes; });
  }
  const int before = c.value(control);
  // Checked after each notch, since one up and one down could cancel out. An unaccepted event is
  // left for a scrolling parent to use.
  for (const int delta : {120, -120, -120}) {
    EXPECT_FALSE(send_wheel(control, delta)) << c.name;
    EXPECT_EQ(c.value(control), before) << c.name;
  }
  EXPECT_EQ(changes, 0) << c.name;
  EXPECT_FALSE(control->hasFocus()) << c.name;  // the wheel gave it no focus
  // WheelFocus includes all the bits of StrongFocus, so the masked value is compared with the
  // whole constant; a non-zero test would also match StrongFocus.
  EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << c.name;

  // Taken in hand, the control follows the wheel.
  QApplication::setActiveWindow(&page);
  control->setFocus(Qt::TabFocusReason);
  if (!QTest::qWaitFor([&] { return control->hasFocus(); }, 30000)) GTEST_SKIP() << "no keyboard focus on this display";
  send_wheel(control, -120);
  EXPECT_NE(c.value(control), before) << c.name;
}

// The end of the range is exclusive, giving indexes 0 and 1; a case added to the table runs only
// if the end is raised with it.
INSTANTIATE_TEST_SUITE_P(Controls, WheelGuard, ::testing::Range<std::size_t>(0, 2));

}  // namespace
