/*
 * Feeds the adaptation page's rows to the layout root through a table feeder, whose callback gives
 * the design extent for TabAdaptation and nullopt for any other parent.
 */
#include "layout/adaptation_tab_layout.h"

#include <string>

#include "layout/table_feeder.h"

void init_layout_tab_adaptation(hierarhic_control_resizer_t& root, QWidget* TabAdaptation) {
  table_feeder_t<adaptation_layout_row_t> feeder(
      root, TabAdaptation,
      {"adaptation page layout", "no TabAdaptation", [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
         if (std::string(parent) == "TabAdaptation") return std::array{adaptation_design_width, adaptation_design_height};
         return std::nullopt;
       }});
  feeder.add(adaptation_layout_rows());
}
