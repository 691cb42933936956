// The application object for the GUI tests of the shell's services; reuses
// one that another test of the binary made first.
#pragma once

#include <QApplication>

inline QApplication& services_test_app() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "widgets_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: widgets of other tests may outlive any scope.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
