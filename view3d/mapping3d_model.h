// The plot data of the mapping 3D window: the learned petrol and gas
// injection times over manifold pressure and rpm, their difference, and the
// 16 x 8 advanced correction map, as meshes with their points, live markers
// and colours. Window-free: the windows rebuild it from the controller's
// data and draw from it; the enlarged views only read it.
#pragma once

#include <array>
#include <cstdint>

#include "view3d/colormap.h"
#include "view3d/interp.h"
#include "view3d/meshplot.h"

struct mapping3d_model_t {
  // Meshes: petrol/gas normal and turbo, difference normal and turbo, correction.
  enum : unsigned { mesh_pg = 0, mesh_diff = 2, mesh_enr = 4 };

  struct pg_t {
    glfpoint3d_t live_point;  // bar, rpm, petrol reference injection time (ms)
    std::array<glfpoint3d_t, 2> sample_min, sample_max;
    std::array<interp_weightp_3d_t, 2> samples;  // 0 petrol, 1 gas
    std::array<std::uint32_t, 9> rpm_lines{};
    std::array<std::array<std::uint32_t, 14>, 2> pressure_lines{};  // normal, turbo
    std::array<point2d_t<unsigned long>, 2> block_lo, block_hi;
  };
  struct diff_t {
    glfpoint3d_t sample_min, sample_max;
    interp_weightp_3d_t samples;
    point2d_t<unsigned long> block_lo, block_hi;
    float z_low = -0.05f, z_high = 0.05f;
  };
  struct enr_t {
    point2d_t<unsigned long> live_cell;          // injection-time cell 1..16, rpm cell 1..8
    std::array<std::uint32_t, 4> selection{};   // first column, first row, last column, last row
    std::int32_t z_min = -10, z_max = 10;
    interp_lin_3d_t enr_map;
  };
  struct data_t {
    pg_t pg;
    diff_t diff;
    enr_t enr;
    float rotate_step = -0.3f;
  };
  struct color_t {
    TGLFColor arcball_color, frame_color, text_color, marker_color;
    glcolormap_t enr_ramp;
    TGLFColor enr_grid_color, live_cell_color, selection_color;
    glcolormap_t petrol_ramp, gas_ramp;
    TGLFColor petrol_point_color, gas_point_color, petrol_edge_color, live_point_color;
    glcolormap_t diff_ramp;
    TGLFColor diff_point_color, diff_edge_color, diff_grid_color, diff_low_color, diff_high_color;
  };

  // Which plots a change touched (their controls and views repaint).
  enum : unsigned { touched_enr = 1, touched_pg = 2, touched_diff = 4 };

  std::array<meshplot3d_t, 5> meshes;
  data_t data;
  color_t color;

  // One-time set-up of meshes, lines and colours.
  void init();
  // Forgets the learned points and the live state; empties the blocks.
  void reset();
  // The injection-time and rpm axes changed. `show_now`: nothing refreshes
  // the learned-value plots by itself (offline, no replay), so they are
  // reported touched at once.
  unsigned rebuild_axes(bool show_now);
  // The turbo setting changed.
  unsigned rebuild_load_axis(bool show_now);
  // The correction map's values changed.
  unsigned rebuild_corrections();
  // Live operating point and the learned grids as scattered points.
  void read_live_point();
  void collect();
  // The learned-value surfaces along their drawn lines, from the points.
  void resample();

  static unsigned turbo_index();
  meshplot3d_t& pg_mesh() { return meshes[mesh_pg + turbo_index()]; }
  meshplot3d_t& diff_mesh() { return meshes[mesh_diff + turbo_index()]; }
  meshplot3d_t& enr_mesh() { return meshes[mesh_enr]; }
  const meshplot3d_t& pg_mesh() const { return meshes[mesh_pg + turbo_index()]; }
  const meshplot3d_t& diff_mesh() const { return meshes[mesh_diff + turbo_index()]; }
  const meshplot3d_t& enr_mesh() const { return meshes[mesh_enr]; }
};

// The correction plot's z range from the map's lowest and highest cell: 5
// beyond the data, within the cells' range -40..80. Cells outside that range
// (a damaged image) are taken at its ends, so the range is never inverted.
std::array<std::int32_t, 2> correction_z_range(std::int32_t lo, std::int32_t hi);

// The resampled rpm axis: 41 even steps up to the top breakpoint and the
// seven inner breakpoints, ascending; and the axis index of breakpoints 0..8.
std::array<float, 48> resampled_rpm_axis(const std::array<std::uint32_t, 9>& r);
std::array<std::uint32_t, 9> rpm_line_indices(const std::array<float, 48>& axis, const std::array<std::uint32_t, 9>& r);
