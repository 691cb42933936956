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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <string>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "bench/bench_app.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "app/shell_link.h"
#include "link/param_file.h"
#include "link/param_image.h"
#include "link/pause.h"
#include "link/connection.h"
#include "link/ports.h"
#include "platform/dirs.h"
#include "platform/file_dialog.h"
#include "platform/msgbox.h"

namespace fs = std::filesystem;

namespace {



// One tick that brought a live frame, as every part and window sees it.
void tick_all_with_data(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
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
  bench_app();
  bench_folders_t folders;
  const QString link = QString::fromStdString((folders.root / "ecu0").string());
  QProcess sim;
  start_sim_process(sim, link);
  create_windows();
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  if (!connect_through_dialog(w)) state.SkipWithError("no controller answered");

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

// How long the window leaves a ping unanswered: a probe thread posts an event
// every 2 ms, as the window manager's ping would arrive, and the window
// thread notes how late each one was delivered. The longest delay is the
// longest stretch without event processing (and so without painting).
class ping_probe_t final : public QObject {
 public:
  using clock_type = std::chrono::steady_clock;
  ping_probe_t() {
    sender_ = std::thread([this] {
      while (!stop_) {
        QCoreApplication::postEvent(this, new stamped_t(clock_type::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~ping_probe_t() override {
    stop_ = true;
    sender_.join();
    QCoreApplication::removePostedEvents(this);
  }
  void reset() { longest_ms_ = 0; }
  double longest_ms() const { return longest_ms_; }

 protected:
  void customEvent(QEvent* e) override {
    const auto sent = static_cast<stamped_t*>(e)->sent;
    const double late = std::chrono::duration<double, std::milli>(clock_type::now() - sent).count();
    if (late > longest_ms_) longest_ms_ = late;
  }

 private:
  struct stamped_t final : QEvent {
    explicit stamped_t(clock_type::time_point t) : QEvent(QEvent::User), sent(t) {}
    clock_type::time_point sent;
  };
  std::atomic<bool> stop_{false};
  std::thread sender_;
  double longest_ms_ = 0;
};

struct fixed_file_dialog_t final : platform::file_dialog_t {
  std::string path;
  std::optional<std::string> run(const platform::file_dialog_request_t&) override { return path; }
};

void run_loop_until(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limit_ms)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// The longest unanswered stretch while connecting (the dialog, then the six
// pages and the error memory) and while loading a parameter file in which
// every word differs from the controller's. Argument 0 runs without the
// window pump (as the program was), 1 with it.
void longest_unanswered_ms(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  const QString link = QString::fromStdString((folders.root / "ecu0").string());
  QProcess sim;
  start_sim_process(sim, link);
  fixed_file_dialog_t files;
  platform::set_file_dialog(&files);
  create_windows();
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  if (state.range(0) == 0) remove_window_pump();
  ping_probe_t probe;

  for (auto _ : state) {
    if (drv::is_online()) w.MenuDisconnect->trigger();
    run_loop_until([] { return false; }, 100);
    probe.reset();
    bool returned = false;
    QTimer::singleShot(0, &w, [&] {
      w.MenuCOMPortAutoconnect->trigger();
      returned = true;
    });
    QTimer::singleShot(15000, AutoDetectForm, [] { AutoDetectForm->reject(); });
    run_loop_until([&] { return returned; }, 20000);
    run_loop_until([] { return false; }, 50);
    state.counters["connect_ms"] = probe.longest_ms();
    if (!drv::is_online()) {
      state.SkipWithError("no controller answered");
      break;
    }

    std::vector<std::uint8_t> bytes(drv::param_file_size);
    for (std::size_t i = 0; i < drv::param_image_size; ++i)
      bytes[drv::param_file_header_size + i] = static_cast<std::uint8_t>(drv::param_image[i] ^ 0x5A);
    files.path = (folders.root / "full.vtecu").string();
    std::ofstream(files.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    probe.reset();
    returned = false;
    QTimer::singleShot(0, &w, [&] {
      w.MenuLoadParameters->trigger();
      returned = true;
    });
    run_loop_until([&] { return returned; }, 30000);
    run_loop_until([] { return false; }, 50);
    state.counters["load_ms"] = probe.longest_ms();
  }
  install_window_pump();
  destroy_windows();
  platform::set_file_dialog(nullptr);
  sim.terminate();
  sim.waitForFinished();
}
BENCHMARK(longest_unanswered_ms)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
