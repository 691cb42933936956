// The layout table of the mapping page: the strip of three main settings at
// the top, the page control with the mapping sheet (graph, 16-cell grid and
// its buttons) and the advanced map sheet (16 x 8 grid, presets, buttons and
// the small graph), and the three named streams that give the two graphs
// their plot and legend geometry. Every row has one breakpoint (proportional
// scaling); rows are data, fed to the layout root in table order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

struct mapping_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;   // whole stream copied from this earlier sibling
  const char* v_copy = nullptr;
  std::array<std::int32_t, 2> h_extra{};  // grids: column width, outline width
  std::array<std::int32_t, 2> v_extra{};  // grids: row height, outline width
};

// A named stream on a paint box's own resizer: keyed to the box's extent,
// with the channels from `first_min` on taking the smaller of both ratios.
struct mapping_named_stream_t {
  const char* owner;  // the paint box
  const char* name;
  std::int32_t h_key, v_key;
  std::int32_t first_min;  // no channel flagged when it is past the last
  std::span<const std::int32_t> h, v;
};

inline constexpr std::int32_t mapping_design_width = 730;
inline constexpr std::int32_t mapping_design_height = 579;

std::span<const mapping_layout_row_t> mapping_layout_rows();
std::span<const mapping_named_stream_t> mapping_named_streams();

// Registers every row and named stream with `root`, controls found by object
// name under TabAdjustment. A missing control or a copy that lists other
// values than its source throws std::logic_error naming it.
void init_layout_tab_adjustment(hierarhic_control_resizer_t& root, QWidget* TabAdjustment);
