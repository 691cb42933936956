// The wait cursor that stands while a window takes long to show: it goes with
// the window's first paint, or with the window when it is hidden or destroyed
// before it painted, and never stays behind.
#include "widgets/busy_cursor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "tests/widgets/test_app.h"

namespace {

bool waiting() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c && c->shape() == Qt::WaitCursor;
}

TEST(BusyCursor, StandsUntilTheWindowPaintedOrWentAway) {
  widgets_test_app();
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<QWidget>&)> after_show;
  } cases[] = {
      {"painted", [](std::unique_ptr<QWidget>&) {}},
      {"hidden before it painted", [](std::unique_ptr<QWidget>& w) { w->hide(); }},
      {"destroyed before it painted", [](std::unique_ptr<QWidget>& w) { w.reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = std::make_unique<QWidget>();
    w->resize(120, 80);
    widgets::busy_until_painted(w.get());
    w->show();
    EXPECT_TRUE(waiting());  // nothing painted yet
    c.after_show(w);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::overrideCursor(); }, 60000));
  }
}

}  // namespace
