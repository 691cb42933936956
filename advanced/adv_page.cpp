// The advanced page's start-up fill, refresh, per-tick live values and the
// column writer that every grid edit goes through.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "link/progress.h"
#include "link/readings.h"
#include "readings/entry_rules.h"
#include "readings/map2d_form.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"
#include "widgets/edit.h"

namespace {

// Keeps the page's controls in step with the controller's values. At start-up the binding tables
// are resolved to real controls, and the other methods look up their grids in those maps, so init
// has to come first. Changes arrive as bits: update turns broadcast bits into the page's own dirty
// bits, and a step for each dirty bit reads the values, fills the controls and clears its bit.
// Edits of grid values go through apply_to_columns, which writes and then requests the matching
// cells step. Live readings bypass the bits and touch only what differs from the last frame.
template <class T>
T* as(QWidget* w) {
  return qobject_cast<T*>(w);
}

QString shown(const char* format, long double v) { return QString::fromStdString(adv::format_value(format, v)); }

void set_text_colour(QWidget* w, tcolor c) {
  if (!w) return;
  QPalette pal = w->palette();
  // The normal colour comes from the style's standard palette, because the widget's own palette
  // may still hold the silver of an earlier call.
  const QColor q = c == clWindowText ? w->style()->standardPalette().color(QPalette::WindowText) : to_qcolor(c);
  if (pal.color(QPalette::WindowText) == q) return;
  // The caption's colour only: the edits inside keep their own text colour,
  // so a switched-off curve's zero stays readable on its silver edit.
  pal.setColor(QPalette::WindowText, q);
  w->setPalette(pal);
}

void set_edit_colour(TEdit* e, tcolor c) {
  if (!e) return;
  QPalette pal = e->palette();
  const QColor q = to_qcolor(c);
  // Base is the edit's background. An unchanged colour returns early, so repeated refreshes do not
  // set the palette again.
  if (pal.color(QPalette::Base) == q) return;
  pal.setColor(QPalette::Base, q);
  e->setPalette(pal);
}

// Used for the live edits, which are offered a text on each fresh frame but mostly need no new
// one.
void set_if_changed(TEdit* e, const QString& t) {
  if (e && e->text() != t) e->setText(t);
}

// The operating point moved from column point - 1 to column now - 1: only
// the cells of those columns that mark it change their look, in the rows
// `first` .. `last` (the mark and the text's colour stay inside the cell,
// the text fitted to it). A grid that marks it in no row changes nothing.
void invalidate_op_cells(TStringGrid* grid, std::uint32_t point, std::uint32_t now, std::int32_t first,
                         std::int32_t last) {
  if (first > last) return;
  // Points count from 1 and columns from 0, so a move from point 5 to point 6 redraws columns 4
  // and 5.
  for (const std::uint32_t p : {point, now}) grid->invalidateCells(static_cast<std::int32_t>(p) - 1, first, last);
}

}  // namespace

// The update runs inside this call, so marks such as a data entry's refresh flag must be set
// beforehand.
void adv_page_t::request(std::uint32_t bits) {
  state.dirty |= bits;
  update();
}

void adv_page_t::init() {
  PageControlAdvanced->setCurrentWidget(TabSheetAdv);
  // The bindings must exist before the axes are written, since write_curve_axes walks the map
  // filled here.
  fill_bindings();
  write_curve_axes();
}

