// The bare window as a program of its own, for start_bench to start beside
// the real one.
#include <QApplication>

#include "bench/bare_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bare_window_t w;
  w.show();
  return app.exec();
}
