// What the window benchmarks share: one application object and the
// program's folders in a scratch folder of their own.
#pragma once

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "link/ports.h"
#include "platform/dirs.h"

inline QApplication& bench_app() {
  static int argc = 1;
  static char name[] = "talvor_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct bench_folders_t {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("talvor_bench_" + std::to_string(::getpid()));
  bench_folders_t() {
    std::filesystem::create_directories(root / "appdata");
    std::filesystem::create_directories(root / "tty");
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    platform::app_dirs.read_environment();
    drv::set_sysfs_tty_root((root / "tty").string());
  }
  ~bench_folders_t() { std::filesystem::remove_all(root); }
};
