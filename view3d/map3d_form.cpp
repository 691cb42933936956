/*
 * Draws one plot, picked by the view number, from the mapping window's model, which it looks up
 * anew at each paint. update only settles change bits: a new language sets the texts again, while
 * the data bits are dropped, as there are no meshes here to rebuild. The destructor empties the
 * view's slot in Map3DForm, so whoever reads the holder has to test the slot for null.
 */
#include "view3d/map3d_form.h"

#include <QCheckBox>

#include "lang/text_ids.h"
#include "link/requests.h"
#include "view3d/gl_control.h"
#include "view3d/gl_surface.h"
#include "view3d/mapping3d_form.h"
#include "view3d/view3d_texts.h"

TMap3DForm::TMap3DForm(QWidget* owner, int view)
    : view3d_form_t(owner, QString("Map3DForm%1").arg(view)), view_(view) {
  apply_texts();
}

void TMap3DForm::apply_texts() {
  static constexpr std::uint32_t captions[] = {txt::view3d_map, txt::view3d_petrol_gas_map, txt::view3d_difference_map};
  // A view number outside 0 to 2 takes the last caption, so -1 and 5 both read as the difference
  // map, which is also what paint_scene draws for them.
  setWindowTitle(view3d_text(captions[view_ >= 0 && view_ <= 2 ? view_ : 2]));
  CheckBoxRotate->setText(view3d_text(txt::view3d_rotate));
  apply_surface_text(GLSurface);
  const QFont f = view3d_font(QFont("Arial"));
  setFont(f);
  QFont box = f;
  box.setPixelSize(std::max(9, CheckBoxRotate->font().pixelSize()));
  CheckBoxRotate->setFont(box);
  if (GLControl) {
    QFont gl = view3d_font(GLControl->font());
    if (gl.family() != GLControl->font().family()) GLControl->setFont(gl);
  }
}

void TMap3DForm::update() {
  run_update(state_, [&] {
    std::uint32_t& m = state_.change_mask;
    m &= ~(change_bit::source_lost | change_bit::source_new | change_bit::image_replaced);
    if (m & change_bit::language_changed) {
      apply_texts();
      m &= ~change_bit::language_changed;
    }
  });
}

void TMap3DForm::paint_scene(const gl_view_t& v) {
  // The mapping window owns the data; without it there is nothing to draw.
  TMapping3DForm* source = Mapping3DForm;
  if (!source) return;
  const mapping3d_model_t& model = source->model();
  if (view_ == 0)
    paint_enr_plot(model, v);
  else if (view_ == 1)
    paint_pg_plot(model, v, drv::is_gas_mode());
  else
    paint_diff_plot(model, v);
}

TMap3DForm::~TMap3DForm() {
  // The mapping window reaches the views through the holder; a view gone
  // is no longer asked to repaint.
  for (TMap3DForm*& w : Map3DForm)
    if (w == this) w = nullptr;
}
