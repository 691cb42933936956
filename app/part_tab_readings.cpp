// Part of the main window for the readings page: it owns the page and passes
// the broadcasts through; the page's refusals show the window's message boxes.
#include <QComboBox>

#include "app/main_form_priv.h"
#include "app/texts.h"
#include "layout/readings_tab_layout.h"

void TMainForm::priv_t::tab_readings_t::build() {
  readings_page_hooks_t hooks;
  hooks.trip_flags = [this] { return priv().trip_flags; };
  hooks.graph_shown_refusal = [this] { form.msgbox_graph_shown.show(); };
  hooks.no_lambda_refusal = [this] { form.msgbox_no_lambda.show(); };
  page = std::make_unique<readings_page_t>(form.TabReadings, *this, std::move(hooks));
  form.ComboBoxOsc = page->ComboBoxOsc;
}

void TMainForm::priv_t::tab_readings_t::lay_out(main_layout_t& layout) {
  init_layout_tab_readings(layout, form.TabReadings);
}

void TMainForm::priv_t::tab_readings_t::apply_texts() { page->apply_texts(qtext); }

void TMainForm::priv_t::tab_readings_t::init() {
  if (!page) return;
  page->init();
  show_traces();
}

void TMainForm::priv_t::tab_readings_t::set_traces(const std::array<int, 4>& traces) {
  traces_ = traces;
  if (page) show_traces();
}

std::array<int, 4> TMainForm::priv_t::tab_readings_t::traces() const {
  if (!page) return traces_;
  std::array<int, 4> out{};
  for (std::size_t n = 0; n < out.size(); ++n) out[n] = page->ComboBoxOsc[n]->currentIndex();
  return out;
}

void TMainForm::priv_t::tab_readings_t::show_traces() {
  // Chosen as a fitter would choose them, without the refusals' messages.
  page->silent |= 0x1;
  for (std::size_t n = 0; n < traces_.size(); ++n) {
    page->ComboBoxOsc[n]->setCurrentIndex(traces_[n]);
    page->ComboBoxOscChange(page->ComboBoxOsc[n]);
  }
  page->silent &= static_cast<std::uint8_t>(~0x1);
}
