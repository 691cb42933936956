// The 3D windows under a display (Xvfb with Mesa's software OpenGL): one
// paint of the mapping 3D window with all three plots at 800 x 600 (in a
// still view and while the plots turn), with the processor time of the whole
// process beside the main thread's; one tick with a live frame (with and
// without the resampling of every twelfth poll), and building the 255 glyph
// lists of a control; the window's paint beside its floor, Qt's own OpenGL
// window drawing the same three plots. With VIEW3D_BENCH_FRAMES=<folder> it
// writes the plots' pictures for many views instead (see write_frames).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

#include <GL/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/gl_floor_window.h"

#include "link/blocks.h"
#include "link/param_image.h"
#include "link/readings_fields.h"
#include "shell/part_contract.h"
#include "view3d/gl_control.h"
#include "view3d/gl_shared.h"
#include "view3d/gl_surface.h"
#include "view3d/map3d_form.h"
#include "view3d/mapping3d_form.h"
#include "view3d/plot_paint.h"

namespace {

QApplication& bench_app() {
  static int argc = 1;
  static char name[] = "view3d_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// The processor time of the whole process (the drawing threads and Mesa's
// rasterizer threads included), in milliseconds.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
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

// Every plot's frame, and the window as the screen shows it, for a set of
// maps, views and live markers, written as PNG files into the folder named
// by VIEW3D_BENCH_FRAMES: a change to the drawing compares them before and
// after, byte for byte.
void write_frames(const std::string& folder) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) return;
  auto& m = w.model();
  TGLControl* controls[] = {w.GLControlMPG, w.GLControlMDiff, w.GLControlEnr};
  // Each view drawn three times: a view may be drawn otherwise once it stays.
  const auto shoot = [&](const std::string& name) {
    const auto save = [&](const QImage& image, const std::string& what) {
      image.save(QString::fromStdString(folder + "/" + name + "_" + what + ".png"));
    };
    for (int k = 0; k < 3; ++k) save(controls[k]->grabFramebuffer(), std::to_string(k));
    for (TGLControl* c : controls) invalidate(c);
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    QGuiApplication::sync();
    save(QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage(), "w");
    for (int k = 0; k < 3; ++k) save(controls[k]->grabFramebuffer(), std::to_string(k) + "_again");
  };
  const auto poll = [&](std::uint32_t count) {
    w.broadcast_state().tick_status = {frame_bit::live, tick_bit::timer | tick_bit::poll, count * 2 + 1, count};
    w.tick();
  };
  const auto views = [&](const std::string& map) {
    const auto saved = w.priv.rotators;
    const auto saved_pan = w.priv.pan_zooms;
    shoot(map + "_front");
    for (int step = 1; step <= 16; ++step) {
      w.priv.rotators[0].rotate(37.3f, 0, 0, 1);
      w.priv.rotators[1].rotate(-53.1f, 0, 0, 1);
      if (step % 2 == 0) {
        w.priv.rotators[0].rotate(step * 31.7f, 1, 0, 0);
        w.priv.rotators[1].rotate(step * 17.9f, 0, 1, 0);
      }
      if (step % 5 == 0) w.priv.pan_zooms[0].z() += 0.31f;
      shoot(map + "_turn" + std::to_string(step));
    }
    w.priv.pan_zooms[0] = glfpoint3d_t(0.2f, -0.1f, -1.6f);
    w.priv.pan_zooms[1] = glfpoint3d_t(-0.3f, 0.25f, -3.5f);
    shoot(map + "_panned");
    w.priv.rotators = saved;
    w.priv.pan_zooms = saved_pan;
  };
  views("grid");
  // The live markers elsewhere, a selection, the rotation sphere.
  m.data.pg.live_point = glfpoint3d_t(0.85f, 3300, 7.5f);
  m.data.enr.live_cell = point2d_t<unsigned long>(9, 5);
  m.data.enr.selection = {2, 3, 6, 11};
  w.priv.drag.drag_flags = 1;
  w.priv.drag.drag_control = w.surfaces[0];
  views("live");
  w.priv.drag = {};
  // Another map, in gas mode.
  for (unsigned i = 0; i < 128; ++i) {
    const unsigned row = i / 8, col = i % 8;
    drv::mapping_grid[i] = (row + col) % 3 ? static_cast<std::uint8_t>(40 + row * 9 - col * 4) : 0;
    drv::mapping_grid[128 + i] = row % 2 ? static_cast<std::uint8_t>(35 + row * 7 + col * 5) : 0;
  }
  drv::readings[drv::rf::fuel_state + 1] = 1;  // gas: 2 << 7, little-endian
  poll(48);
  views("other");
  drv::readings[drv::rf::fuel_state + 1] = 0;
}

