/*
 * Loads the mapping page's tables into the layout root: first the control rows, then the named
 * streams, which hang on the paint boxes' own entries.
 */
#include "layout/mapping_tab_layout.h"

#include <string>

#include "layout/table_feeder.h"

void init_layout_tab_adjustment(hierarhic_control_resizer_t& root, QWidget* TabAdjustment) {
  table_feeder_t<mapping_layout_row_t> feeder(
      root, TabAdjustment,
      {"mapping page layout", "no TabAdjustment", [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
         if (std::string(parent) == "TabAdjustment") return std::array{mapping_design_width, mapping_design_height};
         return std::nullopt;
       }});
  feeder.add(mapping_layout_rows());
  for (const mapping_named_stream_t& n : mapping_named_streams()) {
    const auto channels = static_cast<unsigned>(n.h.size());
    // The channel count comes from h alone, so v has to list as many values.
    if (n.v.size() != n.h.size()) feeder.fail(std::string(n.name) + " lists rows of two lengths");
    auto& s = root[feeder.find(n.owner)].get_named(n.name, channels, 1);
    // With 15 channels and first_min 2, channels 2 to 14 are flagged; with 22 channels and
    // first_min 99 the loop flags none.
    for (std::int32_t c = n.first_min; c < static_cast<std::int32_t>(channels); ++c) s.set_min_flag(c, 1);
    s.h().add_row(n.h_key, n.h);
    s.v().add_row(n.v_key, n.v);
  }
}
