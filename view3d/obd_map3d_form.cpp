/*
 * Shows a map of 16 pressure cells by 8 rpm cells as a 3D plot, with the live operating cell
 * marked on its floor. update turns change bits into dirty bits and these into new axes, maps and
 * vertices, then asks for a repaint. tick moves the live markers while data are live or replayed,
 * and paint_scene draws from the mesh and these markers. The cell range kept in data_ decides
 * whether the surface is drawn at all.
 */
#include "view3d/obd_map3d_form.h"

#include <QCheckBox>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "lang/text_ids.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "link/readings.h"
#include "view3d/gl_control.h"
#include "view3d/gl_surface.h"
#include "shell/obd_map3d_requests.h"
#include "view3d/view3d_texts.h"

TOBDMap3DForm* OBDMap3DForm = nullptr;

namespace {
// The pressure axis from point i to point i + 1, in bar.
rpoint2d_t pressure_span(unsigned i) {
  return rpoint2d_t(drv::get_obd_map_pressure_axis(i), drv::get_obd_map_pressure_axis(i + 1));
}
}  // namespace

TOBDMap3DForm::TOBDMap3DForm(QWidget* owner) : view3d_form_t(owner, "OBDMap3DForm") {
  mesh_.set_surface_count(3);
  // Nodes are the 17 pressure and 9 rpm breakpoints with a midpoint between neighbours: 33 by 17.
  // The upper data limits come later, in update.
  for (unsigned s = 0; s < 3; ++s) mesh_.set_grid_size(s, 33, 17);
  mesh_.world_origin() = glfpoint3d_t(-0.5f, -0.5f, -0.5f);
  mesh_.world_size() = glfpoint3d_t(1, 1, 1);
  mesh_.data_min() = glfpoint3d_t(0, 0, -10);
  color_.ramp.load_palette(palette_index);
  apply_texts();
}

TOBDMap3DForm::~TOBDMap3DForm() {
  // Another window may already have taken the pointer, so it is cleared only if it still names
  // this one.
  if (OBDMap3DForm == this) OBDMap3DForm = nullptr;
}

void TOBDMap3DForm::apply_texts() {
  setWindowTitle(view3d_text(txt::view3d_obd_map));
  CheckBoxRotate->setText(view3d_text(txt::view3d_rotate));
  apply_surface_text(GLSurface);
  setFont(view3d_font(font()));
}

