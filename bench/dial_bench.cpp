// A dial's paint as a live reading gives it, by where its needle points: a
// needle lying nearly flat crosses many pixels in each row, where Qt would
// spread its fill over the painting threads. Process time, so that the work
// of those threads counts too.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include "bench/bench_app.h"
#include "widgets/ab_controls.h"

namespace {

// Arguments: the dial (0: half circle, 232 x 132; 1: three quarters,
// 236 x 215, the readings page's sizes at 1000 x 768) and its reading in
// tenths of a percent of the scale.
void dial_paint(benchmark::State& state) {
  bench_app();
  QWidget host;
  host.resize(300, 300);
  ab_ranged_base_t* dial = nullptr;
  if (state.range(0) == 0) {
    dial = new TAb180Meter(&host);
    dial->setGeometry(0, 0, 232, 132);
  } else {
    dial = new TAb270Meter(&host);
    dial->setGeometry(0, 0, 236, 215);
  }
  dial->setRange(0, 100);
  dial->setFormat("##0.00");
  host.show();
  QImage picture(dial->size(), QImage::Format_RGB32);
  const double value = state.range(1) / 10.0;
  dial->setValue(value);
  dial->render(&picture);  // the kept layers made
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    dial->setValue(value + (odd ? 0.01 : 0.0));
    dial->render(&picture);
  }
  state.SetLabel(state.range(0) == 0 ? "half circle" : "three quarters");
}
BENCHMARK(dial_paint)
    ->ArgsProduct({{0, 1}, {5, 30, 80, 150, 300, 500}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
