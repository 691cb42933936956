/*
 * Builds the plot geometry from the controller's figures: axes, scattered points, interpolated
 * surfaces, value ranges and colours, held in the model's five meshes. init has to run first,
 * because the other methods index into the grids and lines it sizes. The rebuild methods renew
 * axes, scales and corrections and report the touched plots as bits. Learned values take two
 * steps: collect gathers points and their bounds, and resample turns them into surfaces on the
 * meshes of the present turbo setting, using the rpm lines left by rebuild_axes. A block whose low
 * index lies above its high one is empty and stands for no surface.
 */
#include "view3d/mapping3d_model.h"

#include <algorithm>
#include <cmath>

#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "link/readings.h"

namespace {

// Node counts over the pressure axis, normal then turbo: 48 steps of 0.025 bar reach 1.2 bar, 52
// steps of 0.05 bar reach 2.6 bar.
constexpr unsigned pg_nx[2] = {49, 53};
constexpr unsigned rpm_points = 48;
constexpr unsigned min_points = 10;
constexpr float half_layer = 0.02f;

std::array<std::uint32_t, 9> rpm_axis() {
  std::array<std::uint32_t, 9> r{};
  for (unsigned k = 0; k < 9; ++k) r[k] = drv::get_rpm_axis(k);
  return r;
}

// Distance in bar between pressure lines. It must equal four nodes of the grid set in init (4 x
// 0.025 or 4 x 0.05), because resample divides by it to get a line index and looks that index up
// in pressure_lines.
long double pressure_step(unsigned t) { return t ? 0.2L : 0.1L; }

// The highest pressure line of a block: the row's own lines only.
unsigned long last_pressure_line(unsigned t) { return t ? 13 : 12; }

// The weighted mean of `points` at the nodes x0..x1 by y0..y1 of surface s.
std::vector<long double> block_values(const interp_weightp_3d_t& points, const meshplot3d_t& m, unsigned s, unsigned x0,
                                      unsigned x1, unsigned y0, unsigned y1) {
  // Values come back with y running fastest, so node (x0 + a, y0 + b) sits at a * ny + b, with ny
  // = y1 - y0 + 1; resample relies on this order.
  std::vector<long double> xs, ys;
  for (unsigned i = x0; i <= x1; ++i) xs.push_back(m.x_value(s, i));
  for (unsigned j = y0; j <= y1; ++j) ys.push_back(m.y_value(s, j));
  return points.evaluate_grid(xs, ys);
}

}  // namespace

std::array<std::int32_t, 2> correction_z_range(std::int32_t lo, std::int32_t hi) {
  const std::int32_t cmin = drv::map_correction_min(), cmax = drv::map_correction_max();
  // Clamping comes before the margin of 5. If both cells read 100, the margin alone would give 95
  // to 80, upside down; clamped first they give 75 to 80. Ordinary cells -38 and 12 give -40 to
  // 17.
  lo = std::clamp(lo, cmin, cmax);
  hi = std::clamp(hi, cmin, cmax);
  return {std::max(lo - 5, cmin), std::min(hi + 5, cmax)};
}

std::array<float, 48> resampled_rpm_axis(const std::array<std::uint32_t, 9>& r) {
  std::array<float, 48> a{};
  for (unsigned k = 0; k <= 40; ++k) a[k] = static_cast<float>(r[8] * static_cast<long double>(k) * 0.025L);
  for (unsigned l = 1; l <= 7; ++l) a[40 + l] = static_cast<float>(r[l]);
  std::sort(a.begin(), a.end());
  return a;
}

std::array<std::uint32_t, 9> rpm_line_indices(const std::array<float, 48>& axis, const std::array<std::uint32_t, 9>& r) {
  std::array<std::uint32_t, 9> lines{};
  for (unsigned l = 1; l <= 7; ++l) {
    // Takes the first node whose whole part reaches the breakpoint, so of two equal nodes the
    // lower index wins: with a top of 8000 and a first breakpoint of 1000, that is node 5. The
    // search stops at the last node, so an index never runs past the axis.
    std::uint32_t i = 0;
    while (i < axis.size() - 1 && static_cast<std::int64_t>(axis[i]) < static_cast<std::int64_t>(r[l])) ++i;
    lines[l] = i;
  }
  lines[8] = rpm_points - 1;
  return lines;
}

