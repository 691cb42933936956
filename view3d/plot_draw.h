// The drawing pieces the plot painters share: vertices in world
// coordinates, batches of vertices handed to OpenGL in one call, and the
// keys and slots of the drawings a control keeps as display lists. Only for
// the plot painters' own files.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "view3d/colormap.h"
#include "view3d/meshplot.h"

namespace plot_draw {

inline void vertex(const glfpoint3d_t& p) { glVertex3fv(&p.item[0]); }

inline void world_vertex(const meshplot3d_t& m, float x, float y, float z) { vertex(m.to_world(glfpoint3d_t(x, y, z))); }

// Vertices (and colours) gathered for one draw: OpenGL 1.1's vertex arrays
// hand a whole surface over in one call instead of a call per vertex.
struct vertex_batch_t {
  std::vector<float> pos, col;
  void clear() {
    pos.clear();
    col.clear();
  }
  void add(const glfpoint3d_t& p, const float* c) {
    pos.insert(pos.end(), p.item, p.item + 3);
    if (c) col.insert(col.end(), c, c + 3);
  }
  void add(const glfpoint3d_t& p, const TGLFColor& c) { add(p, c.data()); }
  // Without colours the vertices take the current colour; with them the
  // current colour is left undefined, and callers set one before drawing more.
  void draw(GLenum mode) const {
    if (pos.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pos.data());
    const bool coloured = col.size() == pos.size();
    if (coloured) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, 0, col.data());
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(pos.size() / 3));
    if (coloured) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
};

// One per thread: the plots of a window paint at the same time.
inline vertex_batch_t& batch() {
  thread_local vertex_batch_t b;
  b.clear();
  return b;
}

// The display-list slots of a control (see TGLControl::call_cached_list):
// the axes' labels take slots 0 to 2 by axis while the view turns, and 3 to
// 5 in a steady view (6 to 8 tell whether the view stayed, 22 to 24 whether
// it also moved the frame before); a control draws one plot, but each
// drawing keeps a slot of its own.
enum list_slot_t : int {
  slot_axis_in_view = 3,
  slot_axis_view = 6,
  slot_axis_turning = 22,
  slot_petrol_lines = 10,  // and 11 for gas
  slot_diff_surface = 12,
  slot_enr_surface = 13,
  slot_petrol_cubes = 14,
  slot_gas_spheres = 15,
  slot_diff_grid = 16,  // and 17
  slot_diff_markers = 18,
  slot_enr_wires = 20,  // and 21
};

// What a cached drawing is made from, as bytes: a drawing is made again
// when any of it changes.
struct draw_key_t {
  std::string bytes;
  template <class T>
  void add(const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  // Exactly, whatever the padding of the type.
  void add_exact(long double v) {
    const double hi = static_cast<double>(v);
    add(hi);
    add(static_cast<double>(v - hi));
  }
  void add_colour(const TGLFColor& c, int components = 4) {
    for (int k = 0; k < components; ++k) add(c.data()[k]);
  }
  void add_ramp(const glcolormap_t& r) {
    add(r.size());
    for (unsigned i = 0; i < r.size(); ++i) add(r.get(i));
    add_exact(r.value_map().in_min());
    add_exact(r.value_map().in_max());
  }
};

}  // namespace plot_draw
