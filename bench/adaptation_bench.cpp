// The adaptation page's live tick while it measures on gas with the nozzle
// bar shown: the wizard's samples and the page drawn, shown at the design
// size, on a controller stand-in so that no frame is sent.
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "adaptation/adaptation_page.h"
#include "bench/bench_app.h"
#include "layout/adaptation_tab_layout.h"
#include "tests/adaptation/fake_adaptation_link.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

void BM_AdaptationTickOnGas(benchmark::State& st) {
  bench_app();
  stub_part_t part;
  fake_adaptation_link_t link;
  QWidget tab;
  tab.setObjectName("TabAdaptation");
  adaptation_page_t page(&tab, part, adaptation_page_hooks_t{}, link);
  hierarhic_control_resizer_t root;
  root[&tab].own_client_size = 1;
  init_layout_tab_adaptation(root, &tab);
  root.close();
  tab.resize(730, 579);
  tab.show();
  root.compute();
  root.apply();
  page.init();
  // Into the first enrichment measurement; every tick takes a sample, and
  // the petrol time moves so that the means and the bar change.
  link.reducer = 60;
  page.ButtonAdaptacjaStartClick();
  link.mode = fake_adaptation_link_t::mode_t::petrol;
  page.ButtonAdaptNextClick();
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (int i = 0; i < 60; ++i) page.tick(ts);
  link.mode = fake_adaptation_link_t::mode_t::gas;
  page.tick(ts);
  page.wizard.now = [] { return std::chrono::steady_clock::time_point::max(); };
  page.tick(ts);
  int k = 0;
  for (auto _ : st) {
    link.petrol_ms = 3.0 + (k++ % 7) * 0.01;
    // Measuring forever: the 60th sample would end the measurement.
    if (page.wizard.step_samples.size() >= 59) page.wizard.step_samples.clear();
    page.tick(ts);
    if (page.wizard.state() != adaptation::enrichment_cyl1) st.SkipWithError("left the measurement");
  }
}
BENCHMARK(BM_AdaptationTickOnGas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
