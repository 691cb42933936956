// What the window benchmarks share: one application object and the
// program's folders in a scratch folder of their own.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "bench/figures.h"
#include "link/connection.h"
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

// Shows the main window at `width` x `height`: its first show puts back the
// size the settings hold (the least window for fresh settings), so the size
// is given after it.
inline void show_main_window(TMainForm& w, int width, int height) {
  w.show();
  QApplication::processEvents();
  w.resize(width, height);
  QApplication::processEvents();
}

inline double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The calling thread's processor time: fine enough for passes of a few
// microseconds.
inline double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ecu-sim as a process of its own on `link` (so that only the program's time
// counts), offered to the program as COM9 once its link exists.
inline void start_sim_process(QProcess& sim, const QString& link, QStringList args = {}) {
  args.prepend(link);
  args.prepend("--link");
  sim.start(QCoreApplication::applicationDirPath() + "/ecu-sim", args);
  QElapsedTimer started;
  started.start();
  while (!std::filesystem::exists(link.toStdString()) && started.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  setenv("TALVOR_PORTS", ("COM9=" + link.toStdString()).c_str(), 1);
}

// Connects through the auto-detection dialog, as a fitter does; false when no
// controller answered within 15 s.
inline bool connect_through_dialog(TMainForm& w) {
  QTimer::singleShot(0, &w, [&] { w.MenuCOMPortAutoconnect->trigger(); });
  QTimer::singleShot(15000, AutoDetectForm, [] { AutoDetectForm->reject(); });
  QElapsedTimer waited;
  waited.start();
  while (!drv::is_online() && waited.elapsed() < 16000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return drv::is_online();
}
