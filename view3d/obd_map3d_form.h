// The OBD correction 3D view: a box spanned by the OBD map's manifold
// pressure axis, its rpm axis and a correction range of -5..+5 %, with
// floor lines, labelled axes and the cell the engine runs in now.
#pragma once

#include "view3d/colormap.h"
#include "view3d/interp.h"
#include "view3d/meshplot.h"
#include "view3d/view_form.h"

class TOBDMap3DForm : public view3d_form_t {
  Q_OBJECT
 public:
  explicit TOBDMap3DForm(QWidget* owner);
  ~TOBDMap3DForm() override;
  void update() override;
  void tick() override;

  struct data_t {
    point2d_t<unsigned long> live_cell{1, 1};
    // The pressure axis span (bar) that holds the live manifold pressure,
    // the band drawn on the floor's front edge.
    rpoint2d_t live_band{0, 0};
    interp_lin_weightp_3d_t value_grid{16, 8};
    point3d_t<long> cell_range_start{1, 1, -5};
    point3d_t<long> cell_range_end{0, 0, 5};
  };
  struct color_t {
    glcolormap_t ramp;
    TGLFColor arcball_color{0u, 51}, frame_color{0u, 51}, text_color{0u, 255}, grid_color{0u, 255},
        marker_color{0x00FFFF00u, 127};
  };
  const data_t& data() const { return data_; }
  const meshplot3d_t& mesh() const { return mesh_; }

 protected:
  void paint_scene(const gl_view_t& v) override;
  void apply_texts() override;

 private:
  meshplot3d_t mesh_;
  data_t data_;
  color_t color_;
};

// Program-wide holder, filled by the main window's start-up.
extern TOBDMap3DForm* OBDMap3DForm;