void TOBDMap3DForm::update() {
  run_update(state_, [&] {
    // The stages run from cause to effect: a lost or new source becomes a replaced image, which
    // becomes dirty axes, so one pass carries out all of it. The order of these blocks must stay.
    std::uint32_t& m = state_.change_mask;
    std::uint32_t& f = state_.dirty;
    if (m & change_bit::source_lost) {
      data_.live_cell = point2d_t<unsigned long>(1, 1);
      data_.live_band = pressure_span(0);
      data_.value_grid.clear();
      // Start above end in x and y makes the range empty; the z parts carry the value limits -5
      // and 5 for the mesh.
      data_.cell_range_start = point3d_t<long>(1, 1, -5);
      data_.cell_range_end = point3d_t<long>(0, 0, 5);
      mesh_.data_min().z() = static_cast<float>(data_.cell_range_start.z());
      mesh_.data_max().z() = static_cast<float>(data_.cell_range_end.z());
      m |= change_bit::image_replaced;
      m &= ~change_bit::source_lost;
    }
    if (m & change_bit::source_new) {
      m |= change_bit::image_replaced;
      m &= ~change_bit::source_new;
    }
    if (m & change_bit::image_replaced) {
      f |= obd_map3d_dirty::rpm_axis | obd_map3d_dirty::pressure_axis;
      m &= ~change_bit::image_replaced;
    }
    if (m & change_bit::language_changed) {
      apply_texts();
      invalidate(GLControl);
      m &= ~change_bit::language_changed;
    }
    if (f & obd_map3d_dirty::rpm_axis) {
      std::uint32_t r[9];
      for (unsigned j = 0; j <= 8; ++j) r[j] = drv::get_obd_map_rpm_axis(j);
      for (unsigned j = 0; j < 8; ++j)
        data_.value_grid.set_y(j, static_cast<long double>(static_cast<std::uint64_t>(r[j]) + r[j + 1]) * 0.5L);
      data_.value_grid.set_scale(data_.value_grid.scale().x(), r[8]);
      mesh_.data_max().y() = static_cast<float>(r[8]);
      for (unsigned s = 0; s < 3; ++s)
        for (unsigned j = 0; j <= 8; ++j) {
          mesh_.y_at(s, 2 * j) = static_cast<float>(r[j]);
          if (j < 8)
            mesh_.y_at(s, 2 * j + 1) =
                static_cast<float>(static_cast<long double>(static_cast<std::uint64_t>(r[j]) + r[j + 1]) * 0.5L);
        }
      // Each axis step refreshes maps and vertices itself, so it also works when only its own bit
      // is set.
      mesh_.update_maps();
      mesh_.update_vertices();
      invalidate(GLControl);
      f &= ~obd_map3d_dirty::rpm_axis;
    }
    if (f & obd_map3d_dirty::pressure_axis) {
      long double p[17];
      for (unsigned i = 0; i <= 16; ++i) p[i] = drv::get_obd_map_pressure_axis(i);
      for (unsigned i = 0; i < 16; ++i) data_.value_grid.set_x(i, (p[i] + p[i + 1]) * 0.5L);
      data_.value_grid.set_scale(p[16], data_.value_grid.scale().y());
      mesh_.data_max().x() = static_cast<float>(p[16]);
      for (unsigned s = 0; s < 3; ++s)
        for (unsigned i = 0; i <= 16; ++i) {
          mesh_.x_at(s, 2 * i) = static_cast<float>(p[i]);
          if (i < 16) mesh_.x_at(s, 2 * i + 1) = static_cast<float>((p[i] + p[i + 1]) * 0.5L);
        }
      mesh_.update_maps();
      mesh_.update_vertices();
      invalidate(GLControl);
      f &= ~obd_map3d_dirty::pressure_axis;
    }
  });
}

void TOBDMap3DForm::tick() {
  view3d_form_t::tick();
  const tick_status_t& t = state_.tick_status;
  if (!(t.frame_bits & (frame_bit::live | frame_bit::replay)) || !isVisible()) return;
  data_.live_cell = point2d_t<unsigned long>(drv::obd_map_pressure_cell_now(false),
                                             static_cast<unsigned long>(std::max(1, drv::rpm_cell_now(false))));
  data_.live_band = pressure_span(drv::obd_map_pressure_span(static_cast<double>(drv::get_manifold_pressure())));
  // True at polls 1, 11, 21 and so on; such a tick returns before the repaint below.
  if (t.poll_count % 10 == 1) {
    // The cell range the values would fill; nothing writes values yet, so
    // the range stays empty and no surface is drawn.
    data_.cell_range_start = point3d_t<long>(16, 8, data_.cell_range_start.z());
    data_.cell_range_end = point3d_t<long>(1, 1, data_.cell_range_end.z());
    return;
  }
  invalidate(GLControl);
}

