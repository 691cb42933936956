// Tab and Shift+Tab pass over the controls the fitter cannot see, and
// Shift+Tab walks back the stops Tab walked.
#include "widgets/tab_stops.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <string>
#include <vector>

#include "tests/widgets/test_app.h"

namespace {

// A table of controls, some of them hidden in different ways, drives both tests: a case builds its
// control in a strip of one window and states whether it counts as a Tab stop. window_t keeps the
// controls in table order, so an index means the same case in the table, in the window and in the
// lists of stops. The first test asks in_sight about each control; the second moves the focus with
// next_tab_stop and turns the focused widget back into an index. widgets_test_app() must run
// before a window_t is made, since widgets need the application.
struct control_case {
  const char* name;
  // Builds the control in `window`, with whatever hides it.
  std::function<QWidget*(QWidget& window)> make;
  bool stop;  // a Tab stop the fitter sees
};

// Call this after making the control to be covered: a later sibling is stacked above earlier ones.
// The filled background is what makes the cover opaque.
QWidget* opaque_cover(QWidget& parent, const QRect& r) {
  auto* cover = new QWidget(&parent);
  cover->setAutoFillBackground(true);
  cover->setGeometry(r);
  return cover;
}

const std::vector<control_case>& cases() {
  static const std::vector<control_case> c = {
      {"button", [](QWidget& w) { return new QPushButton("a", &w); }, true},
      {"button in a bar moved out of the window",
       [](QWidget& w) {
         auto* bar = new QWidget(&w);
         // The bar spans x -80 to -20, so its button is inside its own parent yet wholly outside
         // the strip.
         bar->setGeometry(-80, 0, 60, 300);
         auto* b = new QPushButton("b", bar);
         b->setGeometry(5, 5, 50, 20);
         return b;
       },
       false},
      {"edit", [](QWidget& w) { return new QLineEdit(&w); }, true},
      {"button under an opaque panel",
       [](QWidget& w) {
         auto* b = new QPushButton("c", &w);
         b->setGeometry(10, 10, 50, 20);
         opaque_cover(w, QRect(0, 0, 80, 40));
         return b;
       },
       false},
      {"button laid out to no size",
       [](QWidget& w) {
         auto* b = new QPushButton("d", &w);
         b->setGeometry(10, 10, 0, 0);
         return b;
       },
       false},
      {"spin box", [](QWidget& w) { return new QSpinBox(&w); }, true},
      {"button half under a see-through panel",
       [](QWidget& w) {
         auto* b = new QPushButton("e", &w);
         b->setGeometry(10, 10, 50, 20);
         (new QWidget(&w))->setGeometry(0, 0, 80, 40);
         return b;
       },
       true},
      {"button half under an opaque panel",
       [](QWidget& w) {
         auto* b = new QPushButton("f", &w);
         b->setGeometry(10, 10, 50, 20);
         // The cover ends at x 35 and the button runs from 10 to 60, so 25 pixels of its width
         // still show.
         opaque_cover(w, QRect(0, 0, 35, 40));
         return b;
       },
       true},
      {"button cut off by its parent",
       [](QWidget& w) {
         auto* box = new QWidget(&w);
         box->setGeometry(0, 0, 80, 40);
         auto* b = new QPushButton("g", box);
         b->setGeometry(90, 10, 50, 20);
         return b;
       },
       false},
      {"check box", [](QWidget& w) { return new QCheckBox("h", &w); }, true},
  };
  return c;
}

// The controls one below another, each in a strip of its own.
struct window_t {
  QWidget window;
  std::vector<QWidget*> controls;
  window_t() {
    int y = 0;
    for (const control_case& c : cases()) {
      auto* strip = new QWidget(&window);
      strip->setGeometry(0, y, 200, 40);
      QWidget* control = c.make(*strip);
      // Qt gives a child that was never placed a size of 100 by 30, so a case must not choose that
      // very size itself.
      if (control->size() == QSize(100, 30)) control->setGeometry(5, 5, 100, 25);  // not placed by its case
      controls.push_back(control);
      y += 40;
    }
    window.resize(200, y);
    // Shown last, because children added to a window already visible would stay hidden.
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // The case whose control holds `w`, or -1.
  int owner(const QWidget* w) const {
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (w == controls[i] || controls[i]->isAncestorOf(w)) return static_cast<int>(i);
    return -1;
  }
};

TEST(TabStops, OnlyWhatShowsIsInSight) {
  widgets_test_app();
  window_t w;
  for (std::size_t i = 0; i < cases().size(); ++i)
    EXPECT_EQ(widgets::in_sight(*w.controls[i]), cases()[i].stop) << cases()[i].name;
  w.controls[0]->hide();
  EXPECT_FALSE(widgets::in_sight(*w.controls[0]));
}

TEST(TabStops, TabPassesOverWhatCannotBeSeenAndShiftTabRetracesIt) {
  widgets_test_app();
  window_t w;
  w.controls[0]->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  if (!w.controls[0]->hasFocus()) GTEST_SKIP() << "no keyboard focus on this display";
  // With the table as it stands this becomes 2, 5, 6, 7, 9, 0.
  std::vector<int> expected;
  for (std::size_t i = 1; i < cases().size(); ++i)
    if (cases()[i].stop) expected.push_back(static_cast<int>(i));
  expected.push_back(0);  // round to the first again
  const auto walk = [&w](bool next, std::size_t presses) {
    std::vector<int> seen;
    for (std::size_t k = 0; k < presses; ++k) {
      QWidget* to = widgets::next_tab_stop(w.window, next);
      if (!to) break;
      to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      seen.push_back(w.owner(QApplication::focusWidget()));
    }
    return seen;
  };
  EXPECT_EQ(walk(true, expected.size()), expected);
  // The forward walk ended on 0, so that entry is skipped: the way back is 9, 7, 6, 5, 2, then 0.
  std::vector<int> back(expected.rbegin() + 1, expected.rend());
  back.push_back(0);
  EXPECT_EQ(walk(false, back.size()), back);

  // A disabled control takes no focus, as with Qt's own walk.
  w.controls[2]->setEnabled(false);
  w.controls[0]->setFocus(Qt::OtherFocusReason);
  // With case 2 disabled and 3 and 4 out of sight, the next stop is the spin box, 5; reordering
  // the table changes these numbers.
  EXPECT_EQ(walk(true, 1), std::vector<int>{5});
}

}  // namespace
