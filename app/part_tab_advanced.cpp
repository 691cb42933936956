// Part of the main window for the advanced page: it owns the page and passes
// the broadcasts through; the page reaches the window through the hooks set
// here.
#include "app/main_form_priv.h"
#include "app/sub_forms.h"
#include "app/texts.h"
#include "layout/advanced_tab_layout.h"

void TMainForm::priv_t::tab_advanced_t::build() {
  adv_page_hooks_t hooks;
  TMainForm* f = &form;
  hooks.guarded = [f](const std::function<void()>& handler) { f->guarded(handler); };
  hooks.show_modal = [f](QDialog* d) { return f->show_modal(d); };
  hooks.curve_window = curve_window_request;
  hooks.curve_modes = [f](QWidget* control) {
    std::vector<int> out;
    const auto [first, last] = f->priv->main_form.map2d_bindings.equal_range(control);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
  };
  hooks.open_curve_window = [f](int mode) {
    if (TMap2DForm* w = f->curve_window(mode)) {
      w->show();
      w->raise();
    }
  };
  hooks.view_mode = [f] { return f->priv->view_mode; };
  hooks.map_popup = form.PopupMenuMapEdit;
  page = std::make_unique<adv_page_t>(form.TabAdvanced, *this, std::move(hooks));
}

void TMainForm::priv_t::tab_advanced_t::lay_out(main_layout_t& layout) {
  init_layout_tab_advanced(layout, form.TabAdvanced);
}

void TMainForm::priv_t::tab_advanced_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_advanced_t::init() {
  update_depth = 0;
  if (!page) return;
  // The map pop-up menu is made after the page; the grids get it here.
  page->hooks.map_popup = form.PopupMenuMapEdit;
  for (TStringGrid* g : {page->StringGridDiffPEnr, page->StringGridDiffPOffset, page->StringGridMinInjDifP,
                         page->StringGridM1, page->StringGridM2, page->StringGridM3, page->StringGridM4})
    g->setPopupMenu(form.PopupMenuMapEdit);
  page->init();
}
