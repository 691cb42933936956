// The mapping sheet's handlers: "calculate map" with its question and the
// write of the accepted proposal, the smoothing, the two sample resets, the
// 16-cell writer, and the editing by the value dialog, keys, step buttons and
// clicks on the correction graph.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cmath>
#include <span>

#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/progress.h"
#include "mapping/map_calc.h"
#include "mapping/map_edit.h"
#include "mapping/mapping_page.h"
#include "platform/msgbox.h"
#include "readings/key_filters.h"
#include "readings/modify_value_form.h"
#include "widgets/paint_box.h"
#include "widgets/string_grid.h"

namespace {

// Turns the sheet's buttons, keys and clicks into changes of the 16 correction cells held behind
// the drv calls. Most edits are first worked out as write calls by the map_2d helpers and then
// sent through write_map_2d_cells; a click on the graph sets its single cell directly. Both routes
// end by requesting map_2d_changed. Cells are numbered from 1 for drv, while grid columns and the
// arrays of current values start at 0, hence the shifts by one. Accepting a calculated map also
// empties the gas samples.
std::array<std::int32_t, 16> map_now() {
  std::array<std::int32_t, 16> cells{};
  for (unsigned i = 1; i <= 16; ++i) cells[i - 1] = drv::get_map_correction(i);
  return cells;
}

}  // namespace

void mapping_page_t::write_map_2d_cells(const map_2d_write_call_t& call) {
  if (call.reset_progress) drv::progress_start(0, map_2d_progress_max(call));
  for (const map_cell_write_t& w : map_2d_cell_writes(call)) {
    const auto cell = static_cast<unsigned>(w.cell);
    // In set mode the operand replaces the cell's value; otherwise it is a change applied to it,
    // so 5 means "become 5" or "go up by 5".
    if (w.set_mode) drv::set_map_correction(cell, w.operand);
    else drv::add_map_correction(cell, w.operand);
    drv::progress_step();
  }
  // Requested once after the loop, not per cell.
  request(mapping_dirty::map_2d_changed);
}

void mapping_page_t::ButtonCallculateMapClick() {
  if (!drv::is_online()) return;
  map_2d_t& m = map_2d;
  // Lowered first, so that an early return below leaves no older proposal marked as ready.
  m.proposal_ready = false;
  const std::optional<map_proposal_t> proposal = calculate_map(map_calc_input_from_link());
  if (!proposal) return;  // fewer than two bins to go by: no question
  m.proposal = *proposal;
  m.proposal_ready = true;
  // The graph shows the proposal beside the current map while the question is open.
  PaintBoxMapowanie->update();
  // Without a hook to ask, the answer counts as no and the map stays as it is.
  const std::int32_t answer = hooks.ask_calc_map ? hooks.ask_calc_map() : platform::id_no;
  m.proposal_ready = false;
  if (answer == platform::id_yes) {
    // Clearing the gas samples here cannot disturb the write that follows: the proposal was
    // already calculated and stored in m.proposal.
    ButtonResetGazClick();
    // The proposal counts its cells from 1.
    write_map_2d_cells(map_2d_whole_write(std::span(m.proposal).subspan<1, 16>()));
  }
  request(mapping_dirty::repaint_2d);
}

// Works on a copy of all 16 cells in long double, smooths it in place and writes the whole map
// back.
void mapping_page_t::ButtonMapowanieSmoothClick() {
  std::array<long double, 16> v{};
  for (unsigned i = 1; i <= 16; ++i) v[i - 1] = drv::get_map_correction(i);
  smooth_map_2d(v);
  write_map_2d_cells(map_2d_whole_write(v));
}

void mapping_page_t::ButtonResetBenzClick() {
  if (!drv::is_online()) return;
  drv::clear_mapping_table_petrol();
  map_2d.petrol_table.clear();
  // Clearing the table leaves the fit flag alone; left raised, it would let the curve of the
  // deleted samples still be drawn.
  map_2d.petrol_fit_ok = false;
  PaintBoxMapowanie->update();
  PaintBoxMap2Din3D->update();
}

void mapping_page_t::ButtonResetGazClick() {
  if (!drv::is_online()) return;
  drv::clear_mapping_table_gas();
  map_2d.gas_table.clear();
  map_2d.gas_fit_ok = false;
  PaintBoxMapowanie->update();
  PaintBoxMap2Din3D->update();
}

