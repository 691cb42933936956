/*
 * Passes the row tables of the left bar and the bottom panel to a table_feeder_t, which enters
 * them in the caller's layout root. The feeder gets a callback for parent extents that answers for
 * PanelLeft and PanelDown alone, as no row in these tables gives their size.
 */
#include "layout/status_panel_layout.h"

#include <map>
#include <string>

#include "layout/table_feeder.h"

namespace {

// Design extents of the frame's panels, whose own rows are the frame's.
const std::map<std::string, std::array<std::int32_t, 2>> frame_extents = {
    {"PanelLeft", {74, 579}}, {"PanelDown", {805, 115}}};

void feed(hierarhic_control_resizer_t& root, QWidget* top, std::span<const panel_layout_row_t> rows) {
  table_feeder_t<panel_layout_row_t>(root, top,
                                     {"panel layout", "no top control",
                                      [](const char* parent) -> std::optional<std::array<std::int32_t, 2>> {
                                        // The lookup builds a std::string from parent, so parent
                                        // must not be null.
                                        if (const auto it = frame_extents.find(parent); it != frame_extents.end())
                                          return it->second;
                                        // The size of another parent, such as PanelP1, stands in
                                        // its own row: 69 by 85.
                                        return std::nullopt;
                                      }})
      .add(rows);
}

}  // namespace

void init_layout_left_menu(hierarhic_control_resizer_t& root, QWidget* top) {
  feed(root, top, left_menu_layout_rows());
}

void init_layout_down_panel(hierarhic_control_resizer_t& root, QWidget* top) {
  feed(root, top, down_panel_layout_rows());
}
