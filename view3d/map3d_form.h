// The enlarged 3D view: one plot of the mapping 3D window alone and large,
// with its own rotation, pan and zoom. It holds no map data: it draws the
// mapping window's meshes, points and colours. View 0 the correction map,
// 1 the learned petrol and gas values, 2 their difference.
#pragma once

#include "view3d/view_form.h"

class TMap3DForm : public view3d_form_t {
  Q_OBJECT
 public:
  TMap3DForm(QWidget* owner, int view);
  ~TMap3DForm() override;
  int view() const { return view_; }
  void update() override;

 protected:
  void paint_scene(const gl_view_t& v) override;
  void apply_texts() override;

 private:
  int view_;
};
