// The layout tables of the left button bar (PanelLeft) and of the bottom
// status panel (PanelDown with its sub-panels and status line), as data.
// Every row has one breakpoint: the controls scale with their parent.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

// One managed control. `parent` is the layout parent whose extent keys the
// rows (not always the Qt parent: a lamp sits in its own small panel but is
// keyed by the sub-panel). A copied stream lists the source's values again,
// and they must match. `share` joins another control's association: the
// control gets that control's computed bounds inside its own Qt parent.
// `led` is channel 3 (lamp width in h, lamp height in v); `led_min` makes the
// lamp follow the smaller of the two ratios.
struct panel_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;
  const char* h_copy = nullptr;
  const char* v_copy = nullptr;
  const char* share = nullptr;
  std::array<std::int32_t, 2> led{};  // width, height
  bool led_min = false;
};

std::span<const panel_layout_row_t> left_menu_layout_rows();
std::span<const panel_layout_row_t> down_panel_layout_rows();

// Registers the rows with `root`, finding the controls by name under `top`
// (the window's PanelAll). A missing control or a row that breaks the
// table's rules throws std::logic_error naming it.
void init_layout_left_menu(hierarhic_control_resizer_t& root, QWidget* top);
void init_layout_down_panel(hierarhic_control_resizer_t& root, QWidget* top);
