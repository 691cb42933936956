// The bare window as a program of its own, for start_bench to start beside
// the real one; with --poll it changes its label at every poll, for
// idle_bench to measure beside the program online.
#include <QApplication>

#include <cstring>

#include "bench/bare_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bare_window_t w;
  w.show();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--poll") == 0) w.start_polls();
  return app.exec();
}
