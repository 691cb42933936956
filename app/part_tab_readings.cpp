// Part of the main window for the readings page. The page's controls and their work
// come with the page; until then the part keeps the contract: it consumes its
// bits and does its data work only on ticks with data.
#include "app/main_form_priv.h"

void TMainForm::priv_t::tab_readings_t::init() {
  update_depth = 0;
  quiet_flags = 0;
}

void TMainForm::priv_t::tab_readings_t::update() {
  run_update(*this, [&] {
    if (take_reload(change_mask, change_bit::source_lost, change_bit::source_new)) {
      // Reload of the page's controls from the parameter image.
    }
    // Its own bits are consumed until the readings page acts on them.
    change_mask &= ~(change_bit::language_changed);
  });
}

void TMainForm::priv_t::tab_readings_t::tick() {
  if (!(priv().tick_status.frame_bits & (frame_bit::live | frame_bit::replay))) return;
}
