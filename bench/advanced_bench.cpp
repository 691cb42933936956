// The advanced page: a full refresh from the parameter image, one tick with
// a live frame, and a column edit over the 25 points of the enrichment
// curve, with and without controller writes (the writes' own pauses are the
// link's; what remains without them is the page's share).
#include <QApplication>
#include <QTabWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "advanced/adv_page.h"
#include "layout/advanced_tab_layout.h"
#include "link/curve_maps.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

// The page at its design size, laid out by its table.
struct page_fixture_t {
  stub_part_t part;
  QWidget tab;
  adv_page_t page{&tab, part, adv_page_hooks_t{}};
  hierarhic_control_resizer_t layout;
  page_fixture_t() {
    tab.setObjectName("TabAdvanced");
    tab.resize(730, 579);
    init_layout_tab_advanced(layout, &tab);
    layout.close();
    layout.compute();
    layout.apply();
    page.init();
    part.change_mask |= change_bit::go_unconnected;
    page.update();
  }
};

void BM_AdvancedFullRefresh(benchmark::State& st) {
  page_fixture_t f;
  for (auto _ : st) {
    f.part.change_mask |= change_bit::image_replaced;
    f.page.update();
  }
}
BENCHMARK(BM_AdvancedFullRefresh)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The refresh and a paint of each sheet, grids and all.
void BM_AdvancedFullRefreshPainted(benchmark::State& st) {
  page_fixture_t f;
  f.tab.show();
  for (auto _ : st) {
    f.part.change_mask |= change_bit::image_replaced;
    f.page.update();
    benchmark::DoNotOptimize(f.page.TabSheetAdv->grab());
    benchmark::DoNotOptimize(f.page.TabSheetAdvInj->grab());
  }
}
BENCHMARK(BM_AdvancedFullRefreshPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AdvancedTick(benchmark::State& st) {
  page_fixture_t f;
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (auto _ : st) f.page.tick(ts);
}
BENCHMARK(BM_AdvancedTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every point set to what it holds: no write, so no pause; the page's share.
void BM_AdvancedColumnEditOwnShare(benchmark::State& st) {
  page_fixture_t f;
  std::vector<long double> same(25);
  for (unsigned p = 1; p <= 25; ++p) same[p - 1] = drv::get_difp_enrich(p);
  for (auto _ : st)
    f.page.apply_to_columns(f.page.StringGridDiffPEnr, 0, 1, 25, 0, &same, true, false, true);
}
BENCHMARK(BM_AdvancedColumnEditOwnShare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every point written (+1 then -1 in turn): the link's pauses included.
void BM_AdvancedColumnEditWriting(benchmark::State& st) {
  page_fixture_t f;
  for (unsigned p = 1; p <= 25; ++p) drv::set_difp_enrich(p, 0);
  long double step = 1;
  for (auto _ : st) {
    f.page.apply_to_columns(f.page.StringGridDiffPEnr, 0, 1, 25, step, nullptr, false, false, true);
    step = -step;
  }
}
BENCHMARK(BM_AdvancedColumnEditWriting)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
