// One QApplication for the GUI tests of the instrument controls; reuses one
// that another test of the binary made first.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QWidget>

inline QApplication& instrument_test_app() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "widgets_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: widgets of other tests may outlive any scope.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline void send_mouse(QWidget* w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void click_at(QWidget* w, QPointF pos) {
  send_mouse(w, QEvent::MouseButtonPress, pos);
  send_mouse(w, QEvent::MouseButtonRelease, pos);
}

inline void send_key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}