void adv_page_t::fill_bindings() {
  s = {};
  auto find = [this](const char* name) {
    QWidget* w = control(name);
    // A name in the binding tables that matches no control stops start-up here, rather than
    // leaving a null pointer for a later step to use.
    if (!w) throw std::logic_error(std::string("advanced page: no control ") + name);
    return w;
  };
  for (const adv::curve_binding_t& c : adv::curve_bindings()) {
    auto* grid = as<TStringGrid>(find(c.grid));
    // The initialisers are positional, so their order must stay that of the fields in the control
    // record.
    s.cntr_1d[grid] = {as<TAbToggleSwitch>(find(c.on_switch)), as<QPushButton>(find(c.graph_button)),
                       as<TEdit>(find(c.live_edit)),           as<QGroupBox>(find(c.group_box)),
                       as<QLabel>(find(c.x_unit_label)),       as<QLabel>(find(c.y_unit_label))};
    s.axis_1d[grid] = {c.axis_get, c.axis_predicate};
    s.data_1d[grid] = c.data;
    s.button_grid_1d[as<QPushButton>(find(c.graph_button))] = grid;
    s.switch_grid_1d[as<TAbToggleSwitch>(find(c.on_switch))] = grid;
    // Point 0 lies before the first column, so no column is marked until a reset or a live reading
    // sets a point.
    s.op_point_1d[grid] = {0, c.locator};
  }
  for (const adv::vector_grid_binding_t& g : adv::vector_grid_bindings()) {
    auto* grid = as<TStringGrid>(find(g.grid));
    s.op_point_2d[grid] = {0, g.locator};
    // The boxes start armed, so the fitter's first click already counts.
    s.char_pts[grid] = {as<QCheckBox>(find(g.check_box)), g.axis_get, g.axis_set, adv::char_flag::armed};
    s.check_grid_2d[as<QCheckBox>(find(g.check_box))] = grid;
    s.button_grid_2d[as<QPushButton>(find(g.graph_button))] = {grid, g.first_window};
    s.group_boxes[grid] = as<QGroupBox>(find(g.group_box));
    // The axis limit is asked for once and kept; vector_view_step uses it as the ceiling for typed
    // axis values.
    s.axis_max[grid] = g.axis_max();
    for (const adv::vector_binding_t& v : adv::vector_bindings()) {
      // The vectors are listed in one table for all grids, so each grid picks its own by the text
      // of the grid name.
      if (std::string(v.grid) != g.grid) continue;
      s.data_2d[grid][v.id] = v.data;
      s.cntr_2d[grid][v.id] = {as<QLabel>(find(v.name_label)), as<QComboBox>(find(v.on_combo)),
                               as<TEdit>(find(v.live_edit))};
      s.combo_vec_2d[as<QComboBox>(find(v.on_combo))] = {grid, v.id};
    }
  }
}

void adv_page_t::write_curve_axes() {
  for (const auto& [grid, axis] : s.axis_1d)
    for (std::int32_t c = 0; c < grid->colCount(); ++c)
      grid->setCells(c, 0, shown("0.00", axis.first(static_cast<unsigned>(c) + (axis.second() ? 0 : 1))));
}

void adv_page_t::tell_curves(int first, int last, map2d_dirty::request_t request) {
  if (!hooks.curve_window) return;
  // Both ends of the mode range are included.
  for (int mode = first; mode <= last; ++mode) hooks.curve_window(mode, request);
}

void adv_page_t::update() {
  // The broadcast bits come first because they raise dirty bits that the steps below use up in the
  // same pass. Among the steps, vector_view must precede vector_cells, as it can request the
  // cells.
  run_update(state, [this] {
    std::uint32_t& m = state.change_mask;
    if (m & (change_bit::go_unconnected | change_bit::closing | change_bit::recording_ejected)) {
      // Losing the connection or the recording also counts as a replaced image, so the displays
      // are zeroed here and every value is reloaded further down.
      m |= change_bit::image_replaced;
      reset_live_displays();
      m &= ~(change_bit::go_unconnected | change_bit::closing | change_bit::recording_ejected);
    }
    if (m & (change_bit::connected | change_bit::recording_loaded)) {
      ComboBoxBlowPressure->setVisible(drv::has_blow_pressure_option());
      m |= change_bit::image_replaced;
      m &= ~(change_bit::connected | change_bit::recording_loaded);
    }
    if (m & change_bit::image_replaced) {
      reload_everything();
      // A full reload covers whatever a partial write changed, so both bits are cleared and
      // reload_written is not run as well.
      m &= ~(change_bit::image_replaced | change_bit::image_written);
    }
    if (m & change_bit::image_written) {
      reload_written();
      m &= ~change_bit::image_written;
    }
    if (m & change_bit::view_changed) {
      // The emission group shows only for a view mode above 1; without the hook it stays hidden.
      GroupBoxEmission->setVisible(hooks.view_mode && hooks.view_mode() > 1);
      m &= ~change_bit::view_changed;
    }
    using namespace adv::adv_dirty;
    if (state.dirty & switch_over) switch_over_step();
    if (state.dirty & emission) emission_step();
    if (state.dirty & injectors) injectors_step();
    if (state.dirty & curve_switches) curve_switches_step();
    if (state.dirty & curve_cells) curve_cells_step();
    if (state.dirty & vector_switches) vector_switches_step();
    if (state.dirty & vector_view) vector_view_step();
    if (state.dirty & vector_cells) vector_cells_step();
  });
}

