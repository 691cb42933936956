// The three mapping plots: the learned petrol and gas surfaces, their
// difference and the correction map, with their markers and live bands.
#include "view3d/plot_paint.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/axis_walk.h"
#include "link/map_axes.h"
#include "link/numeric.h"
#include "view3d/plot_draw.h"

using namespace plot_draw;

namespace {

using vgrid_t = meshplot3d_t::vertex_grid_t;

// Moves the current matrix, so whoever calls this wraps it in glPushMatrix and glPopMatrix. The
// point comes in data units and is mapped to world units first.
void translate_to(const meshplot3d_t& m, const glfpoint3d_t& data) {
  const glfpoint3d_t& w = m.to_world(data);
  glTranslatef(w.x(), w.y(), w.z());
}

// The learned-value surfaces' line pattern: every pressure line of the
// block along rpm, then every rpm line along pressure. Legacy line strips
// have no joins, so the strips go to OpenGL as one batch of segments.
// `colour` gives a node's colour, or null for the current one.
template <class Node>
void line_pattern_nodes(const std::array<std::uint32_t, 14>& pl, const std::array<std::uint32_t, 9>& rl,
                        point2d_t<unsigned long> lo, point2d_t<unsigned long> hi, Node&& node) {
  // Nodes come out in pairs, one pair per segment, as GL_LINES expects. With rl[lo.y()] = 4 and
  // rl[hi.y()] = 6 a pressure line gives 4-5 and 5-6, so the inner node 5 is sent twice. The
  // bounds are line numbers that index pl and rl, while xi and yi are grid nodes.
  for (unsigned long j = lo.x(); j <= hi.x(); ++j)
    for (unsigned yi = rl[lo.y()]; yi < rl[hi.y()]; ++yi) {
      node(pl[j], yi);
      node(pl[j], yi + 1);
    }
  for (unsigned long j = lo.y(); j <= hi.y(); ++j)
    for (unsigned xi = pl[lo.x()]; xi < pl[hi.x()]; ++xi) {
      node(xi, rl[j]);
      node(xi + 1, rl[j]);
    }
}

template <class Colour>
void line_pattern(const vgrid_t& g, const std::array<std::uint32_t, 14>& pl, const std::array<std::uint32_t, 9>& rl,
                  point2d_t<unsigned long> lo, point2d_t<unsigned long> hi, Colour&& colour) {
  // batch() clears and returns the thread's one shared batch, so it has to be filled and drawn
  // before anything else on this thread asks for it again.
  vertex_batch_t& b = batch();
  line_pattern_nodes(pl, rl, lo, hi, [&](unsigned xi, unsigned yi) { b.add(g[xi][yi], colour(xi, yi)); });
  b.draw(GL_LINES);
}

// The line pattern in one colour, kept as a display list of the control
// until its nodes or the colour change.
void plain_line_pattern(TGLControl* control, int slot, const vgrid_t& g, const std::array<std::uint32_t, 14>& pl,
                        const std::array<std::uint32_t, 9>& rl, point2d_t<unsigned long> lo, point2d_t<unsigned long> hi,
                        const TGLFColor& colour) {
  draw_key_t key;
  // Three components are enough, because glColor3fv below ignores the alpha. The nodes are added
  // in the order they are drawn, so a moved block changes the key as well as a moved node does.
  key.add_colour(colour, 3);
  line_pattern_nodes(pl, rl, lo, hi, [&](unsigned xi, unsigned yi) { key.add(g[xi][yi]); });
  control->call_cached_list(slot, key.bytes, [&] {
    glColor3fv(colour.data());
    line_pattern(g, pl, rl, lo, hi, [](unsigned, unsigned) -> const float* { return nullptr; });
  });
}

// The line pattern coloured by a ramp from the nodes' values, kept as a
// display list of the control until its nodes or the ramp change.
template <class Z>
void ramp_line_pattern(TGLControl* control, int slot, const vgrid_t& g, const std::array<std::uint32_t, 14>& pl,
                       const std::array<std::uint32_t, 9>& rl, point2d_t<unsigned long> lo, point2d_t<unsigned long> hi,
                       const glcolormap_t& ramp, Z&& z) {
  draw_key_t key;
  key.add_ramp(ramp);
  line_pattern_nodes(pl, rl, lo, hi, [&](unsigned xi, unsigned yi) {
    // Position and value both go into the key: the place of a vertex comes from the grid, but its
    // colour comes from z, and either may change without the other.
    key.add(g[xi][yi]);
    key.add(z(xi, yi));
  });
  control->call_cached_list(slot, key.bytes, [&] {
    line_pattern(g, pl, rl, lo, hi, [&](unsigned xi, unsigned yi) { return ramp.color_of(z(xi, yi)); });
  });
}

// The filled surface between columns x0..x1 and rows y0..y1: the quad
// strips along y of every column, as one batch of quads, each node in its
// colour (worked out once per node).
template <class Colour>
void quad_strips(const vgrid_t& g, unsigned x0, unsigned x1, unsigned y0, unsigned y1, Colour&& colour) {
  // The counts are unsigned: with x1 below x0 the size worked out below would wrap round to a huge
  // number. Equal bounds enclose no quad, so they leave here too.
  if (x1 <= x0 || y1 <= y0) return;
  const unsigned ny = y1 - y0 + 1;
  thread_local std::vector<std::array<float, 3>> colours;
  // Colours lie column by column, ny to a column. With x0 = 2, y0 = 0 and y1 = 16, ny is 17 and
  // node (3, 5) sits at 1 * 17 + 5 = 22. An inner node is used by six triangles, which is why its
  // colour is looked up here and not recomputed.
  colours.resize(static_cast<std::size_t>(x1 - x0 + 1) * ny);
  for (unsigned xi = x0; xi <= x1; ++xi)
    for (unsigned yi = y0; yi <= y1; ++yi) {
      const TGLFColor c = colour(xi, yi);
      colours[(xi - x0) * ny + (yi - y0)] = {c.c[0], c.c[1], c.c[2]};
    }
  vertex_batch_t& b = batch();
  const auto node = [&](unsigned xi, unsigned yi) { b.add(g[xi][yi], colours[(xi - x0) * ny + (yi - y0)].data()); };
  for (unsigned xi = x0; xi < x1; ++xi)
    for (unsigned yi = y0; yi < y1; ++yi) {
      // Each quad is split along the diagonal from (xi, yi) to (xi + 1, yi + 1), and both
      // triangles run the same way round. A grid of 32 by 16 quads gives 512 * 6 = 3072 vertices.
      node(xi, yi);
      node(xi + 1, yi);
      node(xi + 1, yi + 1);
      node(xi, yi);
      node(xi + 1, yi + 1);
      node(xi, yi + 1);
    }
  b.draw(GL_TRIANGLES);
}

// The filled surface coloured by a ramp, kept as a display list of the
// control until its nodes or the ramp change.
template <class Z>
void ramp_quad_strips(TGLControl* control, int slot, const vgrid_t& g, unsigned x0, unsigned x1, unsigned y0, unsigned y1,
                      const glcolormap_t& ramp, Z&& z) {
  if (x1 <= x0 || y1 <= y0) return;
  draw_key_t key;
  key.add_ramp(ramp);
  // The bounds belong in the key because the node bytes alone don't tell the grid's shape: 3 by 4
  // nodes and 4 by 3 nodes are both twelve entries, yet they join up into different quads.
  for (unsigned v : {x0, x1, y0, y1}) key.add(v);
  for (unsigned xi = x0; xi <= x1; ++xi)
    for (unsigned yi = y0; yi <= y1; ++yi) {
      key.add(g[xi][yi]);
      key.add(z(xi, yi));
    }
  control->call_cached_list(slot, key.bytes, [&] {
    quad_strips(g, x0, x1, y0, y1, [&](unsigned xi, unsigned yi) { return ramp.color_of(z(xi, yi)); });
  });
}

// An axis-aligned cube of the given edge around c into a batch: filled as
// the triangles of its two fans (around opposite corners), else its 12 edges.
void add_cube(vertex_batch_t& b, const glfpoint3d_t& c, bool filled, float edge) {
  const float h = edge / 2;
  // A null colour leaves the batch without colours, so the marker takes the current colour that
  // cached_markers sets just before drawing.
  const auto v = [&](float x, float y, float z) { b.add(glfpoint3d_t(c.x() + x, c.y() + y, c.z() + z), nullptr); };
  if (filled) {
    const float fans[2][8][3] = {
        {{-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}},
        {{h, h, h}, {h, h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {h, h, -h}}};
    // In each fan f[0] is the shared corner and f[1] to f[7] the rim, which ends where it began.
    // Six triangles cover the three faces meeting at that corner, so the two fans make the cube's
    // 12 triangles.
    for (const auto& f : fans)
      for (int k = 1; k < 7; ++k) {
        v(f[0][0], f[0][1], f[0][2]);
        v(f[k][0], f[k][1], f[k][2]);
        v(f[k + 1][0], f[k + 1][1], f[k + 1][2]);
      }
    return;
  }
  const float corners[][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
  // Four edges around the bottom and four around the top; the modulo joins the last corner to the
  // first. The loop after it adds the four uprights.
  for (float z : {-h, h})
    for (int k = 0; k < 4; ++k) {
      v(corners[k][0], corners[k][1], z);
      v(corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], z);
    }
  for (const auto& p : corners) {
    v(p[0], p[1], -h);
    v(p[0], p[1], h);
  }
}

// A sphere of 4 slices and 2 stacks as GLU makes it: a double pyramid with
// its tips on the z axis; filled (triangles), or its 12 edges (its silhouette).
void add_double_pyramid(vertex_batch_t& b, const glfpoint3d_t& c, float r, bool filled) {
  const float ring[4][2] = {{0, r}, {r, 0}, {0, -r}, {-r, 0}};
  const auto v = [&](float x, float y, float z) { b.add(glfpoint3d_t(c.x() + x, c.y() + y, c.z() + z), nullptr); };
  if (filled) {
    for (int tip : {1, -1})
      for (int k = 0; k < 4; ++k) {
        // The two ring corners are swapped for the lower tip, so that both halves wind the same
        // way as seen from outside.
        const auto& a = ring[tip > 0 ? k : (k + 1) % 4];
        const auto& e = ring[tip > 0 ? (k + 1) % 4 : k];
        v(0, 0, tip * r);
        v(a[0], a[1], 0);
        v(e[0], e[1], 0);
      }
    return;
  }
  // Each corner adds one ring edge and one edge to either tip: 4 * 3 = 12 edges, none drawn twice.
  for (int k = 0; k < 4; ++k) {
    v(ring[k][0], ring[k][1], 0);
    v(ring[(k + 1) % 4][0], ring[(k + 1) % 4][1], 0);
    for (int tip : {1, -1}) {
      v(0, 0, tip * r);
      v(ring[k][0], ring[k][1], 0);
    }
  }
}

// Markers at the given points, filled and then outlined, kept as a display
// list of the control until the points or colours change. `shape` adds one
// marker at a point to a batch.
template <class Shape>
void cached_markers(TGLControl* control, int slot, const std::vector<glfpoint3d_t>& at, const TGLFColor& fill,
                    const TGLFColor& edge, Shape&& shape) {
  // The shape and its size are not part of the key, so a slot has to be used with one fixed shape
  // only; another shape at the same points would replay the old list.
  draw_key_t key;
  key.add_colour(fill);
  key.add_colour(edge);
  for (const glfpoint3d_t& p : at) key.add(p);
  control->call_cached_list(slot, key.bytes, [&] {
    // All fills go before all outlines. The callers have depth writes off here, so markers don't
    // hide one another by depth and what is drawn later lies on top.
    for (bool filled : {true, false}) {
      vertex_batch_t& b = batch();
      for (const glfpoint3d_t& p : at) shape(b, p, filled);
      glColor4fv((filled ? fill : edge).data());
      b.draw(filled ? GL_TRIANGLES : GL_LINES);
    }
  });
}

// The world points of a plot's samples.
std::vector<glfpoint3d_t> world_points(const meshplot3d_t& m, const interp_weightp_3d_t& pts) {
  std::vector<glfpoint3d_t> at;
  at.reserve(pts.count());
  for (unsigned i = 0; i < pts.count(); ++i) {
    const auto& p = pts.item(i);
    at.push_back(m.to_world(glfpoint3d_t(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()))));
  }
  return at;
}

// The three axes of the learned-value plots.
void pg_labels(const meshplot3d_t& m, const gl_view_t& v, const mapping3d_model_t::color_t& c, unsigned t) {
  draw_labels(m, pg_label_axes(m, *v.units, t != 0), c.frame_color, c.text_color, v.text);
}

// The live cell's bands on the rpm and pressure or time edges of the floor.
void rpm_band(const meshplot3d_t& m, unsigned long cy) {
  // Must be called between glBegin(GL_LINES) and glEnd, since it only adds two vertices. Cells
  // count from 1 and axis points from 0, so cell 3 spans axis points 2 to 3.
  const glfpoint3d_t& mn = m.data_min();
  world_vertex(m, mn.x(), static_cast<float>(drv::get_rpm_axis(static_cast<unsigned>(cy - 1))), mn.z());
  world_vertex(m, mn.x(), static_cast<float>(drv::get_rpm_axis(static_cast<unsigned>(cy))), mn.z());
}

}  // namespace