void mapping_page_t::ButtonStepClick(std::int32_t step) {
  const TGridRect sel = StringGridMapa2D->selection();
  // Selected columns 2 to 4 become cells 3 to 5.
  write_map_2d_cells(map_2d_step_edit(sel.left + 1, sel.right + 1, step));
}

void mapping_page_t::StringGridMapa2DKeyPress(char16_t& key) {
  // While the axis is edited, keys go through the number filter and Enter opens no dialog.
  if (axis_edit) {
    key_filter_udouble(grid_inplace_editor(StringGridMapa2D), key);
    return;
  }
  if (key == 13) value_dialog_2d();
}

// Gives nothing when there is no form, the dialog ends with a result other than 1, or the text
// yields no value.
std::optional<mapping_page_t::map_value_answer_t> mapping_page_t::ask_map_value() {
  TModifyValueForm* form = modify_value_form();
  if (!form) return std::nullopt;
  form->set_input_rules(false, "+#0; -#0; 0", -100, 100);
  form->set_int_value(0);
  if (hooks.show_modal(form) != 1) return std::nullopt;
  const auto typed = form->try_get_value();
  if (!typed) return std::nullopt;
  return map_value_answer_t{static_cast<value_action_t>(form->get_action()),
                            static_cast<std::int32_t>(std::trunc(*typed)),
                            form->CheckBoxModifyNeighbours->isChecked()};
}

void mapping_page_t::value_dialog_2d() {
  const auto asked = ask_map_value();
  if (!asked) return;
  const TGridRect sel = StringGridMapa2D->selection();
  const map_2d_edit_t edit = map_2d_dialog_edit(asked->action, asked->value, asked->neighbours, sel.left + 1,
                                                sel.right + 1, map_now(), drv::map_correction_min());
  // Started here, ahead of the loop, when the edit carries one maximum for its calls together.
  if (edit.progress_max) drv::progress_start(0, *edit.progress_max);
  for (const map_2d_write_call_t& c : edit.calls) write_map_2d_cells(c);
}

void mapping_page_t::StringGridMapa2DKeyUp(std::uint16_t& key, bool shift) {
  if (axis_edit) return;
  const std::optional<std::int32_t> step = key_step(key, shift);
  if (!step) return;
  // Zeroed only for a key that maps to a step, marking it as used; other keys pass on unchanged.
  key = 0;
  ButtonStepClick(*step);
}

void mapping_page_t::StringGridMapa2DClick() {
  // Only the top row can be typed into, and only in axis editing; a click elsewhere switches the
  // cell editor off again.
  const bool on = axis_edit && StringGridMapa2D->row() == 0;
  StringGridMapa2D->setOptions(on ? StringGridMapa2D->options() | goEditing
                                  : StringGridMapa2D->options() & ~TGridOptions{goEditing});
  StringGridMapa2D->setEditorMode(on);
}

void mapping_page_t::StringGridMapa2DSetEditText(std::int32_t col, std::int32_t row, const QString& text) {
  // Typed axis text is mirrored into the other grid one column further right: column 4 here is
  // column 5 there.
  if (axis_edit && row == 0) StringGridMapa->setCells(0, col + 1, text);
}

void mapping_page_t::PaintBoxMapowanieMouseDown(bool left, int x, int y) {
  if (!left) return;
  graph_click_at(map_2d.correction_plot.to_world(x, y));
}

void mapping_page_t::graph_click_at(const rpoint2d_t& w) {
  const auto write = map_2d_graph_click(
      w, drv::get_inj_time_axis(17),
      [](long double ms) { return drv::find_inj_time_cell(static_cast<double>(ms), false); },
      drv::map_correction_min(), drv::map_correction_max());
  // A click that yields no write changes nothing and requests no repaint.
  if (!write) return;
  drv::set_map_correction(static_cast<unsigned>(write->cell), write->operand);
  request(mapping_dirty::map_2d_changed);
}

void mapping_page_t::PaintBoxMapowanieMouseMove(int x, int y) {
  map_2d.mouse_pos = {x, y};
  // Online, every fresh tick repaints the graph anyway.
  if (!drv::is_online()) request(mapping_dirty::repaint_2d);
}