void adv_page_t::reset_live_displays() {
  EditEmisActualCor->setText(shown("0.0", 0));
  for (auto& [grid, op] : s.op_point_1d) {
    // The operating point goes back to the first column, and the whole grid is redrawn because the
    // old mark may be in any column.
    op.point = 1;
    if (const auto* d = adv::find_in(s.data_1d, grid))
      if (const auto* c = adv::find_in(s.cntr_1d, grid)) set_if_changed(c->live_edit, shown(d->edit_format, 0));
    grid->invalidate();
  }
  for (auto& [grid, rows] : s.data_2d) {
    const auto* controls = adv::find_in(s.cntr_2d, grid);
    for (const auto& [id, d] : rows)
      if (const auto* c = controls ? adv::find_in(*controls, id) : nullptr)
        set_if_changed(c->live_edit, shown(d.edit_format, 0));
    if (auto* op = adv::find_in(s.op_point_2d, grid)) op->point = 1;
    grid->invalidate();
  }
  // The box is shown again by default; if a connected bit is handled in the same pass, the
  // controller's own option decides afterwards.
  ComboBoxBlowPressure->setVisible(true);
}

void adv_page_t::reload_everything() {
  using namespace adv::adv_dirty;
  state.dirty |= switch_over | emission | injectors;
  // These two boxes belong to no refresh step, so both reload methods must set them. Setting an
  // index does not emit activated, so nothing is written back.
  ComboBoxBlowPressure->setCurrentIndex(static_cast<std::uint8_t>(drv::get_blow_pressure()));
  ComboBoxFastCutoff->setCurrentIndex(static_cast<std::uint8_t>(drv::get_fast_cutoff()));
  state.dirty |= curve_switches;
  for (auto& [grid, d] : s.data_1d) d.refresh = true;
  state.dirty |= curve_cells | vector_switches | vector_view;
  for (auto& [grid, rows] : s.data_2d)
    for (auto& [id, d] : rows) d.refresh = true;
  for (auto& [grid, cp] : s.char_pts) {
    // The axis-only view is left, and the write-back is skipped: the axis text still in the grid
    // belongs to the former image and would otherwise be stored into the new one.
    cp.flags &= static_cast<std::uint8_t>(~adv::char_flag::axis_only);
    cp.flags |= adv::char_flag::skip_axis_write | adv::char_flag::refresh;
  }
  state.dirty |= vector_cells;
}

void adv_page_t::reload_written() {
  using namespace adv::adv_dirty;
  ComboBoxBlowPressure->setCurrentIndex(static_cast<std::uint8_t>(drv::get_blow_pressure()));
  ComboBoxFastCutoff->setCurrentIndex(static_cast<std::uint8_t>(drv::get_fast_cutoff()));
  for (auto& [grid, d] : s.data_1d) d.refresh = true;
  for (auto& [grid, rows] : s.data_2d)
    for (auto& [id, d] : rows) d.refresh = true;
  // The axis rows shown above the vectors; in the axis-only view the fitter
  // is typing them, and the view stays as it is.
  for (auto& [grid, cp] : s.char_pts) {
    if (cp.flags & adv::char_flag::axis_only) continue;
    for (std::int32_t c = 0; c < grid->colCount(); ++c)
      grid->setCells(c, 0, shown("#0.00", cp.axis_get(static_cast<unsigned>(c))));
  }
  // The vector_view bit is left out on purpose, since that step would rebuild the rows and could
  // write the axis back.
  state.dirty |= switch_over | emission | injectors | curve_switches | curve_cells | vector_switches | vector_cells;
}

