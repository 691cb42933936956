// The painters of the mapping page's two graphs: the mapping graphs
// (correction map, proposal, samples, fitted curves, live point, pointer
// readout, legend) and the advanced map graph (a window that follows the live
// point). Each draws into its data's graph_bitmap at the given size; the page
// copies that onto the paint box in one piece. Qt Gui only.
#pragma once

#include <QFont>
#include <QRegion>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "mapping/mapping_data.h"

// Outputs of one named layout stream ("Settings", "LegendCor-"): h[k] over
// the paint box's width, v[k] over its height. Missing channels read 0.
struct graph_metrics_t {
  std::vector<long double> h;
  std::vector<long double> v;
  long double hk(std::size_t k) const { return k < h.size() ? h[k] : 0; }
  long double vk(std::size_t k) const { return k < v.size() ? v[k] : 0; }
};

// The design values of the three streams scaled to a paint box of w x h, as
// the layout tables compute them (channels 2..14 of "Settings" take the
// smaller ratio). For tests and benchmarks; the page reads the layout's own.
graph_metrics_t mapping_settings_metrics(int w, int h);
graph_metrics_t mapping_legend_metrics(int w, int h);
graph_metrics_t adv_settings_metrics(int w, int h);

// What the graphs show of the controller, read once per paint.
struct mapping_view_t {
  std::array<long double, 18> inj_axis{};  // breakpoints 0..17 in ms
  std::array<std::int32_t, 16> map{};      // cells 1..16 in %
  std::int32_t map_min = -40;
  std::int32_t map_max = 80;
  bool turbo = false;
  bool gas_mode = false;
  bool live = false;  // online, or a drive recording loaded
  long double manifold_pressure = 0;  // bar
  long double ref_inj_time = 0;       // petrol, ms
  std::int32_t live_inj_cell = 1;     // not limited (up to 17)
  // The 1-based map cell of a time (drv::find_inj_time_cell(ms, false));
  // when empty, a search over inj_axis 1..15.
  std::function<std::int32_t(long double)> cell_of;
};
mapping_view_t mapping_view_from_link(bool recording_loaded, std::int32_t live_inj_cell);

// The language's texts the graphs show.
struct mapping_texts_t {
  QString legend = "legend";
  QString petrol = "petrol";
  QString gas = "gas";
  QString current_correction = "current correction";
  QString calculated_correction = "calculated correction";
  QString ms = "ms";
  QString percent = "%";
  QString bar = "bar";
};

// Draws the mapping graphs into d.graph_bitmap (size w x h); `font` is the
// paint box's font, sized by the metrics. Returns where the picture may differ
// from what it held before: the whole picture when it was drawn anew, else
// the places of the live point and the legend, before and now, and the
// strips of the live marks when only they moved.
QRegion paint_mapping_graphs(map_2d_t& d, const mapping_view_t& view, const graph_metrics_t& settings,
                          const graph_metrics_t& legend, const mapping_texts_t& texts, const QFont& font,
                          QSize size);

// The advanced map graph's window follows the live trace (a.live_mark): at
// every poll, painted or not, so that where it stands does not depend on how
// often the graph was painted. A paint after it finds the window in place.
void follow_live_trace(map_23d_t& a, const map_2d_t& d, long double axis_end, bool turbo);

// Draws the advanced map graph into a.graph_bitmap, moving a.live_mark as the
// window follows the live point. Returns where the picture may differ from
// what it held before: the whole picture when it was drawn anew, else where
// the live dot was and is.
QRegion paint_adv_map_graph(map_23d_t& a, const map_2d_t& d, const mapping_view_t& view,
                            const graph_metrics_t& settings, const mapping_texts_t& texts, const QFont& font,
                            QSize size);
