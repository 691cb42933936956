/*
 * Decides where the tick labels of a 3D plot's three axes go, how they are turned and sized, and
 * which are left out. For one axis after another, placed_labels has the marks turned into texts
 * with measured extents, chooses between text lying along the axis and text facing the eye, and
 * enlarges what would be too small to read. The resulting boxes are projected to pixels and
 * thinned until they keep apart. Boxes kept for one axis are carried to the next, so earlier axes
 * take precedence. Drawing, measuring and thinning agree only while they share the same pen
 * matrix, which maps text units to world space.
 */
#include "view3d/label_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "geometry/axis_walk.h"

std::string format_label(long double v, int decimals) {
  // Any nonzero decimals means one decimal place. With it, -0.04 rounds to a negative zero, which
  // the next step turns into "0.0".
  const long double p = decimals ? 10 : 1;
  long double r = std::round(v * p) / p;  // half away from zero, as the format does
  if (r == 0) r = 0;                      // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, decimals ? "%.1Lf" : "%.0Lf", r);
  return buf;
}

// A whole step of at least 1, so a flat or tiny range cannot give a zero step to divide by. A
// range of 95 in 6 parts gives 16.
long double z_label_step(long double range, long double parts) { return std::max(1.0L, std::ceil(range / parts)); }

std::array<label_axis_t, 3> pg_label_axes(const meshplot3d_t& m, const axis_units_t& u, bool turbo) {
  const glfpoint3d_t& mn = m.data_min();
  const glfpoint3d_t& mx = m.data_max();
  // The z ends are moved inwards to multiples of this step. For z from 5 to 100 the step is 16 and
  // the marks run from 16 to 96.
  const long double s = z_label_step(static_cast<long double>(mx.z()) - mn.z(), 6);
  return {label_axis_t{0, mn.x(), mx.x(), turbo ? 0.4L : 0.2L, 1, 1, " [" + u.pressure + "]"},
          label_axis_t{1, mn.y(), mx.y(), 1000, 0, 0.001L, " 1000x[" + u.rpm + "]"},
          label_axis_t{2, std::ceil(mn.z() / s) * s, std::floor(mx.z() / s) * s, s, 0, 1, " [" + u.time + "]"}};
}

std::array<label_axis_t, 3> enr_label_axes(const meshplot3d_t& m, const axis_units_t& u) {
  const glfpoint3d_t& mn = m.data_min();
  const glfpoint3d_t& mx = m.data_max();
  const long double s = z_label_step(static_cast<long double>(mx.z()) - mn.z(), 8);
  return {label_axis_t{0, mn.x(), mx.x(), mx.x() - mn.x() > 10 ? 2.0L : 1.0L, 0, 1, " [" + u.time + "]"},
          label_axis_t{1, mn.y(), mx.y(), 1000, 0, 0.001L, " 1000x[" + u.rpm + "]"},
          label_axis_t{2, std::ceil(mn.z() / s) * s, std::floor(mx.z() / s) * s, s, 0, 1, " [%]"}};
}

std::string leading_unit(const std::string& suffix) {
  // Moves the blank from before the unit to after it: " [s]" becomes "[s] ". A blank or empty
  // suffix gives an empty string.
  const std::size_t from = suffix.find_first_not_of(' ');
  return from == std::string::npos ? std::string() : suffix.substr(from) + " ";
}

std::vector<axis_label_t> axis_labels(const meshplot3d_t& mesh, const label_axis_t& a, bool face_away,
                                      const label_extent_t& extent) {
  // The longer of the two end labels stands for all of them, plus one character as a gap. At least
  // 2 marks are allowed, however long the texts are.
  const std::size_t chars = std::max(format_label(a.start * a.shown_scale, a.decimals).size(),
                                     format_label(a.end * a.shown_scale, a.decimals).size());
  const std::size_t room = std::clamp<std::size_t>(label_room_chars / (chars + 1), 2, max_axis_labels);
  const std::vector<long double> marks = axis_marks(a.start, a.end, a.step, room);
  std::vector<axis_label_t> out;
  out.reserve(marks.size());
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const float v = static_cast<float>(marks[k]);
    // The label sits on the edge of the box through the minimum corner, so just the coordinate
    // along its own axis changes.
    glfpoint3d_t p = mesh.data_min();
    p[a.axis] = v;
    axis_label_t l;
    l.at = mesh.to_world(p);
    l.text = format_label(v * a.shown_scale, a.decimals);
    l.last = k + 1 == marks.size();
    l.extent = extent(l.text);
    l.run_hi = l.extent[0];
    // The last label also carries the unit, which widens its run but not its extent: the number
    // alone is still what gets centred on the tick. With a number 1.2 wide and a unit 2 wide, the
    // run reaches down to -2 when the unit leads, or up to 3.2 when it follows.
    if (l.last && unit_leads(a, face_away))
      l.run_lo = -extent(leading_unit(a.suffix))[0];
    else if (l.last)
      l.run_hi += extent(a.suffix)[0];
    out.push_back(std::move(l));
  }
  return out;
}

