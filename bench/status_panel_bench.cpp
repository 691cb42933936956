// One live tick of the status panel, with readings that change on every tick
// so that every bar, lamp and text really takes a new value.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "link/blocks.h"
#include "readings/status_panel.h"
#include "tools/ecu_sim/live_block.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

void BM_StatusPanelLiveTick(benchmark::State& st) {
  QWidget down;
  down.setObjectName("PanelDown");
  for (int k = 1; k <= 6; ++k) (new QWidget(&down))->setObjectName(QString("PanelP%1").arg(k));
  (new QPushButton(down.findChild<QWidget*>("PanelP1")))->setObjectName("BitBtn1");
  (new QProgressBar(&down))->setObjectName("ProgressBar1");
  auto* status = new QWidget(&down);
  status->setObjectName("PanelStatus");
  (new QLabel(status))->setObjectName("LabelFirmSoft");
  stub_part_t part;
  status_panel_t panel(&down, part, {});
  panel.init();
  part.change_mask = change_bit::go_unconnected;
  panel.update();

  // Two blocks from the simulator's engine model, taken in turn.
  ecu_sim::live_block engine(7);
  ecu_sim::live_inputs in;
  in.fuel = ecu_sim::fuel_mode::gas;
  std::array<ecu_sim::readings_block, 2> blocks{};
  for (int i = 0; i < 40; ++i) blocks[0] = engine.step(in);
  blocks[1] = engine.step(in);
  tick_status_t ts;
  ts.frame_bits = frame_bit::live;
  std::size_t n = 0;
  for (auto _ : st) {
    drv::readings = blocks[n++ & 1];
    ++ts.tick_count;
    panel.tick(ts);
  }
}
BENCHMARK(BM_StatusPanelLiveTick)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
