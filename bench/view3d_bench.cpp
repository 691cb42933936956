// The 3D windows under a display (Xvfb with Mesa's software OpenGL): one
// paint of the mapping 3D window with all three plots at 800 x 600, one
// tick with a live frame (with and without the resampling of every twelfth
// poll), and building the 255 glyph lists of a control.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "link/blocks.h"
#include "link/param_image.h"
#include "shell/part_contract.h"
#include "view3d/gl_control.h"
#include "view3d/gl_surface.h"
#include "view3d/map3d_form.h"
#include "view3d/mapping3d_form.h"

namespace {

QApplication& bench_app() {
  static int argc = 1;
  static char name[] = "view3d_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The mapping window at its design size with learned grids on both fuels.
TMapping3DForm& window() {
  static std::unique_ptr<TMapping3DForm> w = [] {
    bench_app();
    drv::load_defaults(1);
    for (unsigned i = 0; i < 128; ++i) {
      const unsigned row = i / 8, col = i % 8;
      const bool learned = row >= 1 && row <= 12 && col <= 6;
      drv::mapping_grid[i] = learned ? static_cast<std::uint8_t>(20 + row * 6 + col * 3) : 0;
      drv::mapping_grid[128 + i] = learned ? static_cast<std::uint8_t>(18 + row * 6 + col * 2) : 0;
    }
    auto f = std::make_unique<TMapping3DForm>(nullptr);
    Mapping3DForm = f.get();
    f->resize(800, 600);
    f->show();
    if (!QTest::qWaitForWindowExposed(f.get())) return f;  // the benchmarks then report no OpenGL
    f->broadcast_state().change_mask = change_bit::go_unconnected;
    f->update();
    f->broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, 2, 12};
    f->tick();
    (void)QTest::qWaitFor([&] { return f->GLControlEnr && f->GLControlEnr->GLInitSuccess() && f->GLControlMPG->GLInitSuccess() &&
                                 f->GLControlMDiff->GLInitSuccess(); }, 20000);
    return f;
  }();
  return *w;
}

// One paint of the window as the screen gets it: the three plots drawn into
// their buffers, the window composed from them and put on the display, and
// the display caught up with it.
void BM_MappingWindowPaint(benchmark::State& state) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  // The plots drawn, counted, so that a paint that skipped them shows.
  std::atomic<std::int64_t> plots = 0;  // counted from the threads that draw them
  std::array<TGLControl::notify_t, 3> paints;
  TGLControl* controls[] = {w.GLControlMPG, w.GLControlMDiff, w.GLControlEnr};
  for (int k = 0; k < 3; ++k) {
    paints[k] = controls[k]->OnPaint;
    controls[k]->OnPaint = [&plots, paint = paints[k]](TGLControl* c) {
      ++plots;
      paint(c);
    };
  }
  for (auto _ : state) {
    // As the window asks for its plots on a tick that changed them all.
    invalidate(w.GLControlMPG);
    invalidate(w.GLControlMDiff);
    invalidate(w.GLControlEnr);
    // The update request the controls posted, delivered now.
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    QGuiApplication::sync();
  }
  for (int k = 0; k < 3; ++k) controls[k]->OnPaint = paints[k];
  state.counters["plots"] = benchmark::Counter(static_cast<double>(plots.load()), benchmark::Counter::kAvgIterations);
  if (const char* shot = std::getenv("VIEW3D_BENCH_SHOT"))
    QGuiApplication::primaryScreen()->grabWindow(w.winId()).save(shot);
}
BENCHMARK(BM_MappingWindowPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The three plots into their own buffers only, each waited for.
void BM_ThreePlotsRender(benchmark::State& state) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  for (auto _ : state) {
    w.GLControlMPG->render_frame();
    w.GLControlMDiff->render_frame();
    w.GLControlEnr->render_frame();
  }
}
BENCHMARK(BM_ThreePlotsRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each plot alone, to see where a paint goes.
void BM_PlotPaint(benchmark::State& state) {
  TMapping3DForm& w = window();
  TGLControl* c[] = {w.GLControlMPG, w.GLControlMDiff, w.GLControlEnr};
  TGLControl* control = c[state.range(0)];
  if (!control || !control->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  for (auto _ : state) control->render_frame();
}
BENCHMARK(BM_PlotPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void tick_bench(benchmark::State& state, std::uint32_t poll) {
  TMapping3DForm& w = window();
  std::uint32_t tick = 1;
  for (auto _ : state) {
    w.broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, tick += 2, poll};
    w.tick();
  }
  QApplication::processEvents();
}

void BM_TickLiveFrame(benchmark::State& state) { tick_bench(state, 13); }
BENCHMARK(BM_TickLiveFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TickLiveFrameResampling(benchmark::State& state) { tick_bench(state, 24); }
BENCHMARK(BM_TickLiveFrameResampling)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GlyphLists(benchmark::State& state) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  for (auto _ : state) w.GLControlEnr->rebuild_glyphs();
  state.counters["build_ms"] = w.GLControlEnr->glyph_build_ms();
}
BENCHMARK(BM_GlyphLists)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