unsigned mapping3d_model_t::turbo_index() { return drv::get_turbo() ? 1 : 0; }

void mapping3d_model_t::init() {
  for (meshplot3d_t& m : meshes) {
    m.world_origin() = glfpoint3d_t(-0.5f, -0.5f, -0.5f);
    m.world_size() = glfpoint3d_t(1, 1, 1);
  }
  color_t& c = color;
  c.arcball_color = TGLFColor(0u, 51);
  c.frame_color = TGLFColor(0u, 51);
  c.marker_color = TGLFColor(0x00FFFF00u, 127);
  c.text_color = TGLFColor(0u, 255);
  data.rotate_step = -0.3f;

  // Correction plot.
  enr_t& e = data.enr;
  e.selection = {1, 1, 1, 1};
  meshplot3d_t& enr = meshes[mesh_enr];
  enr.set_surface_count(3);
  for (unsigned s = 0; s < 3; ++s) enr.set_grid_size(s, 33, 17);
  enr.data_min() = glfpoint3d_t(0, 0, -10);
  e.enr_map.resize(16, 8);
  c.enr_ramp.load_palette(palette_index);
  c.enr_grid_color = TGLFColor(0u, 255);
  c.selection_color = TGLFColor(0x80000002u, 255);
  c.live_cell_color = TGLFColor(0x0000FF00u, 255);

  // Petrol/gas and difference plots share their pressure axes.
  pg_t& pg = data.pg;
  pg.samples[0].set_scale(1, 1);
  pg.samples[1].set_scale(1, 1);
  data.diff.samples.set_scale(1, 1);
  // Lines fall on every fourth node: 14 lines reach node 52 of the turbo grid, 13 reach node 48 of
  // the normal one. The normal row's last entry is only filler, and last_pressure_line keeps
  // blocks away from it.
  for (unsigned i = 0; i < 14; ++i) {
    pg.pressure_lines[1][i] = 4 * i;
    pg.pressure_lines[0][i] = i < 13 ? 4 * i : 0;
  }
  for (unsigned t = 0; t < 2; ++t) {
    const long double dx = t ? 0.05L : 0.025L;
    const float top = t ? 2.6f : 1.2f;
    for (unsigned kind = 0; kind < 2; ++kind) {
      meshplot3d_t& m = meshes[(kind ? mesh_diff : mesh_pg) + t];
      const unsigned surfaces = kind ? 3 : 2;
      m.data_min() = glfpoint3d_t(0, 0, 0);
      m.data_max() = glfpoint3d_t(top, 7000, 18);
      m.set_surface_count(surfaces);
      for (unsigned s = 0; s < surfaces; ++s) {
        m.set_grid_size(s, pg_nx[t], rpm_points);
        for (unsigned i = 0; i < pg_nx[t]; ++i) m.x_at(s, i) = static_cast<float>(i * dx);
      }
    }
  }
  c.petrol_ramp.resize(3);
  c.petrol_ramp.set(0, TGLFColor(0.5f, 0.f, 0.f, 1.f));
  c.petrol_ramp.set(1, TGLFColor(1.f, 0.f, 0.f, 1.f));
  c.petrol_ramp.set(2, TGLFColor(1.f, 0.5f, 0.5f, 1.f));
  c.gas_ramp.resize(3);
  c.gas_ramp.set(0, TGLFColor(0.f, 0.5f, 0.f, 1.f));
  c.gas_ramp.set(1, TGLFColor(0.f, 1.f, 0.f, 1.f));
  c.gas_ramp.set(2, TGLFColor(0.5f, 1.f, 0.5f, 1.f));
  c.petrol_point_color = TGLFColor(0x000000FFu, 51);
  c.gas_point_color = TGLFColor(0x00008000u, 51);
  c.petrol_edge_color = TGLFColor(0x00000080u, 51);
  c.live_point_color = TGLFColor(0x00FF0000u, 76);
  c.diff_point_color = TGLFColor(0x0000D7FFu, 204);
  c.diff_edge_color = TGLFColor(0x0000C5E8u, 204);
  c.diff_grid_color = TGLFColor(0u, 255);
  c.diff_ramp.load_palette(palette_index);
  c.diff_ramp.set_range(-7, 8);
  c.diff_low_color = c.diff_ramp.get(0);
  c.diff_high_color = c.diff_ramp.get(c.diff_ramp.size() - 1);
}

