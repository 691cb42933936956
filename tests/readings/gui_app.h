// One QApplication for the GUI tests of this binary, made on first use.
#pragma once

#include <QApplication>

inline QApplication* gui_app() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "readings_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  return qobject_cast<QApplication*>(QApplication::instance());
}