// Shows both fuels' surfaces as line patterns whatever the mode; gas_mode only chooses whose
// samples are marked. The order matters: the lines write depth, the markers, box and bands after
// them only test against it, and the labels follow because they are drawn over what is already
// there.
void paint_pg_plot(const mapping3d_model_t& model, const gl_view_t& v, bool gas_mode) {
  const unsigned t = mapping3d_model_t::turbo_index();
  const meshplot3d_t& g = model.pg_mesh();
  const auto& d = model.data.pg;
  const auto& c = model.color;
  const line_widths_t& w = v.objects->widths;
  // The same step spaces the floor lines and sizes the live pressure band below, so that the band
  // fills exactly one step.
  const long double step = t ? 0.2L : 0.1L;
  begin_scene(v);

  for (unsigned k = 0; k < 2; ++k) {
    // The width is set outside the cached list and so applies whenever the list is replayed; that
    // is why it needs no place in the key.
    glLineWidth(k ? w.gas : w.petrol);
    const glcolormap_t& ramp = k ? c.gas_ramp : c.petrol_ramp;
    ramp_line_pattern(v.text, slot_petrol_lines + static_cast<int>(k), g.vertices(k), d.pressure_lines[t], d.rpm_lines, d.block_lo[k],
                      d.block_hi[k], ramp, [&](unsigned xi, unsigned yi) { return g.z_value(k, xi, yi); });
  }

  // From here on drawings are hidden by the surface lines but leave no depth themselves, so
  // blended parts don't cut holes into one another.
  glDepthMask(GL_FALSE);
  const unsigned k = gas_mode ? 1 : 0;
  const interp_weightp_3d_t& pts = d.samples[k];
  const std::vector<glfpoint3d_t> at = world_points(g, pts);
  if (k == 0) {
    // Every cube at once: the filled ones, then their edges.
    cached_markers(v.text, slot_petrol_cubes, at, c.petrol_point_color, c.petrol_edge_color,
                   [](vertex_batch_t& b, const glfpoint3d_t& p, bool filled) { add_cube(b, p, filled, 0.02f); });
  } else {
    draw_key_t key;
    key.add_colour(c.gas_point_color);
    // The compiled list refers to the sphere's list by its number, so a different number, or a
    // change to or from 0, has to rebuild it.
    key.add(v.objects->point_sphere);
    for (const glfpoint3d_t& p : at) key.add(p);
    v.text->call_cached_list(slot_gas_spheres, key.bytes, [&] {
      glColor4fv(c.gas_point_color.data());
      for (const glfpoint3d_t& p : at) {
        // Each sphere starts again from the saved matrix; without the push and pop the offsets of
        // the points would add up.
        glPushMatrix();
        glTranslatef(p.x(), p.y(), p.z());
        if (v.objects->point_sphere)
          glCallList(v.objects->point_sphere);
        else
          gluSphere(v.objects->fill, 0.01732, 15, 15);
        glPopMatrix();
      }
    });
  }

  glPushMatrix();
  translate_to(g, d.live_point);
  glColor4fv(c.live_point_color.data());
  if (v.objects->live_sphere)
    glCallList(v.objects->live_sphere);
  else
    gluSphere(v.objects->fill, 0.05, 30, 30);
  glPopMatrix();

  draw_box(g, c.frame_color, w.frame);
  draw_floor_lines(g, step, 0);

  const glfpoint3d_t& mn = g.data_min();
  glColor4fv(c.marker_color.data());
  glLineWidth(w.band);
  glBegin(GL_LINES);
  // Floor finds the step that holds the live pressure: at 0.47 with a step of 0.1, i is 4 and the
  // band runs from 0.4 to 0.5.
  const long double i = std::floor(d.live_point.x() / step);
  world_vertex(g, static_cast<float>(i * step), mn.y(), mn.z());
  world_vertex(g, static_cast<float>((i + 1) * step), mn.y(), mn.z());
  // The correction map's live cell serves here too: its y gives the rpm band and its x the
  // injection time band, which in this plot runs up the z axis.
  const auto cell = model.data.enr.live_cell;
  rpm_band(g, cell.y());
  world_vertex(g, mn.x(), mn.y(), static_cast<float>(drv::get_inj_time_axis(static_cast<unsigned>(cell.x() - 1))));
  world_vertex(g, mn.x(), mn.y(), static_cast<float>(drv::get_inj_time_axis(static_cast<unsigned>(cell.x()))));
  glEnd();

  // The label ticks set no line width of their own and would otherwise come out as wide as the
  // bands.
  glLineWidth(w.frame);
  pg_labels(g, v, c, t);
  draw_rotation_sphere(v, c.arcball_color);
  // Depth writes have to be back on before the next frame, because glClear obeys the mask too and
  // would leave the old depths standing.
  glDepthMask(GL_TRUE);
}