void mapping3d_model_t::reset() {
  data.enr.live_cell = point2d_t<unsigned long>(1, 1);
  data.pg.live_point = glfpoint3d_t();
  const long double a16 = drv::get_inj_time_axis(16);
  for (unsigned k = 0; k < 2; ++k) {
    data.pg.samples[k].clear();
    // The z top is three quarters of the last injection-time breakpoint but at least 7: 20 ms
    // gives 15, 8 ms gives 7 rather than 6.
    meshes[mesh_pg + k].data_max().z() = static_cast<float>(0.75L * a16 > 7 ? 0.75L * a16 : 7);
    meshes[mesh_pg + k].update_maps();
    meshes[mesh_pg + k].update_vertices();
    // A low rpm line above the high one is enough to mark the block as empty, so the x indices are
    // left alone.
    data.pg.block_lo[k].y() = 1;
    data.pg.block_hi[k].y() = 0;
  }
  data.diff.samples.clear();
  data.diff.z_low = -0.05f;
  data.diff.z_high = 0.05f;
  for (unsigned k = 0; k < 2; ++k) {
    meshes[mesh_diff + k].data_min().z() = -5;
    meshes[mesh_diff + k].data_max().z() = 5;
    meshes[mesh_diff + k].update_maps();
    meshes[mesh_diff + k].update_vertices();
  }
  data.diff.block_lo.y() = 1;
  data.diff.block_hi.y() = 0;
}

// Works from one reading of both axes: first the correction grid, then the resampled rpm axis, its
// lines and the learned plots. It drops the learned points, so collect and resample have to run
// again to bring their surfaces onto the new axis.
unsigned mapping3d_model_t::rebuild_axes(bool show_now) {
  const std::array<std::uint32_t, 9> r = rpm_axis();
  long double a[17];
  for (unsigned k = 0; k <= 16; ++k) a[k] = drv::get_inj_time_axis(k);
  const unsigned t = turbo_index();
  unsigned touched = touched_enr;

  enr_t& e = data.enr;
  for (unsigned k = 0; k < 16; ++k) e.enr_map.set_x(k, (a[k] + a[k + 1]) * 0.5L);
  // The sum is taken in 64 bits, since two large 32-bit rpm values could wrap. Cell values belong
  // midway between breakpoints.
  for (unsigned j = 0; j < 8; ++j)
    e.enr_map.set_y(j, static_cast<long double>(static_cast<std::uint64_t>(r[j]) + r[j + 1]) * 0.5L);
  meshplot3d_t& enr = meshes[mesh_enr];
  enr.data_max().x() = static_cast<float>(a[16]);
  enr.data_max().y() = static_cast<float>(r[8]);
  for (unsigned s = 0; s < 3; ++s) {
    // Breakpoints go to even nodes and cell centres to odd ones, so breakpoints of 2 and 3 ms at k
    // = 1 and 2 fill nodes 2 and 4 and put 2.5 ms on node 3.
    for (unsigned k = 0; k <= 16; ++k) enr.x_at(s, 2 * k) = static_cast<float>(a[k]);
    for (unsigned k = 0; k < 16; ++k) enr.x_at(s, 2 * k + 1) = static_cast<float>((a[k] + a[k + 1]) * 0.5L);
    for (unsigned j = 0; j <= 8; ++j) enr.y_at(s, 2 * j) = static_cast<float>(r[j]);
    for (unsigned j = 0; j < 8; ++j)
      enr.y_at(s, 2 * j + 1) = static_cast<float>(static_cast<long double>(static_cast<std::uint64_t>(r[j]) + r[j + 1]) * 0.5L);
  }
  enr.update_maps();
  enr.update_vertices();

  const long double y_scale = reciprocal_range(r[8]);
  const std::array<float, 48> axis = resampled_rpm_axis(r);
  data.pg.rpm_lines = rpm_line_indices(axis, r);
  for (unsigned k = 0; k < 2; ++k) {
    interp_weightp_3d_t& s = data.pg.samples[k];
    s.clear();
    s.set_scale(s.scale().x(), y_scale);
  }
  for (unsigned kind = 0; kind < 2; ++kind) {
    for (unsigned tt = 0; tt < 2; ++tt) {
      meshplot3d_t& m = meshes[(kind ? mesh_diff : mesh_pg) + tt];
      m.data_max().y() = static_cast<float>(r[8]);
      for (unsigned s = 0; s < m.surface_count(); ++s)
        for (unsigned j = 0; j < rpm_points; ++j) m.y_at(s, j) = axis[j];
    }
    // Only the pair for the present turbo setting is remapped; the other pair gets its maps from
    // rebuild_load_axis once the setting changes. Vertices wait for resample.
    meshes[(kind ? mesh_diff : mesh_pg) + t].update_maps();
  }
  data.diff.samples.clear();
  data.diff.samples.set_scale(data.diff.samples.scale().x(), y_scale);
  if (show_now) touched |= touched_pg | touched_diff;
  return touched;
}

