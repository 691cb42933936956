// Immediate-mode drawing of the mapping plots (petrol/gas, difference,
// correction) shared by the mapping 3D window and the enlarged views, and
// the pieces the OBD view draws the same way: the box, floor lines and
// labelled axes. Every call runs inside a TGLControl's OnPaint.
#pragma once

#include <string>

#include "view3d/gl_control.h"
#include "view3d/label_layout.h"
#include "view3d/mapping3d_model.h"
#include "view3d/mouse_rotator.h"

struct GLUquadric;

// OpenGL line widths per use, computed in the context that draws with them.
// 0 until the context has computed them (OpenGL refuses a width of 0).
struct line_widths_t {
  float sphere = 0, frame = 0, band = 0, enr_grid = 0, live_cell = 0, selection = 0;
  float petrol = 0, gas = 0, diff_grid = 0, diff_range = 0;
};
// The width for a wanted k in a context whose widths run lo..hi in steps of
// g: max(lo + c g, min(k, hi)), c = 0 for k = 1, else k.
float line_width_for(float k, float lo, float hi, float g);
// Every width, from the current context's range and granularity.
line_widths_t current_line_widths();

// The GL objects one control draws with, made and freed with its context
// current, so that no view ever draws with another window's objects.
struct gl_view_objects_t {
  GLUquadric* fill = nullptr;        // learned points, live point
  GLUquadric* silhouette = nullptr;  // rotation sphere, difference marker edges
  // The filled spheres of the learned gas points and of the live point, as
  // display lists: made once for all controls (gl_shared::sphere_lists)
  // instead of by GLU on every paint.
  unsigned point_sphere = 0, live_sphere = 0;
  line_widths_t widths;
  void init();     // in OnInitGL
  void release();  // in OnDoneGL
};


// What one view brings to a drawing: its translation and rotation, whether
// its rotation sphere shows, its GL objects and the control that draws text.
struct gl_view_t {
  glfpoint3d_t pan_zoom;
  const matrix4f_t* rotation = nullptr;
  bool draw_sphere = false;
  const gl_view_objects_t* objects = nullptr;
  TGLControl* text = nullptr;
  const axis_units_t* units = nullptr;
};

// The common GL state of every 3D view's context.
void init_gl_state();
// gluPerspective(45, width / height, 1, 500).
void set_view_projection(float width, float height);

// The plots of a window; they only read the model.
void paint_pg_plot(const mapping3d_model_t& m, const gl_view_t& v, bool gas_mode);
void paint_diff_plot(const mapping3d_model_t& m, const gl_view_t& v);
void paint_enr_plot(const mapping3d_model_t& m, const gl_view_t& v);

// Pieces shared with the OBD view.
void begin_scene(const gl_view_t& v);
void draw_box(const meshplot3d_t& mesh, const TGLFColor& color, float width);
// The floor's lines at height z: every `step` along x (pressure or time) and
// every 1000 rpm along y, strictly inside the box and never more than
// max_floor_lines each (a sound axis has fewer), whatever the axes hold.
inline constexpr std::size_t max_floor_lines = 32;
void draw_floor_lines(const meshplot3d_t& mesh, long double step, float z);
// The labels of a plot's three axes (x, y, z), thinned in the view at hand
// so that no label comes near another.
void draw_labels(const meshplot3d_t& mesh, const std::array<label_axis_t, 3>& axes, const TGLFColor& frame,
                 const TGLFColor& text, TGLControl* control);
void draw_rotation_sphere(const gl_view_t& v, const TGLFColor& color);
