// The layout table of the diagnostic page: every managed control of its
// three sheets with its rows, fed to the main window's layout root once at
// start-up. Every row has a single breakpoint, so the page scales
// proportionally; the repeated injector rows and OBD item panels share one
// association per column.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "layout/widget_layout.h"

class QWidget;

struct diag_layout_row_t {
  const char* parent;
  const char* control;
  std::array<std::int32_t, 2> h;  // left, width
  std::array<std::int32_t, 2> v;  // top, height
  std::int32_t font;              // 0: the control's font is left alone
  const char* share = nullptr;    // joins that control's association
  std::array<std::int32_t, 2> h_extra{};  // lamp size; grid cell size and outline
  std::array<std::int32_t, 2> v_extra{};
  bool led_min = false;  // the lamp keeps square: both sides from the smaller ratio
  const char* h_copy = nullptr;
  const char* v_copy = nullptr;
};

inline constexpr std::int32_t diag_design_width = 730;
inline constexpr std::int32_t diag_design_height = 579;

std::span<const diag_layout_row_t> diag_layout_rows();

// The named stream of the trouble-code grid's two column widths.
inline constexpr const char* obd_errors_cell_dim = "StringGridObdErrorsCellDim";

// Registers every row with `root`; the controls are found by object name
// under `TabDiagnostic`. A missing control or a broken row throws
// std::logic_error naming it.
void init_layout_tab_diagnostic(hierarhic_control_resizer_t& root, QWidget* TabDiagnostic);

// Before the apply: the sequence grid's cells, its columns across its whole
// width and its rows at the injector panels' pitch. Whether that changed the
// outputs the compute left.
bool prepare_diagnostic_layout(hierarhic_control_resizer_t& root, QWidget* TabDiagnostic);
// After the apply: the trouble-code grid's two column widths from the named
// stream and the sequence grid's line width from its outline channel.
void fix_diagnostic_layout(hierarhic_control_resizer_t& root, QWidget* TabDiagnostic);