unsigned mapping3d_model_t::rebuild_load_axis(bool show_now) {
  const unsigned t = turbo_index();
  // The reciprocal of the top pressure, 1.2 bar normal or 2.6 bar turbo. The y scale belongs to
  // rpm and stays as rebuild_axes set it.
  const long double x_scale = 1.0L / (1.4L * t + 1.2L);
  for (interp_weightp_3d_t* s : {&data.pg.samples[0], &data.pg.samples[1], &data.diff.samples}) {
    s->clear();
    s->set_scale(x_scale, s->scale().y());
  }
  meshes[mesh_pg + t].update_maps();
  meshes[mesh_diff + t].update_maps();
  return show_now ? touched_pg | touched_diff : 0;
}

unsigned mapping3d_model_t::rebuild_corrections() {
  std::int32_t lo = drv::get_adv_map_correction(1, 1), hi = lo;
  enr_t& e = data.enr;
  for (unsigned row = 1; row <= 16; ++row)
    for (unsigned col = 1; col <= 8; ++col) {
      const std::int32_t v = drv::get_adv_map_correction(row, col);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      e.enr_map.set_z(row - 1, col - 1, v);
    }
  const auto range = correction_z_range(lo, hi);
  e.z_min = range[0];
  e.z_max = range[1];
  meshplot3d_t& m = meshes[mesh_enr];
  m.data_min().z() = static_cast<float>(e.z_min);
  m.data_max().z() = static_cast<float>(e.z_max);
  for (unsigned i = 0; i < 33; ++i)
    for (unsigned j = 0; j < 17; ++j) {
      // The three surfaces share their axes, so one evaluation at surface 0's node serves all; the
      // other two lie 0.05 below and above it. The axes must be current, so rebuild_axes goes
      // first when both have changed.
      const long double z = e.enr_map.evaluate(m.x_value(0, i), m.y_value(0, j));
      m.z_at(0, i, j) = static_cast<float>(z);
      m.z_at(1, i, j) = static_cast<float>(z - 0.05L);
      m.z_at(2, i, j) = static_cast<float>(z + 0.05L);
    }
  m.update_maps();
  m.update_vertices();
  color.enr_ramp.set_range(m.data_min().z(), m.data_max().z());
  return touched_enr;
}

void mapping3d_model_t::read_live_point() {
  data.pg.live_point = glfpoint3d_t(static_cast<float>(drv::get_manifold_pressure()), static_cast<float>(drv::get_rpm()),
                                    static_cast<float>(drv::get_ref_inj_time(true)));
}