void adv_page_t::switch_over_step() {
  ComboBoxInjTimeSwitch->setCurrentIndex(static_cast<std::uint8_t>(drv::get_inj_time_switch()));
  AbNumSpinSwInjTime->setValue(static_cast<double>(drv::get_sw_inj_time()));
  // The count is shown in hundredths: 250 appears as 2.5.
  AbNumSpinEmuSwitchOn->setValue(drv::get_emu_switch_on() * 0.01);
  AbNumSpinSwitchOff->setValue(drv::get_emu_switch_off() * 0.01);
  state.dirty &= ~adv::adv_dirty::switch_over;
}

void adv_page_t::emission_step() {
  ComboBoxEmmision->setCurrentIndex(static_cast<std::uint8_t>(drv::get_emission()));
  AbNumSpinCorL->setValue(static_cast<double>(drv::get_emis_cor_l()));
  AbNumSpinEmisCorH->setValue(static_cast<double>(drv::get_emis_cor_h()));
  AbNumSpinEmisLambdaL->setValue(static_cast<double>(drv::get_emis_lambda_l()));
  AbNumSpinEmisLambdaH->setValue(static_cast<double>(drv::get_emis_lambda_h()));
  AbNumSpinEmmisionMinInj->setValue(static_cast<double>(drv::get_emis_min_inj()));
  AbNumSpinEmmisionMaxInj->setValue(static_cast<double>(drv::get_emis_max_inj()));
  state.dirty &= ~adv::adv_dirty::emission;
}

void adv_page_t::injectors_step() {
  AbNumSpinMaxInjT->setValue(static_cast<double>(drv::get_max_inj_time()));
  AbNumSpinGasInjDelay->setValue(static_cast<double>(drv::get_gas_inj_delay()));
  AbNumSpinDisturbInj->setValue(static_cast<double>(drv::get_disturb_inj()));
  AbNumSpinMaxPsysCorr->setValue(static_cast<double>(drv::get_max_psys_corr()));
  ComboBoxCurSens->setCurrentIndex(static_cast<std::uint8_t>(drv::get_cur_sens()));
  state.dirty &= ~adv::adv_dirty::injectors;
}

void adv_page_t::curve_switches_step() {
  for (auto& [grid, d] : s.data_1d) {
    // Only curves marked by a switch or a reload are redone; the mark is cleared once the controls
    // agree with the data.
    if (!d.refresh) continue;
    const bool on = d.on(0);
    if (const auto* c = adv::find_in(s.cntr_1d, grid)) {
      c->on_switch->setChecked(on);
      set_text_colour(c->group_box, on ? clWindowText : clSilver);
      c->graph_button->setEnabled(on);
      set_edit_colour(c->live_edit, on ? clRed : clSilver);
      c->x_unit_label->setEnabled(on);
      c->y_unit_label->setEnabled(on);
    }
    // A switched-off curve's grid is disabled too, so its cells take no edits from the user.
    grid->setEnabled(on);
    grid->invalidate();
    d.refresh = false;
  }
  state.dirty &= ~adv::adv_dirty::curve_switches;
}

void adv_page_t::curve_cells_step() {
  for (auto& [grid, d] : s.data_1d) {
    for (std::int32_t c = 0; c < grid->colCount(); ++c)
      grid->setCells(c, 1, shown(d.cell_format, d.value_get(static_cast<unsigned>(c) + 1, 0)));
    grid->invalidate();
  }
  // Modes 0 to 2 are the curves' windows, which must redraw from the same new values.
  tell_curves(0, 2, map2d_dirty::values);
  state.dirty &= ~adv::adv_dirty::curve_cells;
}

void adv_page_t::vector_switches_step() {
  for (auto& [grid, rows] : s.data_2d) {
    auto* controls = adv::find_in(s.cntr_2d, grid);
    for (auto& [id, d] : rows) {
      if (!d.refresh) continue;
      const bool on = d.on(id);
      if (const auto* c = controls ? adv::find_in(*controls, id) : nullptr) {
        set_text_colour(c->name_label, adv::vector_name_colour(on, id));
        set_edit_colour(c->live_edit, on ? clRed : clSilver);
        // Selecting by code emits no activated signal, so the refresh does not come back as a
        // user's choice.
        c->on_combo->setCurrentIndex(on ? 1 : 0);
      }
      d.refresh = false;
    }
    grid->invalidate();
  }
  state.dirty &= ~adv::adv_dirty::vector_switches;
}

