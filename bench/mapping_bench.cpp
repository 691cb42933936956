// The mapping page's heavy steps: "calculate map" with its smoothing over a
// full learned table, and one paint of each graph at the size it has in a
// 1000 x 768 window (the mapping graphs about 900 x 520).
#include <QFontDatabase>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "mapping/map_calc.h"
#include "mapping/mapping_paint.h"
#include "tests/mapping/graph_sample_data.h"

namespace {

// Times the map calculation, the polynomial fits and the graph painters on the fixed sample data
// of graph_sample. The inputs, metrics and font are prepared ahead of each timed loop, so the loop
// holds the calculation or paint itself; only the follow benchmark also moves its view inside the
// loop. Painters draw into the graph_bitmap of their data object, whose bits are then handed to
// DoNotOptimize. main builds the application object first, since fonts need it.
QFont graph_font() {
  const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  // A font that fails to load gives id -1 and an empty family list; the application font then
  // stands in, and text costs may differ.
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QGuiApplication::font() : QFont(families.first());
}

void BM_CalculateMap(benchmark::State& state) {
  map_calc_input_t in;
  in.learned = graph_sample::learned();
  const mapping_view_t view = graph_sample::view();
  in.current = view.map;
  // Finds the first axis entry from 1 up that is not below ms. A time at or under inj_axis[1]
  // gives 1, and one beyond the axis stops at 16. The lambda holds view by reference, so view must
  // outlive the calls.
  in.gas_cell = [&](long double ms) {
    std::int32_t c = 1;
    while (c < 16 && view.inj_axis[c] < ms) ++c;
    return c;
  };
  for (auto _ : state) {
    auto p = calculate_map(in);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_CalculateMap)->Unit(benchmark::kMicrosecond);

void BM_FitBothFuels(benchmark::State& state) {
  map_2d_t d;
  d.init();
  const learned_table_t learned = graph_sample::learned();
  for (auto _ : state) {
    // The refill is inside the loop, so the figure covers it as well as both fits.
    fill_measure_tables(learned, d.petrol_table, d.gas_table);
    benchmark::DoNotOptimize(d.petrol_table.fit_polynomial(d.petrol_coeffs));
    benchmark::DoNotOptimize(d.gas_table.fit_polynomial(d.gas_coeffs));
  }
}
BENCHMARK(BM_FitBothFuels)->Unit(benchmark::kMicrosecond);

void BM_PaintMappingGraphs(benchmark::State& state) {
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  map_2d_t d;
  graph_sample::fill(d);
  // Puts the pointer inside the picture: at 900 x 520 it is at (450, 173).
  d.mouse_pos = spoint2d_t(size.width() / 2, size.height() / 3);
  const mapping_view_t view = graph_sample::view();
  const graph_metrics_t settings = mapping_settings_metrics(size.width(), size.height());
  const graph_metrics_t legend = mapping_legend_metrics(size.width(), size.height());
  const mapping_texts_t texts;
  const QFont font = graph_font();
  for (auto _ : state) {
    paint_mapping_graphs(d, view, settings, legend, texts, font, size);
    benchmark::DoNotOptimize(d.graph_bitmap.constBits());
  }
}
BENCHMARK(BM_PaintMappingGraphs)->Args({900, 520})->Args({722, 422})->Unit(benchmark::kMillisecond);

void BM_PaintAdvMapGraph(benchmark::State& state) {
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  map_2d_t d;
  graph_sample::fill(d);
  map_23d_t a;
  const mapping_view_t view = graph_sample::view();
  graph_sample::fill_trace(a, view);
  const graph_metrics_t settings = adv_settings_metrics(size.width(), size.height());
  const mapping_texts_t texts;
  const QFont font = graph_font();
  for (auto _ : state) {
    paint_adv_map_graph(a, d, view, settings, texts, font, size);
    benchmark::DoNotOptimize(a.graph_bitmap.constBits());
  }
}
BENCHMARK(BM_PaintAdvMapGraph)->Args({410, 110})->Args({329, 89})->Unit(benchmark::kMillisecond);

// The advanced map graph as a driving engine's live point drags its window
// along a few hundredths of a ms at each poll: the graph is drawn anew at
// almost every one.
void BM_FollowAdvMapGraph(benchmark::State& state) {
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  map_2d_t d;
  graph_sample::fill(d);
  map_23d_t a;
  a.init();
  mapping_view_t view = graph_sample::view();
  const graph_metrics_t settings = adv_settings_metrics(size.width(), size.height());
  const mapping_texts_t texts;
  const QFont font = graph_font();
  int poll = 0;
  for (auto _ : state) {
    // Sweeps from 6.0 in steps of 0.025 up to 8.975 at poll 119, then jumps back to 6.0 at poll
    // 120.
    view.ref_inj_time = 6.0L + 0.025L * (poll++ % 120);
    view.manifold_pressure = graph_sample::petrol_line(view.ref_inj_time);
    // The same point goes in ten times per poll, and these pushes are timed too.
    for (int k = 0; k < 10; ++k) a.push_live(rpoint2d_t(view.ref_inj_time, view.manifold_pressure));
    paint_adv_map_graph(a, d, view, settings, texts, font, size);
    benchmark::DoNotOptimize(a.graph_bitmap.constBits());
  }
}
BENCHMARK(BM_FollowAdvMapGraph)->Args({410, 110})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Initialize takes the flags it knows out of argv, so whatever is left counts as unrecognized
  // and ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