void label_matrix_t::mul(const double b[16]) {
  // Column-major, with b multiplied on the right: the transform added last acts on a point first.
  // The product is built aside because every entry of m is still being read.
  double r[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double v = 0;
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = v;
    }
  std::copy(r, r + 16, m);
}

void label_matrix_t::translate(double x, double y, double z) {
  const double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  mul(t);
}

void label_matrix_t::scale(double f) {
  const double t[16] = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1};
  mul(t);
}

void label_matrix_t::rotate(double degrees, int axis) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The two axes that turn, in cyclic order, which keeps the rotation right-handed: 90 degrees
  // about axis 2 takes x to y.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  t[i * 4 + i] = c;
  t[i * 4 + j] = s;
  t[j * 4 + i] = -s;
  t[j * 4 + j] = c;
  mul(t);
}

void label_matrix_t::apply(const float* p, float* out) const {
  // The point's fourth coordinate is taken as 1 and no division follows, so this suits matrices
  // without perspective.
  for (int row = 0; row < 3; ++row)
    out[row] = static_cast<float>(m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row]);
}

// Lays text that reads along x so that it reads along its own axis: x stays, or becomes y or z.
// The 45 degree tilts come last in the code and so act first, about the reading line, leaving its
// direction alone.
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

bool labels_face_away(const float (&modelview)[16], int axis) {
  label_matrix_t m;
  std::copy(modelview, modelview + 16, m.m);
  turn_label(m, axis);
  // Entry 10 is the eye-space z of the text's front normal. The eye looks down -z, so a negative
  // value means the text shows its back.
  return m.m[10] < 0;
}

label_matrix_t label_pen_matrix(const axis_label_t& l, int axis, bool face_away) {
  const auto& e = l.extent;
  if (l.facing) {
    // The tick as the axis' turns draw it; the text faces the eye from its end.
    label_matrix_t t;
    t.translate(l.at.x(), l.at.y(), l.at.z());
    turn_label(t, axis);
    const float foot[3] = {0, 0, 0}, end[3] = {0, -0.03f, 0};
    float f[3], q[3];
    t.apply(foot, f);
    t.apply(end, q);
    const auto& r = l.eye;
    const double d[3] = {q[0] - f[0], q[1] - f[1], q[2] - f[2]};
    // The first three entries of the eye directions point right on the screen, the next three up,
    // so dx and dy are the tick's direction as seen.
    double dx = d[0] * r[0] + d[1] * r[1] + d[2] * r[2];
    double dy = d[0] * r[3] + d[1] * r[4] + d[2] * r[5];
    const double n = std::hypot(dx, dy);
    if (n > 1e-9) {
      dx /= n;
      dy /= n;
    } else {
      dx = 0, dy = -1;  // the tick points at the eye: the text hangs below
    }
    // The text's box beyond the tick's end: a side or corner of it at the
    // end, as the tick points (within 22.5 degrees of an upright or level
    // tick the box is centred across it).
    constexpr double skew = 0.38;
    const double h = e[1];
    // A tick pointing straight down, (0, -1), centres the box across it with the top edge at its
    // end. One pointing down and right, (0.7, -0.7), puts the top left corner there.
    const double ox = dx < -skew ? -l.run_hi : dx > skew ? -l.run_lo : -(l.run_lo + l.run_hi) / 2;
    const double oy = dy < -skew ? -h : dy > skew ? 0 : -h / 2;
    label_matrix_t m;
    m.translate(q[0], q[1], q[2]);
    // The eye directions become the columns, so the text's x runs right and its y up on the screen
    // whatever the view.
    const double basis[16] = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, 0, 0, 0, 1};
    m.mul(basis);
    m.scale(l.scale);
    m.translate(ox, oy, -e[2] * 0.5f);
    return m;
  }
  label_matrix_t m;
  m.translate(l.at.x(), l.at.y(), l.at.z());
  turn_label(m, axis);
  m.translate(0, -0.03f, 0);
  m.scale(l.scale);
  // Centres the number on the tick with its top at the tick's end. The shift comes after the
  // scale, so it is in text units and holds for any label size.
  m.translate(-e[0] * 0.5f, -e[1], -e[2] * 0.5f);
  // Turned in place to face the viewer: the upright labels of the z axis
  // about their reading line, the others about their upright.
  if (face_away) {
    // The half turn is made about the middle of the number's box, so the number keeps the space it
    // had.
    m.translate(e[0] * 0.5f, e[1] * 0.5f, -e[2] * 0.5f);
    m.rotate(180, axis == 2 ? 0 : 1);
    m.translate(-e[0] * 0.5f, -e[1] * 0.5f, e[2] * 0.5f);
  }
  return m;
}

