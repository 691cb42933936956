// Cost of the parameter accessors and of building the default set.
//
// The link's pauses are real sleeps; this program replaces drv::pause_ms
// with an empty one (its own definition wins over the library's) so that a
// setter's own work is measured, not the milliseconds the controller needs.
// No port is open: a frame is built and its write fails at once.
#include <benchmark/benchmark.h>

#include "link/blocks.h"
#include "link/map_axes.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/pause.h"

namespace drv {
void pause_ms(unsigned) {}
}  // namespace drv

namespace {

// A value that changes on every call: convert, store and send.
void setter_changed(benchmark::State& state) {
  drv::load_defaults(1);
  double ms = 1.0;
  for (auto _ : state) {
    ms = ms == 1.0 ? 2.0 : 1.0;
    benchmark::DoNotOptimize(drv::set_min_inj(ms));
  }
}
BENCHMARK(setter_changed);

// The page-refresh path: an unchanged value only reads and compares.
void setter_unchanged(benchmark::State& state) {
  drv::load_defaults(1);
  drv::set_min_inj(1.0);
  for (auto _ : state) benchmark::DoNotOptimize(drv::set_min_inj(1.0));
}
BENCHMARK(setter_unchanged);

void flag_setter_changed(benchmark::State& state) {
  drv::load_defaults(1);
  bool on = false;
  for (auto _ : state) {
    on = !on;
    benchmark::DoNotOptimize(drv::set_silent_mode(on));
  }
}
BENCHMARK(flag_setter_changed);

void rpm_getter(benchmark::State& state) {
  drv::load_defaults(1);
  for (auto _ : state) benchmark::DoNotOptimize(drv::get_switch_rpm());
}
BENCHMARK(rpm_getter);

void inj_time_cell_search(benchmark::State& state) {
  drv::load_defaults(1);
  double ms = 0;
  for (auto _ : state) {
    ms = ms > 17 ? 0 : ms + 0.37;
    benchmark::DoNotOptimize(drv::find_inj_time_cell(ms, true));
  }
}
BENCHMARK(inj_time_cell_search);

// The whole default set into the staging image (flag 0) and into the image.
void defaults_build(benchmark::State& state) {
  const auto flag = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) {
    drv::load_defaults(flag);
    benchmark::DoNotOptimize(drv::staging_image.data());
  }
}
BENCHMARK(defaults_build)->Arg(0)->Arg(1);

}  // namespace