// One paint of the window as the screen gets it: the three plots drawn into
// their buffers, the window composed from them and put on the display, and
// the display caught up with it. `turn`: the plots turned a step before each
// paint, as the window's Rotate box turns them.
void window_paint(benchmark::State& state, bool turn) {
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
  const double cpu0 = process_cpu_ms();
  const auto rotators = w.priv.rotators;
  for (auto _ : state) {
    if (turn)
      for (auto& r : w.priv.rotators) r.rotate(w.model().data.rotate_step, 0, 0, 1);
    // As the window asks for its plots on a tick that changed them all.
    invalidate(w.GLControlMPG);
    invalidate(w.GLControlMDiff);
    invalidate(w.GLControlEnr);
    // The update request the controls posted, delivered now.
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    QGuiApplication::sync();
  }
  state.counters["process_cpu_ms"] = benchmark::Counter(process_cpu_ms() - cpu0, benchmark::Counter::kAvgIterations);
  w.priv.rotators = rotators;
  for (int k = 0; k < 3; ++k) controls[k]->OnPaint = paints[k];
  state.counters["plots"] = benchmark::Counter(static_cast<double>(plots.load()), benchmark::Counter::kAvgIterations);
  if (const char* shot = std::getenv("VIEW3D_BENCH_SHOT"))
    QGuiApplication::primaryScreen()->grabWindow(w.winId()).save(shot);
}

void BM_MappingWindowPaint(benchmark::State& state) { window_paint(state, false); }
BENCHMARK(BM_MappingWindowPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MappingWindowPaintTurning(benchmark::State& state) { window_paint(state, true); }
BENCHMARK(BM_MappingWindowPaintTurning)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The three plots into their own buffers only, each waited for.
void BM_ThreePlotsRender(benchmark::State& state) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    w.GLControlMPG->render_frame();
    w.GLControlMDiff->render_frame();
    w.GLControlEnr->render_frame();
  }
  state.counters["process_cpu_ms"] = benchmark::Counter(process_cpu_ms() - cpu0, benchmark::Counter::kAvgIterations);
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

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The mapping window's paint at 800 x 600 beside its floor: Qt's OpenGL
// window at the same size, one context (sharing the plots' display lists),
// drawing the same three plots (each control's own scene at its place and
// size) straight into its back buffer and swapping it onto the display. Seven
// interleaved pairs of ten paints each; the medians, the median of the
// pairs' ratios and the load beside them.
void BM_PaintAgainstFloor(benchmark::State& state) {
  TMapping3DForm& w = window();
  if (!w.GLControlEnr || !w.GLControlEnr->GLInitSuccess()) {
    state.SkipWithError("no OpenGL");
    return;
  }
  TGLControl* controls[] = {w.GLControlMPG, w.GLControlMDiff, w.GLControlEnr};
  gl_floor_window_t floor(gl_shared::context());
  floor.init = [] { init_gl_state(); };
  floor.scene = [&](int, int height) {
    glEnable(GL_SCISSOR_TEST);
    for (TGLControl* c : controls) {
      const QRect r(c->mapTo(&w, QPoint()), c->size());
      const int y = height - r.y() - r.height();
      glViewport(r.x(), y, r.width(), r.height());
      glScissor(r.x(), y, r.width(), r.height());
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      c->OnSetProjection(c, static_cast<float>(r.width()), static_cast<float>(r.height()));
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      c->OnPaint(c);
    }
    glDisable(GL_SCISSOR_TEST);
  };
  floor.resize(w.size());
  floor.show();
  if (!QTest::qWaitForWindowExposed(&floor)) {
    state.SkipWithError("the floor window did not show");
    return;
  }
  constexpr int pairs = 7, paints = 10;
  const auto program_paints = [&] {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < paints; ++k) {
      for (TGLControl* c : controls) invalidate(c);
      QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
      QGuiApplication::sync();
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6 / paints;
  };
  const auto floor_paints = [&] {
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < paints; ++k) {
      floor.paint_now();
      QGuiApplication::sync();
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e6 / paints;
  };
  program_paints();  // both warmed up: lists compiled, buffers made
  floor_paints();
  std::vector<double> program, bare, ratios;
  for (auto _ : state) {
    for (int k = 0; k < pairs; ++k) {
      program.push_back(program_paints());
      bare.push_back(floor_paints());
      ratios.push_back(program.back() / bare.back());
    }
  }
  state.counters["program_ms"] = median_of(program);
  state.counters["floor_ms"] = median_of(bare);
  state.counters["x_floor"] = median_of(ratios);
  state.counters["floor_frames"] = floor.frames;
  state.counters["load_avg_1min"] = [] {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
  }();
  if (const char* shot = std::getenv("VIEW3D_BENCH_FLOOR_SHOT")) floor.grabFramebuffer().save(shot);
}
BENCHMARK(BM_PaintAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const char* folder = std::getenv("VIEW3D_BENCH_FRAMES")) {
    write_frames(folder);
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
