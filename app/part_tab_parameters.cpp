// Part of the main window for the parameters page: it owns the page and
// passes the broadcasts through; the page reaches the other parts through
// the hooks set here.
#include "app/main_form_priv.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "layout/params_tab_layout.h"
#include "widgets/string_grid.h"

void TMainForm::priv_t::tab_parameters_t::build() {
  priv_t& p = priv();
  params_page_hooks_t hooks;
  hooks.status_panel = part_hook(p.down_panel);
  hooks.readings = part_hook(p.tab_readings);
  hooks.diagnostic = part_hook(p.tab_diagnostic);
  hooks.adaptation = part_hook(p.tab_adaptation);
  hooks.mapping = part_hook(p.tab_adjustment);
  hooks.mapping3d = [](std::uint32_t bits) { window_request(Mapping3DForm, bits); };
  hooks.obd3d = [](std::uint32_t bits) { window_request(OBDMap3DForm, bits); };
  hooks.curve_window = curve_window_request;
  hooks.map_popup = form.PopupMenuMapEdit;
  hooks.guarded = [f = &form](const std::function<void()>& handler) { f->guarded(handler); };
  page = std::make_unique<params_page_t>(form.TabParameters, *this, std::move(hooks));
}

void TMainForm::priv_t::tab_parameters_t::lay_out(main_layout_t& layout) {
  init_layout_tab_parameters(layout, form.TabParameters);
}

void TMainForm::priv_t::tab_parameters_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_parameters_t::init() {
  if (!page) return;
  // The map pop-up menu is made after the page; the grids get it here.
  page->hooks.map_popup = form.PopupMenuMapEdit;
  for (TStringGrid* g : {page->StringGridMapTempGaz, page->StringGridMapTempRed})
    g->setPopupMenu(form.PopupMenuMapEdit);
  page->init();
}
