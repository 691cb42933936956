// The readings page at a main window of 1000 x 768 with four traces: one live
// tick as the timer gives it (status panel, instruments and the scope drawn
// at once), and the program's own processor time while it is connected to
// the controller simulator and shows the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "link/blocks.h"
#include "link/connection.h"
#include "tools/ecu_sim/live_block.h"

namespace fs = std::filesystem;

namespace {

double load_average() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

// The window on the readings page at 1000 x 768, four traces of four groups.
TMainForm& readings_window() {
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  show_main_window(w, 1000, 768);
  w.MenuReadingsClick();
  const std::array<int, 4> items = {3, 1, 8, 9};  // rpm, petrol injection, reducer temp, supply
  for (std::size_t n = 0; n < items.size(); ++n) {
    w.ComboBoxOsc[n]->setCurrentIndex(items[n]);
    w.ComboBoxOscChange(w.ComboBoxOsc[n]);
  }
  QApplication::processEvents();
  return w;
}

// The share of each part: 0 the whole tick, 1 the status panel alone, 2 the
// readings page alone (instruments, traces and the scope's paint), 3 the
// status panel with the paint of what it changed (the whole tick paints it
// inside the scope's immediate repaint).
void readings_live_tick(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = readings_window();
  // Two blocks of the simulator's engine model in turn, so every reading
  // changes on every tick.
  ecu_sim::live_block engine(7);
  ecu_sim::live_inputs in;
  in.fuel = ecu_sim::fuel_mode::gas;
  std::array<ecu_sim::readings_block, 2> blocks{};
  for (int i = 0; i < 40; ++i) blocks[0] = engine.step(in);
  blocks[1] = engine.step(in);
  // A full window of samples first, so each paint draws whole traces.
  std::size_t n = 0;
  const auto tick = [&] {
    drv::readings = blocks[n++ & 1];
    w.priv->tick_status.frame_bits = frame_bit::live;
    w.priv->tick_status.tick_bits = tick_bit::timer | tick_bit::poll;
    ++w.priv->tick_status.tick_count;
    ++w.priv->tick_status.poll_count;
    w.tick_all();
  };
  for (int i = 0; i < 1200; ++i) tick();
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      tick();
      continue;
    }
    drv::readings = blocks[n++ & 1];
    ++ts.tick_count;
    if (state.range(0) == 1) {
      w.priv->down_panel.panel->tick(ts);
    } else if (state.range(0) == 3) {
      w.priv->down_panel.panel->tick(ts);
      QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    } else {
      w.priv->tab_readings.page->tick(ts);
    }
  }
  destroy_windows();
}
BENCHMARK(readings_live_tick)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Connected through the auto-detection dialog to ecu-sim (a process of its
// own, so only the program's time counts), 30 s of the running event loop on
// the readings page with four traces.
void readings_connected_cpu_share(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  const QString link = QString::fromStdString((folders.root / "ecu0").string());
  QProcess sim;
  start_sim_process(sim, link);
  create_windows();
  TMainForm& w = readings_window();
  if (!connect_through_dialog(w)) state.SkipWithError("no controller answered");
  w.MenuReadingsClick();  // connecting may have shown another page
  // Settle: the pages read after connecting are not the steady state.
  {
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
  }

  for (auto _ : state) {
    const std::uint32_t polls0 = w.priv->tick_status.poll_count;
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const double share = (cpu_seconds() - cpu0) / (wall.elapsed() / 1000.0);
    state.counters["cpu_percent"] = 100.0 * share;
    state.counters["load_avg_1min"] = load_average();
    state.counters["polls"] = w.priv->tick_status.poll_count - polls0;
  }
  destroy_windows();
  sim.terminate();
  sim.waitForFinished();
}
BENCHMARK(readings_connected_cpu_share)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
