#include "app/sub_forms.h"

std::vector<TMap2DForm*> Map2DForm;
TMapping3DForm* Mapping3DForm = nullptr;
std::vector<TMap3DForm*> Map3DForm;
TOBDMap3DForm* OBDMap3DForm = nullptr;

sub_form_t::sub_form_t(QWidget* owner, const char* object_name, std::uint32_t lost_bits,
                       std::uint32_t new_bits, bool reloads_image, bool applies_texts)
    : QDialog(owner, Qt::Window),
      lost_bits_(lost_bits),
      new_bits_(new_bits),
      reloads_image_(reloads_image),
      applies_texts_(applies_texts) {
  setObjectName(object_name);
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
      s.change_mask &= ~change_bit::language_changed;
      ++text_passes_;
      apply_texts();
    }
  });
}

void sub_form_t::tick() {}

TMapping3DForm::TMapping3DForm(QWidget* owner)
    : sub_form_t(owner, "Mapping3DForm", change_bit::source_lost, change_bit::source_new, true,
                 true) {
  setWindowTitle("3D");
}

TMap3DForm::TMap3DForm(QWidget* owner, int view)
    : sub_form_t(owner, "Map3DForm", 0, 0, false, false), view_(view) {
  setObjectName(QString("Map3DForm%1").arg(view));
  setWindowTitle(QString("3D %1").arg(view));
}

TOBDMap3DForm::TOBDMap3DForm(QWidget* owner)
    : sub_form_t(owner, "OBDMap3DForm", change_bit::source_lost, change_bit::source_new, true,
                 true) {
  setWindowTitle("OBD 3D");
}
