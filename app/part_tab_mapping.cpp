// Part of the main window for the mapping page: it owns the page and passes
// the broadcasts through; the page reaches the window (handler guard, value
// dialog, the calculate-map question, the replay state, the 3D windows and
// the layout's graph streams) through the hooks set here.
#include "app/main_form_priv.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "layout/mapping_tab_layout.h"

namespace {

graph_metrics_t stream_outputs(main_layout_t& layout, QWidget* box, const char* name) {
  const auto& s = layout[box].named(name);
  return {s.h().out(), s.v().out()};
}

}  // namespace

void TMainForm::priv_t::tab_adjustment_t::build() {
  mapping_page_hooks_t hooks;
  hooks.run = [this](const std::function<void()>& f) { form.guarded(f); };
  hooks.show_modal = [this](QDialog* d) { return form.show_modal(d); };
  hooks.ask_calc_map = [this] { return form.msgbox_calc_map.show(); };
  hooks.trip_flags = [this] { return priv().trip_flags; };
  hooks.mapping3d = [](std::uint32_t bits) { window_request(Mapping3DForm, bits); };
  hooks.obd3d = [](std::uint32_t bits) { window_request(OBDMap3DForm, bits); };
  hooks.metrics = [this](QWidget* box, const char* name) {
    return stream_outputs(priv().main_form.layout, box, name);
  };
  page = std::make_unique<mapping_page_t>(form.TabAdjustment, *this, std::move(hooks));
}

void TMainForm::priv_t::tab_adjustment_t::lay_out(main_layout_t& layout) {
  init_layout_tab_adjustment(layout, form.TabAdjustment);
}

void TMainForm::priv_t::tab_adjustment_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_adjustment_t::init() {
  if (!page) return;
  // The pop-up menus are made after the page; the grids get them here.
  page->hooks.map_popup = form.PopupMenuMapEdit;
  page->hooks.map3d_popup = form.PopupMenuMap3D;
  page->attach_popups();
  page->init();
}
