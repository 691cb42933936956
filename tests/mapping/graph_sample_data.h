// A small fixed data set for the mapping graphs: a 1-20 ms axis, a shaped
// correction map, learned petrol and gas samples along a plausible load line
// with their fits, a proposal and a live point. Shared by the painter tests
// and the paint benchmark.
#pragma once

#include <cmath>

#include "mapping/learned_input.h"
#include "mapping/map_16x8_presets.h"
#include "mapping/mapping_data.h"
#include "mapping/mapping_paint.h"

namespace graph_sample {

// Pressure of the load line at a petrol time.
inline long double petrol_line(long double ms) { return 0.1L + 0.085L * (ms - 1) + 0.0012L * (ms - 1) * (ms - 6); }

inline mapping_view_t view(bool live = true, bool gas_mode = false, bool turbo = false) {
  mapping_view_t v;
  const inj_time_preset_t& axis = *inj_time_preset(10);  // 1.0 .. 20 ms
  v.inj_axis[0] = 0;
  for (int i = 1; i <= 16; ++i) v.inj_axis[i] = axis.ms[i - 1];
  v.inj_axis[17] = 1.1L * v.inj_axis[16];
  v.map = {-6, -4, 0, 3, 6, 9, 11, 12, 10, 8, 5, 3, 1, 0, -2, -3};
  v.turbo = turbo;
  v.gas_mode = gas_mode;
  v.live = live;
  v.manifold_pressure = 0.47L;
  v.ref_inj_time = 5.3L;
  v.live_inj_cell = 6;  // 5.0 .. 6.0 ms
  return v;
}

inline learned_table_t learned(bool turbo = false) {
  learned_table_t t = empty_learned_table(turbo);
  for (unsigned i = 6; i < learned_table_t::entries; ++i) {
    const long double p = t.pressure[i];
    // Invert the load line by bisection: the time at which it reaches p.
    long double lo = 1, hi = 40;
    for (int k = 0; k < 60; ++k) {
      const long double mid = (lo + hi) / 2;
      (petrol_line(mid) < p ? lo : hi) = mid;
    }
    const long double wobble = 0.08L * std::sin(1.7L * i);
    t.has_petrol[i] = t.has_gas[i] = true;
    t.petrol[i] = lo + wobble;
    t.gas[i] = 1.05L * lo - wobble;
  }
  return t;
}

// Fills the page's data as after a minute of live frames and a calculated map.
inline void fill(map_2d_t& d, bool turbo = false) {
  d.init();
  fill_measure_tables(learned(turbo), d.petrol_table, d.gas_table);
  d.petrol_fit_ok = d.petrol_table.fit_polynomial(d.petrol_coeffs);
  d.gas_fit_ok = d.gas_table.fit_polynomial(d.gas_coeffs);
  const mapping_view_t v = view();
  for (int k = 1; k <= 16; ++k) d.proposal[k] = v.map[k - 1] + (k > 4 && k < 12 ? 6 : -2);
  d.proposal[0] = d.proposal[1];
  d.proposal[17] = d.proposal[16];
  d.proposal_ready = true;
}

inline void fill_trace(map_23d_t& a, const mapping_view_t& v) {
  a.init();
  for (int i = 0; i < 10; ++i) {
    a.push_live(rpoint2d_t(v.ref_inj_time - 0.05L * (9 - i), v.manifold_pressure - 0.004L * (9 - i)));
  }
}

}  // namespace graph_sample
