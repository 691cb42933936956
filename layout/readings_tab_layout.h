// The layout table of the readings page: its two halves, the instruments
// above, the oscilloscope's boxes and selectors below, and the two named
// streams that size the dial meters' fonts. Every row has one breakpoint
// (proportional scaling); rows are data, fed to the layout root in order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

struct readings_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;   // whole stream copied from this earlier sibling
  const char* v_copy = nullptr;
  std::array<std::int32_t, 2> led{};  // LED lamp width (h) and height (v)
};

// A named stream of PanelReadings' resizer, created right after `after`'s row.
struct readings_named_stream_t {
  const char* name;
  const char* after;
  std::array<std::int32_t, 2> h, v;  // channel 0 and 1 at the design keys
};

inline constexpr std::int32_t readings_design_width = 730;
inline constexpr std::int32_t readings_design_height = 579;

std::span<const readings_layout_row_t> readings_layout_rows();
std::span<const readings_named_stream_t> readings_named_streams();

// The design extent a parent's children are keyed to.
std::array<std::int32_t, 2> readings_parent_keys(const char* parent);

// Registers every row with `root`, controls found by object name under
// TabReadings. A missing control or a copy that lists other values than its
// source throws std::logic_error naming it.
void init_layout_tab_readings(hierarhic_control_resizer_t& root, QWidget* TabReadings);
