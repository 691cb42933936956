// What every plot's scene has: the GL state and objects of a view's
// context, the view's placing, the box, the floor's lines and the rotation
// sphere.
#include "view3d/plot_paint.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "link/numeric.h"
#include "geometry/axis_walk.h"
#include "view3d/gl_shared.h"
#include "view3d/plot_draw.h"

using namespace plot_draw;

// The lower bound rises with the wanted width, which keeps uses apart on a coarse context: with lo
// 1, hi 10 and g 0.125, k = 3 has the bound 1.375 and stays 3. With lo = hi = 1 and g = 0 it
// becomes 1.
float line_width_for(float k, float lo, float hi, float g) {
  const long double c = k == 1 ? 0 : k;
  return static_cast<float>(clamp(k, lo + c * g, hi));
}

line_widths_t current_line_widths() {
  // If the queries write nothing, these values remain and every width comes out as 1, which OpenGL
  // accepts.
  GLfloat range[2] = {1, 1}, g = 0;
  glGetFloatv(GL_LINE_WIDTH_RANGE, range);
  glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &g);
  const auto w = [&](float k) { return line_width_for(k, range[0], range[1], g); };
  line_widths_t l;
  l.sphere = l.frame = l.enr_grid = l.diff_grid = w(1);
  l.band = l.petrol = l.gas = l.diff_range = w(3);
  l.live_cell = w(7);
  l.selection = w(4);
  return l;
}

// Overwrites both quadrics without freeing them, so release() must come between two calls.
void gl_view_objects_t::init() {
  fill = gluNewQuadric();
  gluQuadricDrawStyle(fill, GLU_FILL);
  silhouette = gluNewQuadric();
  gluQuadricDrawStyle(silhouette, GLU_SILHOUETTE);
  widths = current_line_widths();
  const gl_shared::sphere_lists_t spheres = gl_shared::sphere_lists();
  point_sphere = spheres.point;
  live_sphere = spheres.live;
}

void gl_view_objects_t::release() {
  // The sphere lists are every control's: they go with the context.
  point_sphere = live_sphere = 0;
  if (fill) gluDeleteQuadric(fill);
  if (silhouette) gluDeleteQuadric(silhouette);
  // Null pointers make a second release() do nothing and make draw_rotation_sphere return early.
  fill = silhouette = nullptr;
}

void init_gl_state() {
  glShadeModel(GL_SMOOTH);
  glClearDepth(1);
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so a line drawn later on a surface at the same depth still shows.
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void set_view_projection(float width, float height) { gluPerspective(45, width / height, 1, 500); }

// Vertices are rotated first and shifted afterwards, so panning follows the screen's axes whatever
// the rotation.
void begin_scene(const gl_view_t& v) {
  glTranslatef(v.pan_zoom.x(), v.pan_zoom.y(), v.pan_zoom.z());
  if (v.rotation) glMultMatrixf(v.rotation->data());
  glDepthMask(GL_TRUE);
}

// Sets neither colour nor line width: the caller does so beforehand. With a y maximum of 3500 the
// rpm lines lie at 1000, 2000 and 3000.
void draw_floor_lines(const meshplot3d_t& m, long double step, float z) {
  const glfpoint3d_t& mn = m.data_min();
  const glfpoint3d_t& mx = m.data_max();
  glBegin(GL_LINES);
  for (const long double v : axis_marks(step, mx.x(), step, max_floor_lines, true)) {
    world_vertex(m, static_cast<float>(v), mn.y(), z);
    world_vertex(m, static_cast<float>(v), mx.y(), z);
  }
  for (const long double v : axis_marks(1000, mx.y(), 1000, max_floor_lines, true)) {
    world_vertex(m, mn.x(), static_cast<float>(v), z);
    world_vertex(m, mx.x(), static_cast<float>(v), z);
  }
  glEnd();
}

void draw_box(const meshplot3d_t& mesh, const TGLFColor& color, float width) {
  const glfpoint3d_t& o = mesh.world_origin();
  const glfpoint3d_t& s = mesh.world_size();
  // Takes fractions of the box, 0 for the origin's side and 1 for the far side.
  const auto p = [&](float a, float b, float c) { glVertex3f(o.x() + s.x() * a, o.y() + s.y() * b, o.z() + s.z() * c); };
  glColor4fv(color.data());
  glLineWidth(width);
  for (float i : {0.f, 1.f}) {
    glBegin(GL_LINE_LOOP);
    p(0, 0, i);
    p(0, 1, i);
    p(1, 1, i);
    p(1, 0, i);
    glEnd();
  }
  glBegin(GL_LINES);
  const float corners[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const auto& c : corners) {
    p(c[0], c[1], 0);
    p(c[0], c[1], 1);
  }
  glEnd();
}

// The radius, about 0.866, is half the diagonal of a unit cube, so the sphere passes through the
// corners of such a cube centred on the origin.
void draw_rotation_sphere(const gl_view_t& v, const TGLFColor& color) {
  if (!v.draw_sphere || !v.objects || !v.objects->silhouette) return;
  glColor4fv(color.data());
  glLineWidth(v.objects->widths.sphere);
  gluSphere(v.objects->silhouette, std::sqrt(3.0) * 0.5, 15, 15);
}
