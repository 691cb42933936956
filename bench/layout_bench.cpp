// Computing and applying the layout of a window the size of the main window
// with all its pages: the frame, the left menu, the status panel and seven
// pages of panels holding labels, combo boxes, spin boxes, bars, check
// boxes, buttons, LEDs and grids, about 1050 laid-out controls in all. Each pass alternates between two
// window sizes, so that every control really moves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <memory>

#include "layout/main_layout.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

QApplication& bench_app() {
  static int argc = 1;
  static char name[] = "layout_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct window_t {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  main_layout_t layout;
  int controls = 0;

  // One laid-out control at its design bounds within a parent of design size pw x ph.
  template <class W>
  W* add(QWidget* parent, QWidget* qt_parent, int pw, int ph, QRect r, int font, int cell = 0) {
    auto* w = new W(qt_parent);
    auto& a = layout[parent][w];
    const unsigned n = a.streams().channels();
    std::array<std::int32_t, 5> hv{r.x(), r.width(), font, cell, 1};
    std::array<std::int32_t, 5> vv{r.y(), r.height(), font, cell, 1};
    a.streams().h().add_row(pw, std::span(hv.data(), n));
    a.streams().v().add_row(ph, std::span(vv.data(), n));
    ++controls;
    return w;
  }

  window_t() {
    auto* all = new QWidget(form.get());
    auto* left = new QWidget(all);
    auto* down = new QWidget(all);
    auto* tabs = new QWidget(all);
    std::array<QWidget*, 7> pages{};
    for (auto& p : pages) {
      p = new QWidget(tabs);
      p->hide();
    }
    pages[0]->show();
    layout.init_frame({form.get(), all, left, down, tabs, pages[0], pages[1], pages[2], pages[3], pages[4],
                       pages[5], pages[6]});
    layout.switch_screen(main_frame::screen_t::normal);

    add<QLabel>(left, left, 74, 579, {4, 2, 41, 16}, 16);
    for (int k = 0; k < 7; ++k) {
      add<QPushButton>(left, left, 74, 579, {1, 20 + 70 * k, 72, 68}, 0);
      add<QLabel>(left, left, 74, 579, {4, 24 + 70 * k, 64, 58}, 0);
    }
    for (int k = 0; k < 6; ++k) {
      auto* p = add<QWidget>(down, down, 805, 115, {15 + 130 * k, 1, 120, 85}, 0);
      for (int j = 0; j < 4; ++j) {
        add<QLabel>(p, p, 120, 85, {0, 21 * j, 20, 20}, 18);
        add<TAbBar>(p, p, 120, 85, {22, 21 * j, 45, 20}, 20);
        add<TAbLED>(p, p, 120, 85, {70, 21 * j, 20, 20}, 0, 10);
        add<TAbHBar>(p, p, 120, 85, {92, 21 * j, 28, 20}, 14);
      }
    }
    // Each page: eight groups of six rows (caption, value control, every
    // other row a lamp) and four grids.
    for (QWidget* page : pages) {
      for (int g = 0; g < 8; ++g) {
        const QRect gr{4 + 362 * (g % 2), 4 + 110 * (g / 2), 358, 106};
        auto* group = add<QWidget>(page, page, 730, 579, gr, 0);
        for (int row = 0; row < 6; ++row) {
          const int y = 2 + 17 * row;
          const QRect value{98, y, 180, 16};
          add<QLabel>(group, group, 358, 106, {4, y, 90, 16}, 16);
          switch ((g * 6 + row) % 5) {
            case 0: add<QComboBox>(group, group, 358, 106, value, 14); break;
            case 1: add<TAbNumSpin>(group, group, 358, 106, value, 14); break;
            case 2: add<TAbBar>(group, group, 358, 106, value, 14); break;
            case 3: add<QCheckBox>(group, group, 358, 106, value, 14); break;
            default: add<QPushButton>(group, group, 358, 106, value, 14); break;
          }
          if (row % 2 == 0) add<TAbLED>(group, group, 358, 106, {300, y, 16, 16}, 0, 12);
        }
      }
      for (int k = 0; k < 4; ++k)
        add<TStringGrid>(page, page, 730, 579, {4 + 182 * k, 450, 178, 120}, 14, 40);
    }
    layout.close();
    form->resize(805, 695);
    form->show();
    QApplication::processEvents();
  }
};

void BM_ComputeAndApplyMainWindow(benchmark::State& state) {
  bench_app();
  window_t w;
  const QSize sizes[] = {{805, 695}, {1000, 768}};
  int i = 0;
  for (auto _ : state) {
    w.form->resize(sizes[i ^= 1]);
    w.layout.compute();
    w.layout.apply();
  }
  state.counters["controls"] = w.controls;
}
BENCHMARK(BM_ComputeAndApplyMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The relayout a few poll ticks after a resize: same size, nothing changes.
void BM_ComputeAndApplySameSize(benchmark::State& state) {
  bench_app();
  window_t w;
  w.form->resize(1000, 768);
  for (auto _ : state) {
    w.layout.compute();
    w.layout.apply();
  }
}
BENCHMARK(BM_ComputeAndApplySameSize)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ComputeOnly(benchmark::State& state) {
  bench_app();
  window_t w;
  for (auto _ : state) w.layout.compute();
}
BENCHMARK(BM_ComputeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
