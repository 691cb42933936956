// The parameters page: a full reload from the parameter image and one tick
// with a live frame.
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "params/params_page.h"

namespace {

// Times the parameters page alone, without a main window: a full reload and a live tick. The
// fixture joins a bare tab widget, a part whose methods do nothing and default hooks, so the
// page's own work dominates.
struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

struct page_fixture_t {
  stub_part_t part;
  QWidget tab;
  // Declared last because it takes the addresses of tab and part: they are built before it and
  // destroyed after it.
  params_page_t page{&tab, part, params_page_hooks_t{}};
  page_fixture_t() { page.init(); }
};

void BM_ParamsFullUpdate(benchmark::State& st) {
  page_fixture_t f;
  for (auto _ : st) {
    // Set on every pass, so each update is asked for the full reload.
    f.part.change_mask |= change_bit::image_replaced;
    f.page.update();
  }
}
BENCHMARK(BM_ParamsFullUpdate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParamsTick(benchmark::State& st) {
  page_fixture_t f;
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (auto _ : st) f.page.tick(ts);
}
BENCHMARK(BM_ParamsTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