namespace {

// A point of the label's pen space on the screen, in pixels; false when it
// lies behind the eye.
bool on_screen(const screen_view_t& view, const label_matrix_t& m, float x, float y, float z, double& sx, double& sy) {
  const auto& mvp = view.mvp;
  const auto& vp = view.viewport;
  const float p[3] = {x, y, z};
  float w[3];
  m.apply(p, w);
  const double cx = mvp[0] * w[0] + mvp[4] * w[1] + mvp[8] * w[2] + mvp[12];
  const double cy = mvp[1] * w[0] + mvp[5] * w[1] + mvp[9] * w[2] + mvp[13];
  const double cw = mvp[3] * w[0] + mvp[7] * w[1] + mvp[11] * w[2] + mvp[15];
  // Checked before dividing: at or behind the eye the quotient would be mirrored or unbounded.
  if (!(cw > 1e-6)) return false;
  sx = vp[0] + (cx / cw + 1) * vp[2] / 2;
  sy = vp[1] + (cy / cw + 1) * vp[3] / 2;
  return true;
}

}  // namespace

screen_rect_t label_screen_rect(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away) {
  const label_matrix_t m = label_pen_matrix(l, axis, face_away);
  const auto& vp = view.viewport;
  screen_rect_t r{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const float x : {l.run_lo, l.run_hi})
    for (const float y : {0.f, l.extent[1]})
      for (const float z : {0.f, l.extent[2]}) {
        double sx = 0, sy = 0;
        // With a corner behind the eye the box has no bounded projection, so the label claims the
        // whole viewport and then collides with whatever else is in view.
        if (!on_screen(view, m, x, y, z, sx, sy)) return {vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]};
        r.x0 = std::min(r.x0, sx);
        r.y0 = std::min(r.y0, sy);
        r.x1 = std::max(r.x1, sx);
        r.y1 = std::max(r.y1, sy);
      }
  return r;
}

double label_pixel_height(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away) {
  const label_matrix_t m = label_pen_matrix(l, axis, face_away);
  const float w = l.extent[0], h = l.extent[1];
  // The number's baseline, and its middle from the baseline to the top.
  double bx0, by0, bx1, by1, ux0, uy0, ux1, uy1;
  if (!on_screen(view, m, 0, 0, 0, bx0, by0) || !on_screen(view, m, w, 0, 0, bx1, by1) ||
      !on_screen(view, m, w / 2, 0, 0, ux0, uy0) || !on_screen(view, m, w / 2, h, 0, ux1, uy1))
    return 0;
  const double bx = bx1 - bx0, by = by1 - by0, ux = ux1 - ux0, uy = uy1 - uy0;
  const double base = std::hypot(bx, by);
  if (base < 1e-9) return std::hypot(ux, uy);
  // The cross product over the baseline's length is the height perpendicular to the baseline, so
  // shear from the perspective does not count. A baseline of (30, 0) with an upright of (4, 12)
  // gives 12. A baseline seen end-on has no direction, so the upright's own length is used above.
  return std::abs(bx * uy - by * ux) / base;
}

double label_squareness(const screen_view_t& view, const axis_label_t& l, int axis, bool face_away) {
  axis_label_t em = l;
  // A unit square replaces the text's box, so the ratio tells how the plane is seen and not how
  // long the text is. Sides of 20 and 5 pixels give 0.25; a plane seen edge-on gives 0.
  em.extent = {1, 1, 0};
  const label_matrix_t m = label_pen_matrix(em, axis, face_away);
  double x0, y0, x1, y1;
  if (!on_screen(view, m, 0, 0, 0, x0, y0) || !on_screen(view, m, 1, 0, 0, x1, y1)) return 0;
  const double along = std::hypot(x1 - x0, y1 - y0);
  const double across = label_pixel_height(view, em, axis, face_away);
  const double most = std::max(along, across);
  return most > 0 ? std::min(along, across) / most : 0;
}

std::array<float, 9> eye_directions(const float (&modelview)[16]) {
  std::array<float, 9> out{};
  for (int k = 0; k < 3; ++k) {
    // Row k of the column-major matrix is the world direction of eye axis k. Dividing by its
    // length takes out the view's scaling, and a zero row stays zero.
    const float x = modelview[k], y = modelview[4 + k], z = modelview[8 + k];
    const float n = std::sqrt(x * x + y * y + z * z);
    const float f = n > 0 ? 1 / n : 0;
    out[static_cast<std::size_t>(3 * k)] = x * f;
    out[static_cast<std::size_t>(3 * k + 1)] = y * f;
    out[static_cast<std::size_t>(3 * k + 2)] = z * f;
  }
  return out;
}

