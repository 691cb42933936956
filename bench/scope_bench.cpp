// One live tick of the readings page's oscilloscope: one sample appended to
// each of four traces, then the off-screen 32-bit picture painted (white,
// grid, four traces, markers, labels). Sizes: the paint box at a 1000 x 768
// client (the page scaled by 1000/805 x 768/695: 319 high, trace area
// between two 21-pixel legend rows, font 17 pixels), 660 wide (the estimated
// design width scaled) and 907 wide (the whole scope panel, an upper bound).
// Arguments: width, and the selected trace (0 none, 3 the RPM trace drawn
// 3 pixels wide).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_app.h"
#include "readings/multiscope.h"

namespace {

const int combo[4] = {};

void BM_ScopeTick(benchmark::State& state) {
  bench_app();
  const int w = static_cast<int>(state.range(0)), h = 319, legend = 21;
  const auto selected = static_cast<std::uint32_t>(state.range(1));
  multiscope_t scope;
  std::array<scope_data_t*, 12> ch{};
  scope_setup(scope, ch);
  scope_apply_language(scope, [](std::uint32_t id) -> std::string {
    switch (id) {
      case 100280: return "ms";
      case 100286: return "V";
      case 100288: return "\xC2\xB0" "C";
      default: return "RPM";
    }
  });
  scope.set_size({w, h - 2 * legend - 3});
  scope.set_origin({0, legend}, true);
  QFont font;
  font.setPixelSize(17);
  scope_picture_t picture;
  picture.set_font(font);
  const int ids[4] = {1, 3, 7, 9};
  for (int k = 0; k < 4; ++k) ch[static_cast<std::size_t>(ids[k])]->bind(&combo[k], scope_trace_colours[static_cast<std::size_t>(k)]);
  picture.paint(scope, w, h, font, selected);
  long t = 0;
  const auto push = [&] {
    const double s = std::sin(t * 0.07), c = std::cos(t * 0.031);
    ch[1]->push(12 + 8 * s);
    ch[3]->push(2500 + 1800 * c + 300 * s);
    ch[7]->push(40 + 30 * s * c);
    ch[9]->push(13.5 + 0.8 * c);
    ++t;
  };
  for (int i = 0; i < 3 * w; ++i) push();  // full windows
  for (auto _ : state) {
    push();
    benchmark::DoNotOptimize(picture.paint(scope, w, h, font, selected).constBits());
  }
}
BENCHMARK(BM_ScopeTick)
    ->Args({660, 0})->Args({660, 3})->Args({907, 0})->Args({907, 3})
    ->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
