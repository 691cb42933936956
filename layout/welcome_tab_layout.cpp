/*
 * Feeds the welcome page's rows to the resizer through a feeder that lives for this one call.
 */
#include "layout/welcome_tab_layout.h"

#include <string>

#include "layout/table_feeder.h"

void init_layout_tab_welcome(hierarhic_control_resizer_t& root, QWidget* TabWelcome) {
  table_feeder_t<welcome_layout_row_t> feeder(
      root, TabWelcome,
      {"welcome page layout", "no TabWelcome", [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
         // TabWelcome has no row itself, so its breakpoint keys, 730 and 579, come from here.
         if (std::string(parent) == "TabWelcome") return std::array{welcome_design_width, welcome_design_height};
         return std::nullopt;
       }});
  feeder.add(welcome_layout_rows());
}
