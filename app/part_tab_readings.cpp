// Part of the main window for the readings page: it owns the page and passes
// the broadcasts through; the page's refusals show the window's message boxes.
#include "app/main_form_priv.h"

void TMainForm::priv_t::tab_readings_t::build() {
  readings_page_hooks_t hooks;
  hooks.trip_flags = [this] { return priv().trip_flags; };
  hooks.graph_shown_refusal = [this] { form.msgbox_graph_shown.show(); };
  hooks.no_lambda_refusal = [this] { form.msgbox_no_lambda.show(); };
  page = std::make_unique<readings_page_t>(form.TabReadings, *this, std::move(hooks));
}

void TMainForm::priv_t::tab_readings_t::init() { page->init(); }

void TMainForm::priv_t::tab_readings_t::update() { page->update(); }

void TMainForm::priv_t::tab_readings_t::tick() { page->tick(priv().tick_status); }
