// The layout table of the adaptation page: the wizard's buttons, progress
// bar and step text on the page, the two means in PanelAdaptInjT and the
// nozzle bar in PanelAdaptNozzle. Every row has one breakpoint (proportional
// scaling); rows are data, fed to the layout root in table order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/plain_layout_row.h"
#include "layout/widget_layout.h"

class QWidget;

using adaptation_layout_row_t = plain_layout_row_t;

inline constexpr std::int32_t adaptation_design_width = 730;
inline constexpr std::int32_t adaptation_design_height = 579;

std::span<const adaptation_layout_row_t> adaptation_layout_rows();

// Registers every row with `root`, controls found by object name under
// TabAdaptation; a missing control throws std::logic_error naming it.
void init_layout_tab_adaptation(hierarhic_control_resizer_t& root, QWidget* TabAdaptation);
