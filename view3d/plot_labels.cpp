// The labelled axes of the plots: the labels' texts and steps, and their
// ticks and glyphs placed on the CPU into one display list per axis.
#include "view3d/plot_paint.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/axis_walk.h"
#include "view3d/plot_draw.h"
#include "view3d/screen_cull.h"

using namespace plot_draw;

std::string format_label(long double v, int decimals) {
  const long double p = decimals ? 10 : 1;
  long double r = std::round(v * p) / p;  // half away from zero, as the format does
  if (r == 0) r = 0;                      // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, decimals ? "%.1Lf" : "%.0Lf", r);
  return buf;
}

long double z_label_step(long double range, long double parts) { return std::max(1.0L, std::ceil(range / parts)); }

namespace {
// The turns that lay a label of the axis along it.
void turn_label(int axis) {
  if (axis == 0) {
    glRotatef(45, 1, 0, 0);
  } else if (axis == 1) {
    glRotatef(90, 0, 0, 1);
    glRotatef(135, 1, 0, 0);
  } else {
    glRotatef(-90, 0, 1, 0);
    glRotatef(-45, 1, 0, 0);
  }
}

// A column-major 4 x 4 matrix built up as OpenGL builds the modelview, to
// place the labels' glyphs on the CPU.
struct label_matrix_t {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  void mul(const double b[16]) {
    double r[16];
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        double v = 0;
        for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * b[c * 4 + k];
        r[c * 4 + row] = v;
      }
    std::copy(r, r + 16, m);
  }
  void translate(double x, double y, double z) {
    const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    mul(t);
  }
  void scale(double f) {
    const double t[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1};
    mul(t);
  }
  // glRotatef about one of the unit axes.
  void rotate(double degrees, int axis) {
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    t[i * 4 + i] = c;
    t[i * 4 + j] = s;
    t[j * 4 + i] = -s;
    t[j * 4 + j] = c;
    mul(t);
  }
  void apply(const float* p, float* out) const {
    for (int row = 0; row < 3; ++row)
      out[row] = static_cast<float>(m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row]);
  }
  void apply(const float* p, std::vector<float>& out) const {
    float o[3];
    apply(p, o);
    out.insert(out.end(), o, o + 3);
  }
};

// The turns that lay a label of the axis along it.
void turn_label(label_matrix_t& m, int axis) {
  if (axis == 0) {
    m.rotate(45, 0);
  } else if (axis == 1) {
    m.rotate(90, 2);
    m.rotate(135, 0);
  } else {
    m.rotate(-90, 1);
    m.rotate(-45, 0);
  }
}

// One label: where it stands on its axis and what it reads.
struct label_t {
  glfpoint3d_t at;
  std::string text;  // glyph codes
  bool last;
};

}  // namespace

