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


namespace {

// The labels of one axis as one display list: ticks and glyphs placed once,
// made again only when what it shows changes.
void draw_axis_labels(const std::vector<axis_label_t>& labels, const label_axis_t& a, bool flipped,
                      const TGLFColor& frame, const TGLFColor& text, TGLControl* control) {
  // The ticks and glyphs of the whole axis are placed once into one display
  // list, made again only when what it shows changes: the same triangles the
  // glyph lists draw, in two draws instead of a few hundred.
  draw_key_t key;
  key.add(a.axis);
  key.add(flipped);
  key.add_colour(frame);
  key.add_colour(text);
  key.bytes += a.suffix;
  for (const axis_label_t& l : labels) {
    key.bytes += '\n';
    key.add(l.at);
    key.add(l.scale);
    key.add(l.facing);
    if (l.facing) key.add(l.eye);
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
    for (const axis_label_t& l : labels) {
      label_matrix_t at;
      at.translate(l.at.x(), l.at.y(), l.at.z());
      turn_label(at, a.axis);
      const float tick[2][3] = {{0, 0, 0}, {0, -0.03f, 0}};
      for (const auto& t : tick) {
        float o[3];
        at.apply(t, o);
        ticks.insert(ticks.end(), o, o + 3);
      }
      label_matrix_t m = label_pen_matrix(l, a.axis, flipped);
      std::string s = to_glyph_codes(l.text);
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
      if (l.last && unit_leads(a, flipped)) {
        // Turned about its upright the label reads against the axis: the unit
        // goes before the number, so that it still stands past the axis end.
        const std::string unit = to_glyph_codes(leading_unit(a.suffix));
        write(s);
        m.translate(-text_extent(metrics, s)[0] - text_extent(metrics, unit)[0], 0, 0);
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
    // lie behind the others and need not be drawn. Nothing else culls, and
    // the winding and the culled side are OpenGL's defaults, so culling is
    // switched on and off again rather than pushed: a push below the
    // frame's own takes a second copy of the whole state in the driver
    // (MBs), kept as long as the context.
    glEnable(GL_CULL_FACE);
    b.draw(GL_TRIANGLES);
    glDisable(GL_CULL_FACE);
  };
  // Only one of the two lists is kept at a time: the labels of a window
  // held MBs of the driver's memory in each. A view seen for the first time
  // after a steady one is drawn without a list: the next frame may keep the
  // view (its culled list follows) or move it again (the turning list).
  const bool turning = !steady && control->asked_again(slot_axis_turning + a.axis, "turning");
  if (steady) {
    control->asked_again(slot_axis_turning + a.axis, "steady");
    control->drop_cached_list(a.axis);
    control->call_cached_list(slot_axis_in_view + a.axis, seen.bytes, [&] {
      const screen_view_t view = make_screen_view(modelview, projection, viewport);
      compile(&view);
    });
  } else {
    control->drop_cached_list(slot_axis_in_view + a.axis);
    if (turning || control->holds_cached_list(a.axis))
      control->call_cached_list(a.axis, key.bytes, [&] { compile(nullptr); });
    else
      compile(nullptr);
  }
}

}  // namespace

void draw_labels(const meshplot3d_t& mesh, const std::array<label_axis_t, 3>& axes, const TGLFColor& frame,
                 const TGLFColor& text, TGLControl* control) {
  GLfloat modelview[16], projection[16];
  GLint viewport[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const screen_view_t view = make_screen_view(modelview, projection, viewport);
  const auto& metrics = control->glyph_metrics();
  const label_extent_t extent = [&](const std::string& utf8) { return text_extent(metrics, to_glyph_codes(utf8)); };
  // The labels come last and stand over everything drawn: hidden by the
  // surface a figure reads as another ("%" as "96").
  const bool depth_tested = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);
  const std::array<placed_axis_t, 3> placed = placed_labels(mesh, axes, modelview, view, extent);
  for (std::size_t k = 0; k < axes.size(); ++k)
    draw_axis_labels(placed[k].labels, axes[k], placed[k].face_away, frame, text, control);
  if (depth_tested) glEnable(GL_DEPTH_TEST);
}
