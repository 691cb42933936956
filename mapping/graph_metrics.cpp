// The design values of the graphs' named layout streams, scaled as the layout
// tables scale them.
#include <algorithm>

#include "link/connection.h"
#include "link/map_axes.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "mapping/mapping_paint.h"

namespace {

// One layout's design size and its lengths per channel, across in h and down in v. Both lists must
// be equally long, since scale counts by h and reads v at the same index.
struct design_t {
  int key_w, key_h;
  std::vector<long double> h, v;
  int min_from, min_to;  // channels that take the smaller ratio (inclusive); -1 for none
};

graph_metrics_t scale(const design_t& d, int w, int h) {
  const long double rx = static_cast<long double>(w) / d.key_w;
  const long double ry = static_cast<long double>(h) / d.key_h;
  graph_metrics_t m;
  m.h.resize(d.h.size());
  m.v.resize(d.v.size());
  for (std::size_t k = 0; k < d.h.size(); ++k) {
    long double x = d.h[k] * rx, y = d.v[k] * ry;
    // Keeps these channels equal in both directions when the window is stretched. At 1444 x 423
    // the settings ratios are 2 and 1, so a design length of 12 becomes 12 both ways, not 24
    // across.
    if (static_cast<int>(k) >= d.min_from && static_cast<int>(k) <= d.min_to) x = y = std::min(x, y);
    m.h[k] = x;
    m.v[k] = y;
  }
  return m;
}

}  // namespace

graph_metrics_t mapping_settings_metrics(int w, int h) {
  static const std::vector<long double> ch{40, 637, 12, 3, 2, 6, 6, 3, 3, 30, 3, 7, 8, 2, 3};
  std::vector<long double> cv = ch;
  // Only the first two channels differ between across and down; the rest must stay equal for the
  // smaller ratio to apply.
  cv[0] = 20;
  cv[1] = 365;
  return scale(design_t{722, 423, ch, cv, 2, 14}, w, h);
}

graph_metrics_t mapping_legend_metrics(int w, int h) {
  static const std::vector<long double> ch{50, 150, 160, 10, 10, 10, 5, 20, 35, 0, 40,
                                           50, 10, 10, 0, 40, 12, 33, 50, 0, 40, 50};
  static const std::vector<long double> cv{0, 90, 105, 0, 20, 40, 0, 11, 0, 5, 5,
                                           0, 70, 88, 0, 0, 0, 0, 0, 0, 0, 0};
  // An index never lies within -1..-1, so every legend channel keeps its own direction's ratio.
  return scale(design_t{722, 423, ch, cv, -1, -1}, w, h);
}

graph_metrics_t adv_settings_metrics(int w, int h) {
  static const std::vector<long double> ch{10, 273, 8, 2, 2, 0, 0, 2, 2, 20, 0, 4, 0, 1, 2};
  std::vector<long double> cv = ch;
  cv[0] = 0;
  cv[1] = 73;
  return scale(design_t{329, 89, ch, cv, 2, 14}, w, h);
}

mapping_view_t mapping_view_from_link(bool recording_loaded, std::int32_t live_inj_cell) {
  mapping_view_t v;
  for (unsigned i = 0; i < v.inj_axis.size(); ++i) v.inj_axis[i] = drv::get_inj_time_axis(i);
  // The link numbers the map points from 1, the view's array from 0.
  for (unsigned i = 1; i <= 16; ++i) v.map[i - 1] = drv::get_map_correction(i);
  v.map_min = drv::map_correction_min();
  v.map_max = drv::map_correction_max();
  v.turbo = drv::get_turbo();
  v.gas_mode = drv::is_gas_mode();
  v.live = drv::is_online() || recording_loaded;
  v.manifold_pressure = drv::get_manifold_pressure();
  v.ref_inj_time = drv::get_ref_inj_time(true);
  v.live_inj_cell = live_inj_cell;
  // Asks the link at the time it is called, while the other fields hold what was read when the
  // view was built.
  v.cell_of = [](long double ms) { return drv::find_inj_time_cell(static_cast<double>(ms), false); };
  return v;
}