void draw_labels(const meshplot3d_t& mesh, const label_axis_t& a, const TGLFColor& frame, const TGLFColor& text,
                 TGLControl* control) {
  // Whether the labels of this axis face away from the viewer; the same for
  // all of them, as only the view's rotation and the axis' own turns count.
  bool flipped = false;
  {
    glPushMatrix();
    turn_label(a.axis);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    flipped = mv[10] < 0;
    glPopMatrix();
  }
  std::vector<label_t> labels;
  // As many labels as the axis holds side by side: long texts (a wild range)
  // get fewer of them.
  const std::size_t chars = std::max(format_label(a.start * a.shown_scale, a.decimals).size(),
                                     format_label(a.end * a.shown_scale, a.decimals).size());
  const std::size_t room = std::clamp<std::size_t>(label_room_chars / (chars + 1), 2, max_axis_labels);
  const std::vector<long double> marks = axis_marks(a.start, a.end, a.step, room);
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const float v = static_cast<float>(marks[k]);
    glfpoint3d_t p = mesh.data_min();
    p[a.axis] = v;
    labels.push_back({mesh.to_world(p), format_label(v * a.shown_scale, a.decimals), k + 1 == marks.size()});
  }
  // The ticks and glyphs of the whole axis are placed once into one display
  // list, made again only when what it shows changes: the same triangles the
  // glyph lists draw, in two draws instead of a few hundred.
  draw_key_t key;
  key.add(a.axis);
  key.add(flipped);
  key.add_colour(frame);
  key.add_colour(text);
  key.bytes += a.suffix;
  for (const label_t& l : labels) {
    key.bytes += '\n';
    key.add(l.at);
    key.bytes += l.text;
  }
  // Most of the glyphs' triangles leave no pixel: they face away, or are
  // slivers between pixel centres. For a view that stays (the plots redrawn
  // for new data) the axis gets a second list holding only the others, made
  // when the view is seen a second time; while the view moves every frame,
  // the list of all of them is drawn.
  GLfloat modelview[16], projection[16];
  GLint viewport[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  draw_key_t seen = key;
  seen.add(modelview);
  seen.add(projection);
  seen.add(viewport);
  const bool steady = control->asked_again(slot_axis_view + a.axis, seen.bytes);
  const auto compile = [&](const screen_view_t* view) {
    std::vector<float> ticks, glyphs;
    const auto& metrics = control->glyph_metrics();
    for (const label_t& l : labels) {
      label_matrix_t m;
      m.translate(l.at.x(), l.at.y(), l.at.z());
      turn_label(m, a.axis);
      const float tick[2][3] = {{0, 0, 0}, {0, -0.03f, 0}};
      for (const auto& t : tick) m.apply(t, ticks);
      m.translate(0, -0.03f, 0);
      m.scale(0.08f);
      std::string s = to_glyph_codes(l.text);
      const auto e = text_extent(metrics, s);
      m.translate(-e[0] * 0.5f, -e[1], -e[2] * 0.5f);
      // A label whose face points away from the viewer would read mirrored: it
      // is turned in place to face the viewer, the upright labels of the z
      // axis about their reading line, the others about their upright.
      if (flipped) {
        m.translate(e[0] * 0.5f, e[1] * 0.5f, -e[2] * 0.5f);
        m.rotate(180, a.axis == 2 ? 0 : 1);
        m.translate(-e[0] * 0.5f, -e[1] * 0.5f, e[2] * 0.5f);
      }
      // Each glyph at the pen, which moves on by the glyph's advance.
      const auto write = [&](const std::string& codes) {
        for (const char ch : codes) {
          const unsigned char c = static_cast<unsigned char>(ch);
          const std::vector<float>& tris = control->glyph_triangles(c);
          for (std::size_t k = 0; k + 9 <= tris.size(); k += 9) {
            float t[9];
            for (int i = 0; i < 3; ++i) m.apply(&tris[k + 3 * static_cast<std::size_t>(i)], &t[3 * i]);
            if (!view || may_cover_pixels(*view, t, t + 3, t + 6, true)) glyphs.insert(glyphs.end(), t, t + 9);
          }
          m.translate(metrics[c].cell_inc_x, metrics[c].cell_inc_y, 0);
        }
      };
      if (l.last && flipped && a.axis != 2 && !a.suffix.empty()) {
        // Turned about its upright the label reads against the axis: the unit
        // goes before the number, so that it still stands past the axis end.
        const std::string unit = to_glyph_codes(a.suffix.substr(a.suffix.find_first_not_of(' ')) + " ");
        write(s);
        m.translate(-e[0] - text_extent(metrics, unit)[0], 0, 0);
        write(unit);
      } else {
        if (l.last) s += to_glyph_codes(a.suffix);
        write(s);
      }
    }
    glColor4fv(frame.data());
    vertex_batch_t b;
    b.pos = std::move(ticks);
    b.draw(GL_LINES);
    glColor4fv(text.data());
    b.pos = std::move(glyphs);
    // The glyphs are closed solids wound outward: their faces turned away
    // lie behind the others and need not be drawn.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    b.draw(GL_TRIANGLES);
    glPopAttrib();
  };
  if (steady) {
    control->call_cached_list(slot_axis_in_view + a.axis, seen.bytes, [&] {
      const screen_view_t view = make_screen_view(modelview, projection, viewport);
      compile(&view);
    });
  } else {
    control->call_cached_list(a.axis, key.bytes, [&] { compile(nullptr); });
  }
}