// Draws the difference surface from vertex layer 0 with layers 1 and 2 as plain line grids, then
// the samples, box, bands and range marks with depth writes off. Pressure, rpm lines and the live
// point come from the learned-value data, so both plots mark the same place.
void paint_diff_plot(const mapping3d_model_t& model, const gl_view_t& v) {
  const unsigned t = mapping3d_model_t::turbo_index();
  const meshplot3d_t& n = model.diff_mesh();
  const auto& pg = model.data.pg;
  const auto& d = model.data.diff;
  const auto& c = model.color;
  const line_widths_t& w = v.objects->widths;
  const long double step = t ? 0.2L : 0.1L;
  const auto& pl = pg.pressure_lines[t];
  const auto& rl = pg.rpm_lines;
  begin_scene(v);

  glLineWidth(w.diff_grid);
  for (unsigned s = 1; s <= 2; ++s)
    plain_line_pattern(v.text, slot_diff_grid - 1 + static_cast<int>(s), n.vertices(s), pl, rl, d.block_lo, d.block_hi, c.diff_grid_color);

  // An empty block has its low bound above its high one. It is sorted out here, before the bounds
  // are used to read the line tables.
  if (d.block_lo.x() <= d.block_hi.x() && d.block_lo.y() <= d.block_hi.y()) {
    const vgrid_t& g = n.vertices(0);
    ramp_quad_strips(v.text, slot_diff_surface, g, pl[d.block_lo.x()], pl[d.block_hi.x()], rl[d.block_lo.y()], rl[d.block_hi.y()],
                     c.diff_ramp, [&](unsigned xi, unsigned yi) { return n.z_value(0, xi, yi); });
  }

  glDepthMask(GL_FALSE);
  cached_markers(v.text, slot_diff_markers, world_points(n, d.samples), c.diff_point_color, c.diff_edge_color,
                 [](vertex_batch_t& b, const glfpoint3d_t& p, bool filled) {
                   // The outline's radius is 0.001 larger than the fill's, so the edges stand just
                   // clear of the faces.
                   add_double_pyramid(b, p, filled ? 0.01732f : 0.01832f, filled);
                 });

  draw_box(n, c.frame_color, w.frame);
  draw_floor_lines(n, step, 0);
  const glfpoint3d_t mn = n.data_min(), mx = n.data_max();
  // A rectangle at value 0 across the whole box, the level at which the two fuels agree.
  glBegin(GL_LINE_LOOP);
  world_vertex(n, mn.x(), mn.y(), 0);
  world_vertex(n, mx.x(), mn.y(), 0);
  world_vertex(n, mx.x(), mx.y(), 0);
  world_vertex(n, mn.x(), mx.y(), 0);
  glEnd();

  glColor4fv(c.marker_color.data());
  glLineWidth(w.band);
  glBegin(GL_LINES);
  const long double i = std::floor(pg.live_point.x() / step);
  world_vertex(n, static_cast<float>(i * step), mn.y(), mn.z());
  world_vertex(n, static_cast<float>((i + 1) * step), mn.y(), mn.z());
  rpm_band(n, model.data.enr.live_cell.y());
  glEnd();

  glLineWidth(w.diff_range);
  // Two corner marks on the box's upright edge, the first at z_low and the second at z_high. The
  // arms are added after to_world, so they stay 0.05 world units long whatever the data range.
  for (int e = 0; e < 2; ++e) {
    const glfpoint3d_t p = n.to_world(glfpoint3d_t(mn.x(), mn.y(), e ? d.z_high : d.z_low));
    glColor4fv((e ? c.diff_high_color : c.diff_low_color).data());
    glBegin(GL_LINE_STRIP);
    glVertex3f(p.x() + 0.05f, p.y(), p.z());
    glVertex3f(p.x(), p.y(), p.z());
    glVertex3f(p.x(), p.y() + 0.05f, p.z());
    glEnd();
  }

  glLineWidth(w.frame);
  pg_labels(n, v, c, t);
  draw_rotation_sphere(v, c.arcball_color);
  glDepthMask(GL_TRUE);
}

