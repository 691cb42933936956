// The advanced map sheet's handlers: the 16 x 8 writer, smoothing, the step
// buttons and keys, the value dialog, the breakpoint and map presets, and the
// axis-edit mode shared with the mapping sheet's check box.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/progress.h"
#include "mapping/axis_edit.h"
#include "mapping/map_16x8.h"
#include "mapping/map_16x8_presets.h"
#include "mapping/map_edit.h"
#include "mapping/mapping_page.h"
#include "platform/float_format.h"
#include "readings/entry_rules.h"
#include "readings/key_filters.h"
#include "readings/modify_value_form.h"
#include "widgets/paint_box.h"
#include "widgets/string_grid.h"

namespace {

// Handles edits of the 16 x 8 correction map and of its rpm and injection-time breakpoints.
// Smoothing, step buttons and keys, the value dialog and map presets each build write calls, and
// write_adv_map_cells turns these into single drv writes and requests a refresh. Breakpoints take
// a slower path: with axis_edit on, typing and the breakpoint presets change only grid text, and
// apply_axis_mode stores that text when the mode is left. The two check boxes and the two grids
// show one shared state, so a change in one is carried to the other.
QString fmt(const char* format, long double v) { return QString::fromStdString(platform::format_float(format, v)); }

// The drv getters count rows and columns from 1 while the array counts from 0, so cell (1, 1)
// lands in [0][0].
adv_map_cells_t adv_map_now() {
  adv_map_cells_t cells{};
  for (unsigned r = 1; r <= 16; ++r)
    for (unsigned c = 1; c <= 8; ++c) cells[r - 1][c - 1] = drv::get_adv_map_correction(r, c);
  return cells;
}

adv_selection_t selection_of(const TStringGrid* g) {
  const TGridRect s = g->selection();
  return {s.left, s.top, s.right, s.bottom};
}

void set_editing(TStringGrid* grid, bool on) {
  grid->setOptions(on ? grid->options() | goEditing : grid->options() & ~TGridOptions{goEditing});
  grid->setEditorMode(on);
}

}  // namespace

void mapping_page_t::write_adv_map_cells(const adv_write_call_t& call) {
  // A call without reset_progress keeps counting on the bar as it stands, which lets several calls
  // share one run.
  if (call.reset_progress) drv::progress_start(0, adv_progress_max(call));
  for (const adv_cell_write_t& w : adv_map_cell_writes(call)) {
    const auto r = static_cast<unsigned>(w.row), c = static_cast<unsigned>(w.column);
    // In set mode the operand replaces the cell's value; otherwise it is a signed change to it.
    if (w.set_mode) drv::set_adv_map_correction(r, c, w.operand);
    else drv::add_adv_map_correction(r, c, w.operand);
    drv::progress_step();
  }
  request(mapping_dirty::adv_map_changed);
}

void mapping_page_t::ButtonMapSmoothClick() {
  adv_map_values_t v{};
  const adv_map_cells_t now = adv_map_now();
  // Smoothing moves cells by whole steps, so values that start whole stay whole and the writer's
  // truncation loses nothing.
  for (int r = 0; r < adv_rows; ++r)
    for (int c = 0; c < adv_columns; ++c) v[r][c] = now[r][c];
  smooth_adv_map(v);
  write_adv_map_cells(adv_map_whole_write(v));
}

void mapping_page_t::ButtonAdvStepClick(std::int32_t step) {
  write_adv_map_cells(adv_map_step_edit(selection_of(StringGridMapa), step));
}

// While breakpoints are edited the keys belong to the text. Otherwise a key that stands for a step
// is set to 0 once taken, and other keys pass on unchanged.
void mapping_page_t::StringGridMapaKeyUp(std::uint16_t& key, bool shift) {
  if (axis_edit) return;
  const std::optional<std::int32_t> step = key_step(key, shift);
  if (!step) return;
  key = 0;
  ButtonAdvStepClick(*step);
}

void mapping_page_t::StringGridMapaKeyPress(char16_t& key) {
  if (axis_edit) {
    // Both take a decimal mark: an rpm breakpoint typed with one is stored
    // as its nearest whole, never as the digits without the mark.
    key_filter_udouble(grid_inplace_editor(StringGridMapa), key);
    // Leaving here also keeps Enter from opening the value dialog during breakpoint editing.
    return;
  }
  if (key == 13) value_dialog_adv();
}

