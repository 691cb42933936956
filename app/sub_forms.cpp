/*
 * Turns the change bits raised on a window into reloads and text passes, counting each before its
 * virtual call, and passes requests to curve windows by mode.
 */
#include "app/sub_forms.h"

std::vector<TMap2DForm*> Map2DForm;

void curve_window_request(int mode, std::uint32_t bits) {
  // The sign is tested before the cast, as -1 would become a huge index.
  if (mode >= 0 && static_cast<std::size_t>(mode) < Map2DForm.size())
    window_request(Map2DForm[static_cast<std::size_t>(mode)], bits);
}

sub_form_t::sub_form_t(QWidget* owner, const char* object_name, std::uint32_t lost_bits,
                       std::uint32_t new_bits, bool reloads_image, bool applies_texts)
    : QDialog(owner, Qt::Window),
      lost_bits_(lost_bits),
      new_bits_(new_bits),
      reloads_image_(reloads_image),
      applies_texts_(applies_texts) {
  setObjectName(object_name);
  // Closing only hides the window, so pointers to it stay valid.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(560, 420);
}

void sub_form_t::update() {
  window_state_t& s = state_;
  run_update(s, [&] {
    if (reloads_image_ && take_reload(s.change_mask, lost_bits_, new_bits_)) {
      ++reloads_;
      reload();
    }
    if (applies_texts_ && (s.change_mask & change_bit::language_changed)) {
      // Cleared before apply_texts(), so a language change raised during that call is not wiped
      // here.
      s.change_mask &= ~change_bit::language_changed;
      ++text_passes_;
      apply_texts();
    }
  });
}

void sub_form_t::tick() {}