void paint_enr_plot(const mapping3d_model_t& model, const gl_view_t& v) {
  const meshplot3d_t& m = model.enr_mesh();
  const auto& e = model.data.enr;
  const auto& c = model.color;
  const line_widths_t& w = v.objects->widths;
  begin_scene(v);

  // Clamping keeps the nodes 2 * cx - 2 to 2 * cx within 0..32 and those of cy within 0..16, and
  // keeps cx - 1 from wrapping below zero at the band.
  const unsigned cx = static_cast<unsigned>(std::clamp<unsigned long>(e.live_cell.x(), 1, 16));
  const unsigned cy = static_cast<unsigned>(std::clamp<unsigned long>(e.live_cell.y(), 1, 8));
  // The c values count cells along the grid's second index and the r values along its first, both
  // from 1. The outline needs 1 <= c1 <= c2 <= 8 and 1 <= r1 <= r2 <= 16 to stay on the grid.
  const unsigned c1 = e.selection[0], r1 = e.selection[1], c2 = e.selection[2], r2 = e.selection[3];
  for (unsigned s = 1; s <= 2; ++s) {
    const vgrid_t& g = m.vertices(s);
    glLineWidth(w.enr_grid);
    // The wire layer, kept until its nodes or colour change.
    draw_key_t key;
    key.add_colour(c.enr_grid_color, 3);
    for (unsigned i = 0; i <= 32; ++i)
      for (unsigned j = 0; j <= 16; ++j) key.add(g[i][j]);
    v.text->call_cached_list(slot_enr_wires - 1 + static_cast<int>(s), key.bytes, [&] {
      glColor3fv(c.enr_grid_color.data());
      glBegin(GL_LINES);
      // Each cell spans two node steps, so even nodes are cell borders and odd ones cell middles.
      // Lines are drawn on borders only, but they pass through the odd nodes on their way and so
      // follow the surface's bends.
      for (unsigned i = 0; i <= 32; i += 2)
        for (unsigned j = 0; j < 16; ++j) {
          vertex(g[i][j]);
          vertex(g[i][j + 1]);
        }
      for (unsigned j = 0; j <= 16; j += 2)
        for (unsigned i = 0; i < 32; ++i) {
          vertex(g[i][j]);
          vertex(g[i + 1][j]);
        }
      glEnd();
    });
    glColor3fv(c.live_cell_color.data());
    glLineWidth(w.live_cell);
    glBegin(GL_LINE_LOOP);
    // The eight border nodes in order, leaving out the middle one. For cx = 3 and cy = 2 they run
    // over columns 4 to 6 and rows 2 to 4, around node (5, 3).
    const unsigned cell[][2] = {{2 * cx - 2, 2 * cy - 2}, {2 * cx - 2, 2 * cy - 1}, {2 * cx - 2, 2 * cy}, {2 * cx - 1, 2 * cy},
                                {2 * cx, 2 * cy},         {2 * cx, 2 * cy - 1},     {2 * cx, 2 * cy - 2}, {2 * cx - 1, 2 * cy - 2}};
    for (const auto& p : cell) vertex(g[p[0]][p[1]]);
    glEnd();
    glColor3fv(c.selection_color.data());
    glLineWidth(w.selection);
    glBegin(GL_LINE_LOOP);
    // Each side stops one node short of its corner, which the next side then starts with. For c1 =
    // 2, c2 = 3 and r1 = r2 = 4 the sides begin at (6, 2), (6, 6), (8, 6) and (8, 2), and the loop
    // closes itself.
    for (unsigned y = 2 * c1 - 2; y <= 2 * c2 - 1; ++y) vertex(g[2 * r1 - 2][y]);
    for (unsigned x = 2 * r1 - 2; x <= 2 * r2 - 1; ++x) vertex(g[x][2 * c2]);
    // Counts down in unsigned numbers: for c1 = 1 the lower limit is 1, so the loop ends when y
    // reaches 0, before it could wrap. The upper test keeps the index on the grid.
    for (unsigned y = 2 * c2; y >= 2 * c1 - 1 && y <= 16; --y) vertex(g[2 * r2][y]);
    for (unsigned x = 2 * r2; x >= 2 * r1 - 1 && x <= 32; --x) vertex(g[x][2 * c1 - 2]);
    glEnd();
  }

  // The surface still writes depth, so the box, floor lines and bands drawn next are hidden where
  // they pass behind it.
  ramp_quad_strips(v.text, slot_enr_surface, m.vertices(0), 0, 32, 0, 16, c.enr_ramp,
                   [&](unsigned i, unsigned j) { return m.z_value(0, i, j); });

  glDepthMask(GL_FALSE);
  draw_box(m, c.frame_color, w.frame);
  const glfpoint3d_t mn = m.data_min();
  draw_floor_lines(m, 1, mn.z());

  glColor4fv(c.marker_color.data());
  glLineWidth(w.band);
  glBegin(GL_LINES);
  // Here injection time lies along x, not up z as in the learned-value plot, so its band runs
  // along the front floor edge.
  world_vertex(m, static_cast<float>(drv::get_inj_time_axis(cx - 1)), mn.y(), mn.z());
  world_vertex(m, static_cast<float>(drv::get_inj_time_axis(cx)), mn.y(), mn.z());
  rpm_band(m, cy);
  glEnd();

  glLineWidth(w.frame);
  draw_labels(m, enr_label_axes(m, *v.units), c.frame_color, c.text_color, v.text);
  draw_rotation_sphere(v, c.arcball_color);
  glDepthMask(GL_TRUE);
}