void mapping3d_model_t::collect() {
  pg_t& pg = data.pg;
  diff_t& d = data.diff;
  const float r0 = static_cast<float>(drv::get_rpm_axis(0)), r8 = static_cast<float>(drv::get_rpm_axis(8));
  // The bounds start inside out, so the first point pulls in pressure and rpm. The z bounds both
  // start at 0, so 0 stays within the range: differences of 0.4 and 0.9 give 0 to 0.9.
  const glfpoint3d_t lo(2.6f, r8, 0), hi(0, r0, 0);
  pg.sample_min = {lo, lo};
  pg.sample_max = {hi, hi};
  d.sample_min = lo;
  d.sample_max = hi;
  pg.samples[0].clear();
  pg.samples[1].clear();
  d.samples.clear();
  const auto widen = [](glfpoint3d_t& mn, glfpoint3d_t& mx, long double x, long double y, long double z) {
    const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    for (int k = 0; k < 3; ++k) {
      mn[k] = std::min(mn[k], p[k]);
      mx[k] = std::max(mx[k], p[k]);
    }
  };
  const unsigned n = drv::mapping_grid_size();
  for (unsigned i = 0; i < n; ++i) {
    const long double x = drv::get_grid_sample_pressure(i);
    const long double y = drv::get_grid_sample_rpm(i);
    const bool petrol = drv::has_grid_sample(i, true), gas = drv::has_grid_sample(i, false);
    if (petrol) {
      const long double z = drv::get_grid_sample(i, true);
      pg.samples[0].add(x, y, z);
      widen(pg.sample_min[0], pg.sample_max[0], x, y, z);
    }
    if (gas) {
      const long double z = drv::get_grid_sample(i, false);
      pg.samples[1].add(x, y, z);
      widen(pg.sample_min[1], pg.sample_max[1], x, y, z);
    }
    if (petrol && gas) {
      const long double z = drv::get_grid_sample(i, true) - drv::get_grid_sample(i, false);
      d.samples.add(x, y, z);
      widen(d.sample_min, d.sample_max, x, y, z);
    }
  }
}