std::vector<axis_label_t> view_labels(const meshplot3d_t& mesh, const label_axis_t& a, const float (&modelview)[16],
                                      const screen_view_t& view, const label_extent_t& extent, bool& face_away) {
  face_away = labels_face_away(modelview, a.axis);
  std::vector<axis_label_t> labels = axis_labels(mesh, a, face_away, extent);
  const bool slanted = std::any_of(labels.begin(), labels.end(), [&](const axis_label_t& l) {
    return label_squareness(view, l, a.axis, face_away) < least_squareness;
  });
  // One label seen too obliquely turns the whole axis to the eye, so the two styles never mix
  // along it. The labels are made again because the side the unit stands on depends on face_away.
  if (slanted) {
    face_away = false;
    labels = axis_labels(mesh, a, false, extent);
    const std::array<float, 9> eye = eye_directions(modelview);
    for (axis_label_t& l : labels) {
      l.facing = true;
      l.eye = eye;
    }
  }
  // Scaled last, since the height on the screen depends on whether the label faces the eye.
  for (axis_label_t& l : labels) l.scale = readable_label_scale(view, l, a.axis, face_away);
  return labels;
}

float readable_label_scale(const screen_view_t& view, axis_label_t l, int axis, bool face_away) {
  // The label is small against the distance to the eye, so its height on
  // the screen follows its scale nearly in proportion: a second step takes
  // up what the perspective leaves.
  const float most = label_scale * max_label_growth;
  l.scale = label_scale;
  for (int step = 0; step < 2; ++step) {
    const double px = label_pixel_height(view, l, axis, face_away);
    if (px >= label_least_px) break;
    // No measurable height, as behind the eye, gives nothing to divide by, so the largest scale is
    // taken.
    if (!(px > 0)) return most;
    // A label at half the least height grows by 2.02 unless the cap is lower; the extra hundredth
    // helps it clear the limit.
    l.scale = std::min(most, static_cast<float>(l.scale * label_least_px / px * 1.01));
  }
  return l.scale;
}

std::vector<std::size_t> fitting_labels(const std::vector<screen_rect_t>& rects, std::vector<screen_rect_t>& taken) {
  const std::size_t n = rects.size();
  if (n == 0) return {};
  const auto near = [](const screen_rect_t& a, const screen_rect_t& b) {
    const screen_rect_t wide{a.x0 - label_gap_px, a.y0 - label_gap_px, a.x1 + label_gap_px, a.y1 + label_gap_px};
    return wide.intersects(b);
  };
  const auto near_taken = [&](std::size_t i) {
    return std::any_of(taken.begin(), taken.end(), [&](const screen_rect_t& t) { return near(rects[i], t); });
  };
  // The last stays: it carries the unit. Of the others every k-th counted
  // back from it, less those that meet it or the axes before; the smallest
  // k at which the rest keep apart.
  std::vector<std::size_t> kept;
  // Ends at the latest with k = n, where only the last label is left. For 7 labels, k = 2 tries 6,
  // 4, 2, 0 and k = 3 tries 6, 3, 0.
  for (std::size_t k = 1; k <= n; ++k) {
    kept.assign(1, n - 1);
    bool apart = true;
    for (std::size_t i = n - 1; i-- > 0 && apart;) {
      // Labels meeting the last one or an earlier axis are dropped singly, without raising k; only
      // a clash among the others calls for wider spacing.
      if ((n - 1 - i) % k || near(rects[i], rects[n - 1]) || near_taken(i)) continue;
      for (std::size_t j = 1; j < kept.size() && apart; ++j) apart = !near(rects[i], rects[kept[j]]);
      kept.push_back(i);
    }
    if (apart) break;
  }
  // Collected from the last backwards, so reversed to give ascending indices.
  std::reverse(kept.begin(), kept.end());
  for (const std::size_t i : kept) taken.push_back(rects[i]);
  return kept;
}

std::array<placed_axis_t, 3> placed_labels(const meshplot3d_t& mesh, const std::array<label_axis_t, 3>& axes,
                                           const float (&modelview)[16], const screen_view_t& view,
                                           const label_extent_t& extent) {
  std::array<placed_axis_t, 3> out;
  std::vector<screen_rect_t> taken;
  for (std::size_t k = 0; k < axes.size(); ++k) {
    const label_axis_t& a = axes[k];
    placed_axis_t& p = out[k];
    const std::vector<axis_label_t> all = view_labels(mesh, a, modelview, view, extent, p.face_away);
    std::vector<screen_rect_t> rects;
    rects.reserve(all.size());
    // One rectangle per label in the same order, since the indices that come back are used on both
    // lists.
    for (const axis_label_t& l : all) rects.push_back(label_screen_rect(view, l, a.axis, p.face_away));
    for (const std::size_t i : fitting_labels(rects, taken)) p.labels.push_back(all[i]);
  }
  return out;
}
