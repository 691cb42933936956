// The parameters page's part: init, update and tick.
#include "readings/params_page.h"

void params_page_t::init() {}

void params_page_t::update() {
  run_update(state, [] {});
}

void params_page_t::tick(const tick_status_t&) {}

void params_page_t::request(std::uint32_t bits) {
  // Bits are added to those still pending, so an earlier request is kept.
  state.dirty |= bits;
  update();
}

void params_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) { texts = text; }

void params_page_t::show_features() {}

// Calling an empty std::function throws, so without texts the answer is an empty string.
QString params_page_t::text_of(std::uint32_t id) const { return texts ? texts(id) : QString(); }
