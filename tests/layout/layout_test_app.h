// One QApplication for the layout's widget tests.
#pragma once

#include <QApplication>

inline QApplication& layout_test_app() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "layout_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: widgets of other tests may outlive any scope.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
