// The layout table of the advanced page: every managed control of its two
// sheets with its rows, fed to the main window's layout root once at
// start-up. Every row has a single breakpoint, so the page scales
// proportionally. The group boxes lie on the sheets but are keyed to the
// page control's extent; each box keys its own controls.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

// One managed control. `h_extra`/`v_extra` are channels 3 and 4 of a grid
// (cell size and outline width).
struct advanced_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;
  const char* v_copy = nullptr;
  std::array<std::int32_t, 2> h_extra{};
  std::array<std::int32_t, 2> v_extra{};
};

inline constexpr std::int32_t advanced_design_width = 730;
inline constexpr std::int32_t advanced_design_height = 579;

std::span<const advanced_layout_row_t> advanced_layout_rows();

// Registers every row with `root`; the controls are found by object name
// under `TabAdvanced`. A missing control throws std::logic_error naming it.
void init_layout_tab_advanced(hierarhic_control_resizer_t& root, QWidget* TabAdvanced);