void mapping_page_t::value_dialog_adv() {
  const auto asked = ask_map_value();
  if (!asked) return;
  const adv_map_edit_t edit = adv_map_dialog_edit(asked->action, asked->value, asked->neighbours,
                                                  selection_of(StringGridMapa), adv_map_now(),
                                                  drv::map_correction_min());
  if (edit.progress_max) drv::progress_start(0, *edit.progress_max);
  for (const adv_write_call_t& c : edit.calls) write_adv_map_cells(c);
}

void mapping_page_t::StringGridMapaClick() {
  const std::int32_t c = StringGridMapa->col(), r = StringGridMapa->row();
  // Only header cells can be edited, and only in axis mode: (0, 5) and (3, 0) open, while the
  // corner (0, 0) and a map cell such as (3, 4) do not.
  set_editing(StringGridMapa, axis_edit && (c == 0 || r == 0) && !(c == 0 && r == 0));
}

void mapping_page_t::StringGridMapaSetEditText(std::int32_t col, std::int32_t row, const QString& text) {
  // Injection time runs down column 0 here but along row 0 in the other grid, one place lower: row
  // 1 goes to column 0, row 16 to column 15.
  if (axis_edit && col == 0 && row >= 1) StringGridMapa2D->setCells(row - 1, 0, text);
}

void mapping_page_t::CheckBoxModPcharClick(QCheckBox* sender) {
  // Ignores the changes apply_axis_mode makes itself when it sets both boxes.
  if (!axis_check_armed) return;
  axis_edit = sender->isChecked();
  skip_axis_write_back = false;
  request(mapping_dirty::axis_mode_changed);
}