void mapping3d_model_t::resample() {
  const unsigned t = turbo_index();
  meshplot3d_t& g = meshes[mesh_pg + t];
  meshplot3d_t& nm = meshes[mesh_diff + t];
  const long double step = pressure_step(t);
  pg_t& pg = data.pg;
  diff_t& d = data.diff;
  const auto& pl = pg.pressure_lines[t];
  const auto& rl = pg.rpm_lines;

  const float q = std::max(pg.sample_max[0].z(), pg.sample_max[1].z());
  const float u = std::min(pg.sample_min[0].z(), pg.sample_min[1].z());
  if (pg.samples[0].count() || pg.samples[1].count()) {
    float& top = g.data_max().z();
    // The top moves only when the data pass it or fall more than 7 below, so the scale does not
    // jump at each small change. From 15, a peak of 12.4 changes nothing, 15.2 gives 19, and a
    // later peak of 11.5 gives 15.
    if (top < q || top - q > 7) top = static_cast<float>(std::ceil(q) + 3);
    color.petrol_ramp.set_range(u, q);
    color.gas_ramp.set_range(u, q);
  }

  // A block of pressure and rpm lines around the points; indices are kept
  // inside the line tables whatever the bounds hold.
  const auto block = [&](const glfpoint3d_t& mn, const glfpoint3d_t& mx, point2d_t<unsigned long>& lo,
                         point2d_t<unsigned long>& hi) {
    const auto line = [&](long double v) {
      return static_cast<unsigned long>(std::clamp<long double>(v, 0, last_pressure_line(t)));
    };
    lo = point2d_t<unsigned long>(line(std::floor(mn.x() / step)),
                                  static_cast<unsigned long>(std::clamp(drv::find_rpm_cell(static_cast<std::uint32_t>(std::max(0.f, mn.y())), false) - 1, 0, 8)));
    hi = point2d_t<unsigned long>(line(std::ceil(mx.x() / step)),
                                  static_cast<unsigned long>(std::clamp(drv::find_rpm_cell(static_cast<std::uint32_t>(std::max(0.f, mx.y())), false), 0, 8)));
  };
  for (unsigned k = 0; k < 2; ++k) {
    point2d_t<unsigned long>& lo = pg.block_lo[k];
    point2d_t<unsigned long>& hi = pg.block_hi[k];
    if (pg.samples[k].count() < min_points) {
      // The old z values stay in the grid, so the empty block is what tells a reader to ignore
      // them.
      lo = point2d_t<unsigned long>(1, 1);
      hi = point2d_t<unsigned long>(0, 0);
      continue;
    }
    block(pg.sample_min[k], pg.sample_max[k], lo, hi);
    // The block's nodes at once; only those on the drawn lines are kept.
    const unsigned x0 = pl[lo.x()], x1 = pl[hi.x()], y0 = rl[lo.y()], y1 = rl[hi.y()];
    const auto z = block_values(pg.samples[k], g, k, x0, x1, y0, y1);
    const unsigned ny = y1 - y0 + 1;
    const auto at = [&](unsigned xi, unsigned yi) { g.z_at(k, xi, yi) = static_cast<float>(z[(xi - x0) * ny + (yi - y0)]); };
    // First the nodes along each pressure line, then those along each rpm line. Nodes between the
    // lines keep older values, so z is valid on the lines only.
    for (unsigned long j = lo.x(); j <= hi.x(); ++j)
      for (unsigned yi = y0; yi <= y1; ++yi) at(pl[j], yi);
    for (unsigned long j = lo.y(); j <= hi.y(); ++j)
      for (unsigned xi = x0; xi <= x1; ++xi) at(xi, rl[j]);
  }

  if (d.samples.count()) {
    const float dmin = d.sample_min.z(), dmax = d.sample_max.z();
    float& bottom = nm.data_min().z();
    float& top = nm.data_max().z();
    // The limits are as slow to move as the one above, but keep 3 free at both ends: from -5 and
    // 5, data between -2.4 and 1.2 lower the bottom to -6 and leave the top.
    if (dmin - 3 < bottom || dmin - bottom > 7) bottom = static_cast<float>(std::floor(dmin) - 3);
    if (dmax + 3 > top || top - dmax > 7) top = static_cast<float>(std::ceil(dmax) + 3);
  }
  if (d.samples.count() >= min_points) {
    block(d.sample_min, d.sample_max, d.block_lo, d.block_hi);
    // Starts both extremes at a value of this block, so nothing from an earlier pass or from the
    // default range lingers.
    d.z_low = d.z_high = static_cast<float>(
        d.samples.evaluate(nm.x_value(0, pl[d.block_lo.x()]), nm.y_value(0, rl[d.block_lo.y()])));
  } else {
    d.block_lo = point2d_t<unsigned long>(1, 1);
    d.block_hi = point2d_t<unsigned long>(0, 0);
    d.z_low = -0.05f;
    d.z_high = 0.05f;
  }
  if (d.block_lo.x() <= d.block_hi.x() && d.block_lo.y() <= d.block_hi.y()) {
    const unsigned x0 = pl[d.block_lo.x()], x1 = pl[d.block_hi.x()], y0 = rl[d.block_lo.y()], y1 = rl[d.block_hi.y()];
    const auto z = block_values(d.samples, nm, 0, x0, x1, y0, y1);
    const unsigned ny = y1 - y0 + 1;
    // Unlike petrol and gas, every node of the block is filled, and the extremes take in the outer
    // layers too.
    for (unsigned xi = x0; xi <= x1; ++xi)
      for (unsigned yi = y0; yi <= y1; ++yi) {
        const float z0 = static_cast<float>(z[(xi - x0) * ny + (yi - y0)]);
        nm.z_at(0, xi, yi) = z0;
        nm.z_at(1, xi, yi) = z0 - half_layer;
        nm.z_at(2, xi, yi) = z0 + half_layer;
        d.z_low = std::min(d.z_low, z0 - half_layer);
        d.z_high = std::max(d.z_high, z0 + half_layer);
      }
  }
  g.update_maps();
  g.update_vertices();
  nm.update_maps();
  nm.update_vertices();
}
