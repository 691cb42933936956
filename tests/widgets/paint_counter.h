// Counts paints and paint requests of every widget, and runs the event loop
// until a round of it paints nothing more: how the tests see that a change
// repainted something, or nothing.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTest>

struct paint_counter_t : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) ++paints;
    return false;
  }
};

// Counts the paints of one widget.
struct widget_paints_t : QObject {
  explicit widget_paints_t(const QObject* w) : widget(w) {}
  const QObject* widget;
  int paints = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget && e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

inline bool settled(paint_counter_t& counter) {
  return QTest::qWaitFor([&] {
    const int before = counter.paints;
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    return counter.paints == before;
  }, 60000);
}
