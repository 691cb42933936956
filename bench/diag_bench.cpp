// The diagnostic page in a main window of 1000 x 768: one live tick of its
// part; CSV logging at the poll rate for ten minutes of ticks (the worst tick
// and the final write); opening a one-hour drive recording; and moving the
// replay slider across it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "link/blocks.h"
#include "link/drive_record.h"
#include "link/obd.h"
#include "platform/file_dialog.h"
#include "tools/ecu_sim/live_block.h"
#include "widgets/ab_controls.h"

namespace fs = std::filesystem;
using bench_clock = std::chrono::steady_clock;

namespace {

double load_average() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

struct answer_t final : platform::file_dialog_t {
  std::optional<std::string> answer;
  std::optional<std::string> run(const platform::file_dialog_request_t&) override { return answer; }
};

TMainForm& diagnostic_window() {
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  show_main_window(w, 1000, 768);
  w.MenuDiagnosticClick();
  QApplication::processEvents();
  return w;
}

// Blocks of the simulator's engine model, so every reading changes each tick.
std::vector<ecu_sim::readings_block> engine_blocks(std::size_t n) {
  ecu_sim::live_block engine(7);
  ecu_sim::live_inputs in;
  in.fuel = ecu_sim::fuel_mode::gas;
  in.injector_count = 6;
  std::vector<ecu_sim::readings_block> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(engine.step(in));
  return out;
}

double ms_since(bench_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count();
}

// Arg 0: the part's tick alone; 1: the tick and the paint of what it changed.
void diag_live_tick(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = diagnostic_window();
  const auto blocks = engine_blocks(64);
  // OBD on, with a link and items to show: the tick's OBD step runs too.
  drv::set_obd_on(true);
  drv::obd_data.fill(0);
  drv::obd_data[0] = 0xFF, drv::obd_data[1] = 0xEF, drv::obd_data[2] = 0x3F;  // supported
  drv::obd_data[4] = 0x0F, drv::obd_data[5] = 0x60, drv::obd_data[6] = 0x2F;  // being read
  drv::obd_data[8] = 1;
  std::size_t n = 0;
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (auto _ : state) {
    drv::readings = blocks[n++ % blocks.size()];
    ++ts.tick_count;
    w.priv->tab_diagnostic.page->tick(ts);
    if (state.range(0) == 1) QApplication::processEvents();
  }
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(diag_live_tick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Ten minutes of poll ticks (7500) with a CSV log of all 36 columns running;
// then the stop that writes the file.
void diag_csv_log_ten_minutes(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = diagnostic_window();
  diag_page_t& p = *w.priv->tab_diagnostic.page;
  const auto blocks = engine_blocks(64);
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (auto _ : state) {
    std::vector<diag::csv_header_column_t> cols;
    for (const diag::csv_column_def_t& c : diag::csv_columns()) cols.push_back({c.name, "caption", true});
    p.logger.start((folders.root / "bench.csv").string(), "time [s]", cols);
    std::vector<double> ticks;
    ticks.reserve(7500);
    for (std::size_t i = 0; i < 7500; ++i) {
      drv::readings = blocks[i % blocks.size()];
      ++ts.tick_count;
      const auto t0 = bench_clock::now();
      p.tick(ts);
      ticks.push_back(ms_since(t0));
    }
    const auto t0 = bench_clock::now();
    p.logger.stop();
    const double write_ms = ms_since(t0);
    std::sort(ticks.begin(), ticks.end());
    state.counters["worst_tick_ms"] = ticks.back();
    state.counters["p99_tick_ms"] = ticks[ticks.size() * 99 / 100];
    state.counters["median_tick_ms"] = ticks[ticks.size() / 2];
    state.counters["write_ms"] = write_ms;
    state.counters["file_MB"] = fs::file_size(folders.root / "bench.csv") / 1e6;
  }
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(diag_csv_log_ten_minutes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// One hour of drive: 45,000 samples (80 ms apart), saved once.
fs::path one_hour_recording(const fs::path& dir) {
  const fs::path path = dir / "hour.vtdr";
  if (fs::exists(path)) return path;
  const auto blocks = engine_blocks(256);
  drv::drv_exp::clear();
  for (std::uint32_t i = 0; i < 45000; ++i) {
    drv::readings = blocks[i % blocks.size()];
    drv::drv_exp::capture();
    drv::drive_samples.back().time_stamp = 46000.5 + i * 0.08 / 86400.0;
  }
  // A failed save shows up as a recording the benchmarks cannot load.
  static_cast<void>(drv::drv_exp::save(path.string(), 0));
  drv::drv_exp::clear();
  return path;
}

void diag_open_hour_recording(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  const fs::path path = one_hour_recording(folders.root);
  create_windows();
  TMainForm& w = diagnostic_window();
  diag_page_t& p = *w.priv->tab_diagnostic.page;
  answer_t dialog;
  dialog.answer = path.string();
  platform::set_file_dialog(&dialog);
  for (auto _ : state) {
    p.AbColBitBtnPlayTripOpenClick();
    state.PauseTiming();
    if (w.priv->trip_count != 45000) state.SkipWithError("the recording did not load");
    p.AbColBitBtnPlayTripEjectClick();
    state.ResumeTiming();
  }
  platform::set_file_dialog(nullptr);
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(diag_open_hour_recording)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// Steps of the slider across the whole hour: each applies its sample and runs
// the tick broadcast, so every page shows it.
void diag_slider_step(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  const fs::path path = one_hour_recording(folders.root);
  create_windows();
  TMainForm& w = diagnostic_window();
  diag_page_t& p = *w.priv->tab_diagnostic.page;
  answer_t dialog;
  dialog.answer = path.string();
  platform::set_file_dialog(&dialog);
  p.AbColBitBtnPlayTripOpenClick();
  platform::set_file_dialog(nullptr);
  if (w.priv->trip_count != 45000) state.SkipWithError("the recording did not load");
  double value = 0;
  double worst = 0;
  for (auto _ : state) {
    value = value + 451 >= 45000 ? value + 451 - 45000 : value + 451;
    const auto t0 = bench_clock::now();
    p.AbHSliderPlayTrip->setValue(value);
    if (state.range(0) == 1) QApplication::processEvents();
    worst = std::max(worst, ms_since(t0));
  }
  state.counters["worst_step_ms"] = worst;
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(diag_slider_step)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