void adv_page_t::vector_view_step() {
  for (auto& [grid, cp] : s.char_pts) {
    if (!(cp.flags & adv::char_flag::refresh)) continue;
    const bool axis_only = (cp.flags & adv::char_flag::axis_only) != 0;
    // Setting the box raises toggled, and with the flag down CheckBoxMap2DCharPtClick ignores it.
    cp.flags &= static_cast<std::uint8_t>(~adv::char_flag::armed);
    cp.check_box->setChecked(axis_only);
    cp.flags |= adv::char_flag::armed;
    const auto* rows = adv::find_in(s.data_2d, grid);
    const auto vectors = static_cast<std::int32_t>(rows ? rows->size() : 0);
    // With three vectors the normal view has four rows, the top one fixed. The axis-only view has
    // a single row that is not fixed, so the axis itself can be selected and typed.
    grid->setRowCount(axis_only ? 1 : 1 + vectors);
    grid->setFixedRows(axis_only ? 0 : 1);
    if (!axis_only) {
      if (!(cp.flags & adv::char_flag::skip_axis_write)) {
        // Each point is read back after the one before it was written, so the
        // stored axis never falls from one point to the next. Only the points
        // the fitter changed are written: one left as shown keeps the
        // controller's value, unless the point written before it now lies
        // above it.
        const auto* top = adv::find_in(s.axis_max, grid);
        drv::progress_start(0, grid->colCount());
        bool previous_written = false;
        for (std::int32_t c = 0; c < grid->colCount(); ++c) {
          const auto point = static_cast<unsigned>(c);
          // This is the stored value of the previous point, after any write to it in this loop;
          // the first point has 0 as its floor.
          const long double lower = c > 0 ? cp.axis_get(point - 1) : 0;
          const long double before = cp.axis_get(point);
          const std::string text = grid->cells(c, 0).toStdString();
          // Suppose the points 2.00, 2.50 and 2.80 are stored and the first is changed to 3.00.
          // The second is untouched but now lies below its neighbour, so it is raised to 3.00, and
          // the third follows in the same way. A fourth point at 4.00 is left alone, which ends
          // the chain.
          if (!axis_text_untouched(text, shown("#0.00", before).toStdString()))
            cp.axis_set(point, static_cast<double>(adv::axis_writeback_value(text, lower, top ? *top : 65.535L)));
          else if (previous_written && before < lower)
            cp.axis_set(point, static_cast<double>(lower));
          // The value is read back and compared, so a write that leaves the stored value as it was
          // does not count as a change for the next point.
          previous_written = cp.axis_get(point) != before;
          drv::progress_step();
        }
      }
      // The row is filled again from the stored axis, so limited or raised points show what was
      // really kept.
      for (std::int32_t c = 0; c < grid->colCount(); ++c)
        grid->setCells(c, 0, shown("#0.00", cp.axis_get(static_cast<unsigned>(c))));
      // In-place typing belongs to the axis-only view; in the normal view the editor must be
      // closed.
      grid->setOptions(grid->options() & ~TGridOptions{goEditing});
      grid->setEditorMode(false);
      // The vector rows came back empty with the rows; the cells step of
      // this pass fills them.
      state.dirty |= adv::adv_dirty::vector_cells;
    }
    // The skip holds for one rebuild only, so the next return from the axis-only view writes the
    // axis again.
    cp.flags &= static_cast<std::uint8_t>(~adv::char_flag::skip_axis_write);
    grid->invalidate();
    cp.flags &= static_cast<std::uint8_t>(~adv::char_flag::refresh);
  }
  // Modes 3 to 12 are the vectors' windows; they draw over these axes and have to read them again.
  tell_curves(3, 12, map2d_dirty::axis);
  state.dirty &= ~adv::adv_dirty::vector_view;
}

