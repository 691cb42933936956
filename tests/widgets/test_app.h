// One QApplication for the GUI tests of the widgets and the layout, and the
// mouse and key events they send; reuses an application another test of the
// binary made.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

inline QApplication& widgets_test_app() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "widgets_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: widgets of other tests may outlive any scope.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Any button and modifiers; a move reports `button` as held.
inline void grid_mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods = Qt::NoModifier) {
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

inline void grid_tap(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString& text = QString()) {
  grid_key(target, QEvent::KeyPress, key, mods, text);
  grid_key(target, QEvent::KeyRelease, key, mods, text);
}

// Left button only, no modifiers.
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
