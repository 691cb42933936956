// The mapping page at a main window of 1000 x 768: one tick of the page's
// part with a live frame (learned-sample refill, the fits every 40th tick,
// live cell and trace), and one paint of the mapping graphs (the window's
// paint box, and the painter alone on a 1000 x 768 picture).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <sys/resource.h>

#include <array>
#include <cstdlib>

#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "link/blocks.h"
#include "mapping/mapping_paint.h"
#include "tools/ecu_sim/live_block.h"
#include "widgets/paint_box.h"

namespace {

double load_average() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

// Blocks of the simulator's engine model after a long drive: learned samples
// in most bins, two live blocks to take turns.
struct drive_t {
  std::array<ecu_sim::readings_block, 2> blocks{};
  drive_t() {
    ecu_sim::live_block engine(7);
    ecu_sim::live_inputs in;
    for (int i = 0; i < 6000; ++i) {
      in.fuel = (i / 500) % 2 ? ecu_sim::fuel_mode::gas : ecu_sim::fuel_mode::petrol;
      blocks[0] = engine.step(in);
    }
    blocks[1] = engine.step(in);
    drv::mapping_table = engine.learned_table();
    drv::mapping_grid = engine.learned_grid();
  }
};

TMainForm& mapping_window() {
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1000, 768) + extra);
  w.CheckBoxShowWelcomeScr->click();
  w.MenuMappingClick();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  return w;
}

void mapping_live_tick(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = mapping_window();
  drive_t drive;
  mapping_page_t& page = *w.priv->tab_adjustment.page;
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  std::size_t n = 0;
  for (auto _ : state) {
    drv::readings = drive.blocks[n++ & 1];
    page.tick(ts);
  }
  state.counters["load_avg_1min"] = load_average();
  state.counters["petrol_fit"] = page.map_2d.petrol_fit_ok;
  destroy_windows();
}
BENCHMARK(mapping_live_tick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// 0: the window's paint box repainted at once; 1: the painter alone on a
// 1000 x 768 picture with the layout's metrics scaled to it.
void mapping_graphs_paint(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  create_windows();
  TMainForm& w = mapping_window();
  drive_t drive;
  mapping_page_t& page = *w.priv->tab_adjustment.page;
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  for (int i = 0; i < 80; ++i) {  // two rounds of fits
    drv::readings = drive.blocks[i & 1];
    page.tick(ts);
  }
  page.map_2d.proposal = {0, 0, 3, 5, 6, 8, 9, 8, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0};
  page.map_2d.proposal_ready = true;
  page.map_2d.mouse_pos = {300, 200};
  const QSize size(1000, 768);
  const graph_metrics_t settings = mapping_settings_metrics(size.width(), size.height());
  const graph_metrics_t legend = mapping_legend_metrics(size.width(), size.height());
  for (auto _ : state) {
    if (state.range(0) == 0) {
      page.PaintBoxMapowanie->repaint();
    } else {
      paint_mapping_graphs(page.map_2d, mapping_view_from_link(false, page.live_inj_cell), settings, legend,
                           page.graph_texts, page.PaintBoxMapowanie->font(), size);
    }
  }
  state.counters["box_w"] = page.PaintBoxMapowanie->width();
  state.counters["box_h"] = page.PaintBoxMapowanie->height();
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(mapping_graphs_paint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
