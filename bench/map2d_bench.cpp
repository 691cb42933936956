// One paint of a curve window at 800 x 600: the off-screen picture with grid,
// axes, curve, points, readout and labels.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "link/param_image.h"
#include "readings/map2d_form.h"

namespace {

void BM_CurveWindowPaint(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "map2d_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  drv::load_defaults(1);
  TMap2DForm w(nullptr, static_cast<int>(state.range(0)));
  w.resize(800, 600);
  w.broadcast_state().change_mask = change_bit::image_replaced | change_bit::language_changed;
  w.update();
  w.PaintBoxPlotMouseMove(QPoint(400, 200));
  for (auto _ : state) benchmark::DoNotOptimize(w.render());
}
BENCHMARK(BM_CurveWindowPaint)->Arg(0)->Arg(7)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace
