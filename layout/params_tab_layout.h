// The layout table of the parameters page: every managed control of the page
// with its rows, fed to the main window's layout root once at start-up.
//
// Every row has a single breakpoint, so the page scales proportionally: x
// with the parent's computed width, y with its height, fonts with the
// smaller ratio. Rows are kept as data; the table feeder hands them to the engine
// in table order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

// What a managed control must be, checked when the table finds it.
enum class param_ctl_t : std::uint8_t {
  tabs,     // QTabWidget
  group,    // QGroupBox
  label,    // QLabel
  ab_label, // TAbLabel
  display,  // framed QLabel showing a value
  picture,  // QLabel showing a picture
  combo,    // QComboBox
  spin,     // TAbNumSpin
  check,    // QCheckBox
  toggle,   // TAbToggleSwitch
  track,    // QSlider
  edit,     // TEdit
  button,   // QPushButton
  shape,    // frame drawn behind a row (any widget)
  panel,    // QFrame
  grid,     // TStringGrid
  led,      // TAbLED
  bar,      // TAbBar
};

// One managed control. `parent` is the layout parent whose extent the rows
// are keyed to; for a control that joins another's association (`share`) it
// is only where the control sits, since such a control has no rows and is
// nobody's child in the layout. A stream copied whole from an earlier
// sibling (`h_copy`, `v_copy`) still lists its values: they must equal the
// source's, so the table reads as the form looks. `h_extra`/`v_extra` are
// channels 3 and 4 (LED lamp size; grid cell size and outline width).
struct params_layout_row_t {
  const char* parent;
  const char* control;
  param_ctl_t kind;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* h_copy = nullptr;
  const char* v_copy = nullptr;
  const char* share = nullptr;
  std::array<std::int32_t, 2> h_extra{};
  std::array<std::int32_t, 2> v_extra{};
};

// The design size the page's rows are keyed to.
inline constexpr std::int32_t params_design_width = 730;
inline constexpr std::int32_t params_design_height = 579;

std::span<const params_layout_row_t> params_layout_rows();

// Whether `w` is of the class the table expects for `kind`.
bool params_control_is(const QWidget* w, param_ctl_t kind);

// Registers every row with `root`. The controls are found by object name
// under `TabParameters`; a missing or mistyped one, or a table row that
// breaks its own rules (a copy before its source or with other values, a
// share of an unregistered control), throws std::logic_error naming it.
void init_layout_tab_parameters(hierarhic_control_resizer_t& root, QWidget* TabParameters);
