// The mapping page part's init, update and tick: the requests in their fixed
// order, the reset on a lost data source, the learned-sample refill with the
// fits every 40th fresh tick, the live operating cell and the live trace.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "link/readings.h"
#include "mapping/learned_input.h"
#include "mapping/mapping_page.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/paint_box.h"
#include "widgets/string_grid.h"

namespace {

constexpr const char* cell_format = "+#0;-#0;0";

QString cell_text(std::int32_t v) { return QString::fromStdString(platform::format_float(cell_format, v)); }

}  // namespace

void mapping_page_t::request(std::uint32_t bits) {
  state.dirty |= bits;
  update();
}

void mapping_page_t::show_sheet(int index) { PageControlNastawy->setCurrentIndex(index); }

void mapping_page_t::init() {
  state.update_depth = 0;
  dragging = false;
  axis_check_armed = true;
  axis_edit = false;
  skip_axis_write_back = false;
  map_2d.init(drv::map_correction_min());
  map_23d.init();
  if (QLineEdit* e = StringGridMapa->inplaceEditor()) e->hide();
  StringGridMapa->setEditorMode(false);
}

void mapping_page_t::reset_for_lost_source() {
  live_inj_row = live_inj_cell = live_rpm_col = 1;
  map_2d.reset();
  map_23d.reset();
  for (QPushButton* b : {ButtonCallculateMap, ButtonResetBenz, ButtonResetGaz}) b->setEnabled(false);
}

void mapping_page_t::update() {
  using namespace mapping_dirty;
  run_update(state, [&] {
    std::uint32_t& mask = state.change_mask;
    std::uint32_t& dirty = state.dirty;
    if (mask & change_bit::source_lost) {
      reset_for_lost_source();
      mask |= change_bit::image_replaced;
      mask &= ~change_bit::source_lost;
    }
    if (mask & change_bit::source_new) {
      for (QPushButton* b : {ButtonCallculateMap, ButtonResetBenz, ButtonResetGaz}) b->setEnabled(true);
      mask |= change_bit::image_replaced;
      mask &= ~change_bit::source_new;
    }
    if (mask & change_bit::image_replaced) {
      dirty |= map_2d_changed | adv_map_changed | axis_mode_changed | settings_changed;
      axis_edit = false;
      skip_axis_write_back = true;  // the typed breakpoints are dropped
      mask &= ~(change_bit::image_replaced | change_bit::image_written);
    }
    if (mask & change_bit::image_written) {
      // Values only: the axis-edit mode and what is typed there stay. The 3D
      // window rebuilds only when the 16 x 8 map really changed.
      dirty |= settings_changed | map_2d_changed;
      if (adv_map_differs()) dirty |= adv_map_changed;
      mask &= ~change_bit::image_written;
    }
    if (mask & change_bit::language_changed) {
      dirty |= repaint_2d;  // the graphs' texts
      mask &= ~change_bit::language_changed;
    }
    if (dirty & settings_changed) {
      refill_settings();
      dirty &= ~settings_changed;
    }
    if (dirty & map_2d_changed) {
      refill_map_2d();
      dirty = (dirty & ~map_2d_changed) | repaint_2d | repaint_adv_grid;
    }
    if (dirty & adv_map_changed) {
      refill_adv_map();
      if (hooks.mapping3d) hooks.mapping3d(mapping3d_dirty::values);
      dirty = (dirty & ~adv_map_changed) | repaint_adv_grid;
    }
    if (dirty & axis_mode_changed) {
      apply_axis_mode();
      skip_axis_write_back = false;
      dirty &= ~axis_mode_changed;
    }
    if (dirty & repaint_all) dirty = (dirty & ~repaint_all) | repaint_2d | repaint_adv_grid;
    if (dirty & repaint_2d) {
      StringGridMapa2D->invalidate();
      PaintBoxMapowanie->update();
      PaintBoxMap2Din3D->update();
      dirty &= ~repaint_2d;
    }
    if (dirty & repaint_adv_grid) {
      StringGridMapa->invalidate();
      dirty &= ~repaint_adv_grid;
    }
  });
}

void mapping_page_t::refill_settings() {
  // A spin holds its value to its own limits, narrower than the controller's;
  // setting it from code raises no edit, so what it shows is not written back.
  AbNumSpinWzbogacenieGlowne->setValue(drv::get_main_enrichment());
  AbNumSpinOffsetGlowny->setValue(static_cast<double>(drv::get_main_offset()));
  AbNumSpinCisnieniePracy->setValue(static_cast<double>(drv::get_work_pressure()));
}

void mapping_page_t::refill_map_2d() {
  for (unsigned i = 1; i <= 16; ++i)
    StringGridMapa2D->setCells(static_cast<std::int32_t>(i) - 1, 1, cell_text(drv::get_map_correction(i)));
}

void mapping_page_t::refill_adv_map() {
  for (unsigned row = 1; row <= 16; ++row)
    for (unsigned col = 1; col <= 8; ++col)
      StringGridMapa->setCells(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row),
                               cell_text(drv::get_adv_map_correction(row, col)));
}

bool mapping_page_t::adv_map_differs() const {
  for (unsigned row = 1; row <= 16; ++row)
    for (unsigned col = 1; col <= 8; ++col)
      if (StringGridMapa->cells(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row)) !=
          cell_text(drv::get_adv_map_correction(row, col)))
        return true;
  return false;
}

void mapping_page_t::tick(const tick_status_t& ts) {
  gather(ts);
  if (fresh_frame(ts)) show_live();
}

void mapping_page_t::gather(const tick_status_t& ts) {
  if (!fresh_frame(ts)) return;
  map_2d.fresh_tick(learned_table_from_link());
  map_23d.push_live(rpoint2d_t(drv::get_ref_inj_time(true), drv::get_manifold_pressure()));
  follow_live_trace(map_23d, map_2d, drv::get_inj_time_axis(17), drv::get_turbo());
}

void mapping_page_t::show_live() {
  const std::int32_t c = drv::inj_time_cell_now(true, 1, true);
  const std::int32_t r = drv::rpm_cell_now(false);
  if (c != live_inj_cell || r != live_rpm_col) {
    const std::int32_t was_row = live_inj_row, was_col = live_rpm_col;
    live_inj_cell = c;
    live_inj_row = std::min(c, 16);
    live_rpm_col = r;
    // Only the live marks moved: the 16-cell grid's column and the 16 x 8
    // grid's cell, where they were and are.
    if (live_inj_row != was_row) {
      for (const std::int32_t col : {was_row - 1, live_inj_row - 1}) StringGridMapa2D->invalidateColumns(col, col);
    }
    if (live_inj_row != was_row || live_rpm_col != was_col) {
      StringGridMapa->invalidateCell(was_col, was_row);
      StringGridMapa->invalidateCell(live_rpm_col, live_inj_row);
    }
  }
  // Mostly only the live point moves: the rest of the graph is not repainted.
  refresh_mapping_graph();
  refresh_adv_graph();
}
