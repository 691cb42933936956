// Part of the main window for the status panel: it owns the panel and passes
// the broadcasts and ticks through.
#include "app/main_form_priv.h"

void TMainForm::priv_t::down_panel_t::build() {
  status_panel_hooks_t hooks;
  hooks.show_diagnostic = [this] { form.MenuDiagnosticClick(); };
  panel = std::make_unique<status_panel_t>(form.PanelDown, *this, std::move(hooks));
}

void TMainForm::priv_t::down_panel_t::init() {
  if (panel) panel->init();
  update_depth = 0;
}

void TMainForm::priv_t::down_panel_t::update() {
  if (panel) {
    panel->update();
    return;
  }
  run_update(*this, [] {});
}

void TMainForm::priv_t::down_panel_t::tick() {
  if (panel) panel->tick(priv().tick_status);
}
