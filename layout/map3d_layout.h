// The layout tables of the 3D windows: the mapping 3D window (design client
// 800 x 600) and the windows of one 3D view, the enlarged views and the OBD
// view (400 x 300). A row gives one or two breakpoints per direction, each
// at the parent's design extent with the control's position, extent and
// font height; the window's own entry lays out at its client size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

struct map3d_layout_row_t {
  const char* parent;
  const char* control;
  // {parent extent, position, extent, font}; a second breakpoint with
  // parent extent 0 is absent.
  std::array<std::array<std::int32_t, 4>, 2> h;
  std::array<std::array<std::int32_t, 4>, 2> v;
};

std::span<const map3d_layout_row_t> mapping3d_layout_rows();
std::span<const map3d_layout_row_t> map3d_view_layout_rows();

// Registers the rows with `root` (the form's own entry at its client size)
// and closes it. Controls are found by object name under `form`; a missing
// one throws std::logic_error naming it.
void init_layout_map3d(hierarhic_control_resizer_t& root, QWidget* form, std::span<const map3d_layout_row_t> rows);
