// The layout table of the welcome page: seven picture buttons, each with its
// picture eight pixels inside it, and the check box that keeps the page as
// the start screen. Every row has one breakpoint (proportional scaling).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/plain_layout_row.h"
#include "layout/widget_layout.h"

class QWidget;

using welcome_layout_row_t = plain_layout_row_t;

inline constexpr std::int32_t welcome_design_width = 730;
inline constexpr std::int32_t welcome_design_height = 579;

// Rows in table order: each button, then its picture, then the check box.
std::span<const welcome_layout_row_t> welcome_layout_rows();

// Registers every row with `root`, controls found by object name under
// TabWelcome; a missing control throws std::logic_error naming it.
void init_layout_tab_welcome(hierarhic_control_resizer_t& root, QWidget* TabWelcome);