void mapping_page_t::apply_axis_mode() {
  axis_check_armed = false;
  CheckBoxModPchar->setChecked(axis_edit);
  CheckBoxMap2DModCharPt->setChecked(axis_edit);
  axis_check_armed = true;
  // Without fixed cells the headers can be selected and typed into.
  const int fixed = axis_edit ? 0 : 1;
  StringGridMapa->setFixedCols(fixed);
  StringGridMapa->setFixedRows(fixed);
  StringGridMapa2D->setFixedRows(fixed);
  for (QWidget* w : {static_cast<QWidget*>(PaintBoxMap2Din3D), static_cast<QWidget*>(ButtonCallculateMap),
                     static_cast<QWidget*>(ButtonResetBenz), static_cast<QWidget*>(ButtonResetGaz)})
    w->setVisible(!axis_edit);
  for (QComboBox* c : {ComboBoxRpmDefs, ComboBoxInjTdefs, ComboBoxMap2DInjTDefs}) c->setVisible(axis_edit);
  // Item 0 is the title, for which the preset lookup gives null, so going back to it fills in
  // nothing.
  ComboBoxRpmDefs->setCurrentIndex(0);
  ComboBoxInjTdefs->setCurrentIndex(0);
  if (axis_edit) return;

  if (!skip_axis_write_back) {
    // Only the breakpoints the fitter changed are stored, and the learned
    // grids are cleared only when one was: a breakpoint left as shown keeps
    // the controller's value (which the shown text rounds), unless the one
    // stored before it now lies above it.
    drv::progress_start(0, 24);
    // The injection times are taken from the grid on the tab in view.
    const bool from_2d = PageControlNastawy->currentWidget() == TabSheet41;
    bool any_stored = false, previous_stored = false;
    const axis_limits_t inj_limits = inj_time_axis_limits();
    for (unsigned i = 1; i <= 16; ++i) {
      const QString text = from_2d ? StringGridMapa2D->cells(static_cast<std::int32_t>(i) - 1, 0)
                                   : StringGridMapa->cells(0, static_cast<std::int32_t>(i));
      // The lower neighbour is read afresh, so it already includes a store made in the previous
      // round. For i = 1 this asks for index 0.
      const long double before = drv::get_inj_time_axis(i), previous = drv::get_inj_time_axis(i - 1);
      if (!axis_text_untouched(text.toStdString(), fmt("#0.0", before).toStdString()))
        drv::set_inj_time_axis(i, static_cast<double>(inj_breakpoint_to_store(text.toStdString(), previous, inj_limits)));
      else if (previous_stored && before < previous)
        drv::set_inj_time_axis(i, static_cast<double>(inj_breakpoint_value(before, previous, inj_limits)));
      // Compared with the value read back, so a store that changed nothing does not count.
      previous_stored = drv::get_inj_time_axis(i) != before;
      any_stored |= previous_stored;
      drv::progress_step();
    }
    // Starts the rpm chain afresh; a change to the last injection time must not touch the first
    // rpm breakpoint.
    previous_stored = false;
    const axis_limits_t rpm_limits = rpm_axis_limits();
    for (unsigned c = 1; c <= 8; ++c) {
      const std::string text = StringGridMapa->cells(static_cast<std::int32_t>(c), 0).toStdString();
      const std::uint32_t before = drv::get_rpm_axis(c), previous = drv::get_rpm_axis(c - 1);
      if (!axis_text_untouched(text, fmt("#0", before).toStdString()))
        drv::set_rpm_axis(c, rpm_breakpoint_to_store(text, previous, rpm_limits));
      else if (previous_stored && before < previous)
        drv::set_rpm_axis(c, rpm_breakpoint_value(before, previous, rpm_limits));
      previous_stored = drv::get_rpm_axis(c) != before;
      any_stored |= previous_stored;
      drv::progress_step();
    }
    if (any_stored) {
      drv::clear_mapping_grid_petrol();
      drv::clear_mapping_grid_gas();
    }
  }
  StringGridMapa->setCells(0, 0, "0");
  // Headers are refilled from drv, so they show what was really stored, and typed text is dropped
  // when the write-back was skipped.
  for (unsigned i = 1; i <= 16; ++i) {
    const QString t = fmt("#0.0", drv::get_inj_time_axis(i));
    StringGridMapa2D->setCells(static_cast<std::int32_t>(i) - 1, 0, t);
    StringGridMapa->setCells(0, static_cast<std::int32_t>(i), t);
  }
  for (unsigned c = 1; c <= 8; ++c)
    StringGridMapa->setCells(static_cast<std::int32_t>(c), 0, fmt("#0", drv::get_rpm_axis(c)));
  if (hooks.mapping3d) hooks.mapping3d(mapping3d_dirty::axes);
  if (hooks.obd3d) hooks.obd3d(obd_map3d_dirty::rpm_axis);
  set_editing(StringGridMapa, false);
  set_editing(StringGridMapa2D, false);
  state.dirty |= mapping_dirty::repaint_2d | mapping_dirty::repaint_adv_grid;
}

// Changes header text only; the values are stored on leaving axis mode, like typed ones.
void mapping_page_t::ComboBoxRpmDefsChange() {
  const rpm_preset_t* p = rpm_preset(ComboBoxRpmDefs->currentIndex());
  if (!p) return;
  for (int c = 1; c <= 8; ++c) StringGridMapa->setCells(c, 0, fmt("#0", p->rpm[static_cast<std::size_t>(c - 1)]));
}

void mapping_page_t::ComboBoxInjTdefsChange(QComboBox* sender) {
  const int item = sender->currentIndex();
  const inj_time_preset_t* p = inj_time_preset(item);
  if (!p) return;
  for (int i = 1; i <= 16; ++i) {
    const QString t = fmt("#0.0", p->ms[static_cast<std::size_t>(i - 1)]);
    // Both grids get the text, since either may be the one read back.
    StringGridMapa->setCells(0, i, t);
    StringGridMapa2D->setCells(i - 1, 0, t);
  }
  for (QComboBox* c : {ComboBoxInjTdefs, ComboBoxMap2DInjTDefs}) {
    const QSignalBlocker quiet(c);  // the other list only follows
    c->setCurrentIndex(item);
  }
}

void mapping_page_t::ComboBoxMapResetChange() {
  const adv_map_preset_t* p = adv_map_preset(ComboBoxMapReset->currentIndex());
  if (!p) return;
  // Unlike the breakpoint presets, a map preset is written at once, over all 128 cells.
  write_adv_map_cells(adv_map_whole_write(adv_map_preset_values(*p)));
  const QSignalBlocker quiet(ComboBoxMapReset);
  // Back on the title, the same preset can be picked again.
  ComboBoxMapReset->setCurrentIndex(0);
}