void TOBDMap3DForm::paint_scene(const gl_view_t& v) {
  const line_widths_t& w = v.objects->widths;
  begin_scene(v);
  const point3d_t<long>& a = data_.cell_range_start;
  const point3d_t<long>& b = data_.cell_range_end;
  // The bounds check also guards the grid: cells up to 16 and 8 give nodes up to 32 and 16, the
  // last of the 33 by 17.
  if (a.x() <= b.x() && a.y() <= b.y() && a.x() >= 1 && b.x() <= 16 && a.y() >= 1 && b.y() <= 8) {
    const unsigned i0 = static_cast<unsigned>(2 * a.x()), i1 = static_cast<unsigned>(2 * b.x());
    const unsigned j0 = static_cast<unsigned>(2 * a.y()), j1 = static_cast<unsigned>(2 * b.y());
    glColor3fv(color_.grid_color.data());
    glLineWidth(w.enr_grid);
    for (unsigned s = 1; s <= 2; ++s) {
      const auto& g = mesh_.vertices(s);
      // Lines stand at even nodes, the breakpoints, but run through the midpoints as well, so they
      // follow the surface's bends.
      for (unsigned i = i0; i <= i1; i += 2) {
        glBegin(GL_LINE_STRIP);
        for (unsigned j = j0; j <= j1; ++j) glVertex3fv(&g[i][j].item[0]);
        glEnd();
      }
      for (unsigned j = j0; j <= j1; j += 2) {
        glBegin(GL_LINE_STRIP);
        for (unsigned i = i0; i <= i1; ++i) glVertex3fv(&g[i][j].item[0]);
        glEnd();
      }
    }
    const auto& g = mesh_.vertices(0);
    // Each strip joins rows i and i + 1, so i stops one short. Colour comes from the data value,
    // position from the mapped vertex.
    for (unsigned i = i0; i < i1; ++i) {
      glBegin(GL_QUAD_STRIP);
      for (unsigned j = j0; j <= j1; ++j) {
        glColor3fv(color_.ramp.color_of(mesh_.z_value(0, i, j)).data());
        glVertex3fv(&g[i][j].item[0]);
        glColor3fv(color_.ramp.color_of(mesh_.z_value(0, i + 1, j)).data());
        glVertex3fv(&g[i + 1][j].item[0]);
      }
      glEnd();
    }
  }
  // From here on nothing writes depth, so the overlays cannot hide one another; that is why the
  // surface has to be drawn before them.
  glDepthMask(GL_FALSE);
  draw_box(mesh_, color_.frame_color, w.frame);
  const glfpoint3d_t mn = mesh_.data_min(), mx = mesh_.data_max();
  const auto at = [&](float x, float y, float z) {
    const glfpoint3d_t w = mesh_.to_world(glfpoint3d_t(x, y, z));
    glVertex3fv(&w.item[0]);
  };
  draw_floor_lines(mesh_, drv::get_turbo() ? 0.2L : 0.1L, mn.z());

  // Cell c spans breakpoints c - 1 to c, so the clamp to 1..8 keeps both reads within 0..8.
  const unsigned cy = static_cast<unsigned>(std::clamp<unsigned long>(data_.live_cell.y(), 1, 8));
  glColor4fv(color_.marker_color.data());
  glLineWidth(w.band);
  glBegin(GL_LINES);
  at(static_cast<float>(data_.live_band.x()), mn.y(), mn.z());
  at(static_cast<float>(data_.live_band.y()), mn.y(), mn.z());
  at(mn.x(), static_cast<float>(drv::get_obd_map_rpm_axis(cy - 1)), mn.z());
  at(mn.x(), static_cast<float>(drv::get_obd_map_rpm_axis(cy)), mn.z());
  glEnd();

  glLineWidth(w.frame);
  const axis_units_t& u = *v.units;
  // An eighth of the z range, rounded up to a whole step of at least 1: -5 to 5 gives 1.25, so 2,
  // with labels from -4 to 4.
  const long double s = std::ceil(std::max(1.0L, (static_cast<long double>(mx.z()) - mn.z()) * 0.125L));
  draw_labels(mesh_,
              {label_axis_t{0, mn.x(), mx.x(), drv::get_turbo() ? 0.4L : 0.2L, 1, 1, " [" + u.pressure + "]"},
               label_axis_t{1, mn.y(), mx.y(), 1000, 0, 0.001L, " 1000x[" + u.rpm + "]"},
               label_axis_t{2, std::ceil(mn.z() / s) * s, std::floor(mx.z() / s) * s, s, 0, 1, " [%]"}},
              color_.frame_color, color_.text_color, v.text);
  draw_rotation_sphere(v, color_.arcball_color);
  // Depth writing must be back on, as glClear leaves the depth buffer alone while it is off.
  glDepthMask(GL_TRUE);
}
