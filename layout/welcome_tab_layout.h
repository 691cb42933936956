// The layout table of the welcome page: seven picture buttons, each with its
// picture eight pixels inside it, and the check box that keeps the page as
// the start screen. Every row has one breakpoint (proportional scaling).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

struct welcome_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;   // never used by this table
  const char* v_copy = nullptr;
  std::array<std::int32_t, 2> led{};
};

inline constexpr std::int32_t welcome_design_width = 730;
inline constexpr std::int32_t welcome_design_height = 579;

// Rows in table order: each button, then its picture, then the check box.
std::span<const welcome_layout_row_t> welcome_layout_rows();

// Registers every row with `root`, controls found by object name under
// TabWelcome; a missing control throws std::logic_error naming it.
void init_layout_tab_welcome(hierarhic_control_resizer_t& root, QWidget* TabWelcome);
