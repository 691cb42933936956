/*
 * Hands the advanced page's rows to a table feeder bound to the layout root and the page.
 */
#include "layout/advanced_tab_layout.h"

#include <string>

#include "layout/table_feeder.h"

void init_layout_tab_advanced(hierarhic_control_resizer_t& root, QWidget* TabAdvanced) {
  table_feeder_t<advanced_layout_row_t> feeder(
      root, TabAdvanced,
      {"advanced page layout", "no TabAdvanced", [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
         // Comparing through std::string matches the name's characters, not the pointers.
         if (std::string(parent) == "TabAdvanced") return std::array{advanced_design_width, advanced_design_height};
         return std::nullopt;
       }});
  feeder.add(advanced_layout_rows());
}
