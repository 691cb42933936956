// Surfaces in data units mapped into a box of world coordinates: each
// surface is a rectilinear grid (x axis, y axis, z per node); three linear
// maps take the data box onto the world box. Vertices are computed once per
// data change; single points are mapped on demand while painting.
#pragma once

#include <vector>

#include "geometry/points.h"
#include "link/numeric.h"

class meshplot3d_t {
 public:
  struct priv_world_data_t {
    std::vector<float> x_axis;
    std::vector<float> y_axis;
    std::vector<std::vector<float>> z_grid;
  };
  using vertex_grid_t = std::vector<std::vector<glfpoint3d_t>>;

  glfpoint3d_t& world_size() { return world_size_; }
  glfpoint3d_t& world_origin() { return world_origin_; }
  glfpoint3d_t& data_min() { return data_min_; }
  glfpoint3d_t& data_max() { return data_max_; }
  const glfpoint3d_t& world_size() const { return world_size_; }
  const glfpoint3d_t& world_origin() const { return world_origin_; }
  const glfpoint3d_t& data_min() const { return data_min_; }
  const glfpoint3d_t& data_max() const { return data_max_; }

  unsigned set_surface_count(unsigned n);
  unsigned surface_count() const { return static_cast<unsigned>(surfaces_.size()); }
  point2d_t<unsigned long> set_grid_size(unsigned s, unsigned nx, unsigned ny);

  float& x_at(unsigned s, unsigned i) { return surfaces_[s].x_axis[i]; }
  float& y_at(unsigned s, unsigned j) { return surfaces_[s].y_axis[j]; }
  float& z_at(unsigned s, unsigned i, unsigned j) { return surfaces_[s].z_grid[i][j]; }
  float x_value(unsigned s, unsigned i) const { return surfaces_[s].x_axis[i]; }
  float y_value(unsigned s, unsigned j) const { return surfaces_[s].y_axis[j]; }
  float z_value(unsigned s, unsigned i, unsigned j) const { return surfaces_[s].z_grid[i][j]; }
  vertex_grid_t& vertices(unsigned s) { return vertex_grids_[s]; }
  const vertex_grid_t& vertices(unsigned s) const { return vertex_grids_[s]; }

  void update_maps();
  unsigned update_vertices();
  // Clamped into the data range and the box.
  glfpoint3d_t to_world(const glfpoint3d_t& p) const;
  const linear_map_t& map(int axis) const { return maps_[axis]; }

 private:
  glfpoint3d_t world_size_;
  glfpoint3d_t world_origin_;
  glfpoint3d_t data_min_;
  glfpoint3d_t data_max_;
  linear_map_t maps_[3]{};
  std::vector<priv_world_data_t> surfaces_;
  std::vector<vertex_grid_t> vertex_grids_;
};
