// Switching the language with the main window and all its sub-windows
// created: the load of the language's files, the pass over every window and
// the broadcast that follows.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>

#include "app/main_form.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "platform/msgbox.h"

namespace {

void switch_language(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = *MainForm;
  w.show();
  QApplication::processEvents();
  QAction* items[] = {w.findChild<QAction*>("MenuPolish"), w.findChild<QAction*>("MenuEnglish")};
  std::size_t n = 0;
  for (auto _ : state) {
    items[n++ % 2]->trigger();
    QApplication::processEvents();
  }
  destroy_windows();
}
BENCHMARK(switch_language)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
