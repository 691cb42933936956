// One QApplication for the string grid and canvas tests; reuses one that
// another test of the binary made first.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// The application made here is never deleted, so it lasts until the process ends and later calls
// find it through instance().
inline QApplication& grid_test_app() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  // QApplication keeps referring to argc and argv for its whole life, so they are static rather
  // than locals.
  static int argc = 1;
  static char name[] = "widgets_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Takes pos in target's own coordinates and returns only once the event has been handled.
inline void grid_mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Qt reports held buttons as they are after the event: a left press carries LeftButton in both
  // fields, its release only as button, a move only as held.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  if (type == QEvent::MouseMove) held = button;
  QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, mods);
  QApplication::sendEvent(target, &e);
}

inline void grid_key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text,
                     bool autorepeat = false) {
  QKeyEvent e(type, key, mods, text, autorepeat);
  QApplication::sendEvent(target, &e);
}

// Both events carry the same text, and neither is marked as autorepeat.
inline void grid_tap(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = QString()) {
  grid_key(target, QEvent::KeyPress, key, mods, text);
  grid_key(target, QEvent::KeyRelease, key, mods, text);
}