void adv_page_t::vector_cells_step() {
  tell_curves(3, 12, map2d_dirty::values);
  for (auto& [grid, rows] : s.data_2d) {
    for (const auto& [id, d] : rows) {
      if (static_cast<std::int32_t>(id) >= grid->rowCount()) continue;  // the axis-only view has no vector rows
      // The vector's id is its row, and column c shows point c + 1.
      for (std::int32_t c = 0; c < grid->colCount(); ++c)
        grid->setCells(c, static_cast<std::int32_t>(id),
                       shown(d.cell_format, d.value_get(static_cast<unsigned>(c) + 1, id)));
    }
    grid->invalidate();
  }
  state.dirty &= ~adv::adv_dirty::vector_cells;
}

void adv_page_t::tick(const tick_status_t& ts) {
  // Without a fresh frame the readings have not changed, so the tick does nothing.
  if (fresh_frame(ts)) show_live();
}

void adv_page_t::show_live() {
  // The factor makes the shown correction 0.0 while emission control is set to 0, whatever
  // correction is reported.
  const int e = static_cast<std::uint8_t>(drv::get_emission()) != 0 ? 1 : 0;
  set_if_changed(EditEmisActualCor, shown("0.0", drv::get_emission_cor() * e));
  for (auto& [grid, d] : s.data_1d) {
    if (const auto* c = adv::find_in(s.cntr_1d, grid))
      set_if_changed(c->live_edit, shown(d.edit_format, adv::live_shown(d.live_get(0), d.on(0))));
    if (auto* op = adv::find_in(s.op_point_1d, grid); op && op->locator) {
      const std::uint32_t p = op->locator(false);
      if (p != op->point) {
        // The values' row marks it while the curve is on.
        if (d.on(0)) invalidate_op_cells(grid, op->point, p, 1, grid->rowCount() - 1);
        op->point = p;
      }
    }
  }
  for (auto& [grid, rows] : s.data_2d) {
    const auto* controls = adv::find_in(s.cntr_2d, grid);
    for (const auto& [id, d] : rows)
      if (const auto* c = controls ? adv::find_in(*controls, id) : nullptr)
        set_if_changed(c->live_edit, shown(d.edit_format, adv::live_shown(d.live_get(id), d.on(id))));
    if (auto* op = adv::find_in(s.op_point_2d, grid); op && op->locator) {
      const std::uint32_t p = op->locator(false);
      if (p != op->point) {
        // The rows of the vectors that are on mark it.
        std::int32_t first = grid->rowCount(), last = -1;
        for (const auto& [id, d] : rows)
          if (d.on(id)) {
            first = std::min(first, static_cast<std::int32_t>(id));
            last = std::max(last, static_cast<std::int32_t>(id));
          }
        // The lower bound of 1 keeps the axis row out of the redraw.
        invalidate_op_cells(grid, op->point, p, std::max(first, 1), last);
        op->point = p;
      }
    }
  }
}

void adv_page_t::apply_to_columns(TStringGrid* grid, std::uint32_t vector, std::int32_t first, std::int32_t last,
                                  long double value, const std::vector<long double>* values, bool use_set,
                                  bool ends_only, bool progress) {
  const adv::map_data_t* d = nullptr;
  // Vector 0 selects the curve tables; any other id is looked up among the grid's vectors.
  if (vector == 0) {
    d = adv::find_in(s.data_1d, grid);
  } else if (auto* rows = adv::find_in(s.data_2d, grid)) {
    d = adv::find_in(*rows, vector);
  }
  if (!d || !grid) return;  // an unbound row has nothing to write through
  if (progress) drv::progress_start(0, adv::column_progress_max(first, last));
  for (const std::int32_t p : adv::column_points(first, last, grid->colCount(), ends_only)) {
    const auto col = static_cast<std::size_t>(p - 1);
    // Points count from 1 while the list counts from 0, so point 5 takes entry 4. A column beyond
    // the end of the list falls back to the single value.
    const long double x = values && col < values->size() ? (*values)[col] : value;
    if (use_set) d->value_set(static_cast<unsigned>(p), vector, x);
    else d->value_add(static_cast<unsigned>(p), vector, x);
    drv::progress_step();
  }
  // One request after the loop refreshes the cells and the curve windows once, not once per
  // column.
  request(vector != 0 ? adv::adv_dirty::vector_cells : adv::adv_dirty::curve_cells);
}
