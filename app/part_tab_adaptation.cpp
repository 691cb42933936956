// Part of the main window for the adaptation wizard: it owns the page and
// passes the broadcasts through; the wizard asks the mapping and parameters
// pages to re-read what it wrote, and its buttons run guarded as every
// handler of the window does.
#include "app/main_form_priv.h"
#include "app/texts.h"
#include "layout/adaptation_tab_layout.h"

void TMainForm::priv_t::tab_adaptation_t::build() {
  priv_t& p = priv();
  adaptation_page_hooks_t hooks;
  hooks.mapping = part_hook(p.tab_adjustment);
  hooks.parameters = part_hook(p.tab_parameters);
  hooks.trip_flags = [this] { return priv().trip_flags; };
  hooks.no_connection = [this] { form.msgboxes[platform::msgbox_no_connection].show(); };
  hooks.guarded = [this](const std::function<void()>& handler) { form.guarded(handler); };
  page = std::make_unique<adaptation_page_t>(form.TabAdaptation, *this, std::move(hooks));
}

void TMainForm::priv_t::tab_adaptation_t::lay_out(main_layout_t& layout) {
  init_layout_tab_adaptation(layout, form.TabAdaptation);
}

void TMainForm::priv_t::tab_adaptation_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_adaptation_t::init() {
  if (page) page->init();
}
