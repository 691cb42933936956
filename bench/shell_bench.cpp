// The main window's heartbeat: one tick broadcast over all ten parts and the
// twenty-one sub-windows, and the program's own processor time while it is
// connected to the controller simulator and polling on the welcome page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "link/connection.h"
#include "link/ports.h"
#include "platform/dirs.h"
#include "platform/msgbox.h"

namespace fs = std::filesystem;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "shell_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The program's folders in a folder of their own, left behind empty.
struct scratch_folders_t {
  fs::path root = fs::temp_directory_path() / ("talvor_bench_" + std::to_string(::getpid()));
  scratch_folders_t() {
    fs::create_directories(root / "appdata");
    fs::create_directories(root / "tty");
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    platform::app_dirs.read_environment();
    drv::set_sysfs_tty_root((root / "tty").string());
  }
  ~scratch_folders_t() { fs::remove_all(root); }
};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One tick that brought a live frame, as every part and window sees it.
void tick_all_with_data(benchmark::State& state) {
  app();
  scratch_folders_t folders;
  create_windows();
  TMainForm& w = *MainForm;
  for (auto _ : state) {
    w.priv->tick_status.frame_bits = 0x1;
    w.priv->tick_status.tick_bits = 0x3;
    ++w.priv->tick_status.tick_count;
    ++w.priv->tick_status.poll_count;
    w.tick_all();
  }
  destroy_windows();
}
BENCHMARK(tick_all_with_data)->Repetitions(5)->ReportAggregatesOnly(true);

// Connected through the auto-detection dialog to ecu-sim (a process of its
// own, so that only the program's time is counted), polling every 80 ms for
// 30 s on the welcome page.
void connected_cpu_share(benchmark::State& state) {
  app();
  scratch_folders_t folders;
  const QString link = QString::fromStdString((folders.root / "ecu0").string());
  QProcess sim;
  sim.start(QCoreApplication::applicationDirPath() + "/ecu-sim", {"--link", link});
  QElapsedTimer started;
  started.start();
  while (!fs::exists(link.toStdString()) && started.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  setenv("TALVOR_PORTS", ("COM9=" + link.toStdString()).c_str(), 1);
  create_windows();
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  QTimer::singleShot(0, &w, [&] { w.MenuCOMPortAutoconnect->trigger(); });
  QTimer::singleShot(15000, AutoDetectForm, [] { AutoDetectForm->reject(); });
  QElapsedTimer waited;
  waited.start();
  while (!drv::is_online() && waited.elapsed() < 16000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (!drv::is_online()) state.SkipWithError("no controller answered");

  for (auto _ : state) {
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const double share = (cpu_seconds() - cpu0) / (wall.elapsed() / 1000.0);
    state.counters["cpu_percent"] = 100.0 * share;
    state.counters["polls"] = w.priv->tick_status.poll_count;
  }
  destroy_windows();
  sim.terminate();
  sim.waitForFinished();
}
BENCHMARK(connected_cpu_share)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
