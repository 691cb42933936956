/*
 * Keeps each surface's axes, heights and ready-made vertices together, and carries data units over
 * to the world box. The order of calls is fixed: surface count, grid sizes, axes and heights, then
 * update_maps and after it update_vertices, which puts every node through the three linear maps.
 * to_world uses the same maps for single points.
 */
#include "view3d/meshplot.h"

unsigned meshplot3d_t::set_surface_count(unsigned n) {
  surfaces_.resize(n);
  vertex_grids_.resize(n);
  return n;
}

point2d_t<unsigned long> meshplot3d_t::set_grid_size(unsigned s, unsigned nx, unsigned ny) {
  priv_world_data_t& d = surfaces_[s];
  d.x_axis.resize(nx, 0.f);
  d.y_axis.resize(ny, 0.f);
  d.z_grid.resize(nx);
  for (auto& row : d.z_grid) row.resize(ny, 0.f);
  vertex_grid_t& v = vertex_grids_[s];
  v.resize(nx);
  for (auto& row : v) row.resize(ny);
  point2d_t<unsigned long> r;
  r[0] = nx;
  r[1] = ny;
  return r;
}

void meshplot3d_t::update_maps() {
  for (int k = 0; k < 3; ++k)
    maps_[k].set(data_min_[k], data_max_[k], world_origin_[k],
                 static_cast<long double>(world_origin_[k]) + world_size_[k]);
}

unsigned meshplot3d_t::update_vertices() {
  for (std::size_t s = 0; s < surfaces_.size(); ++s) {
    const priv_world_data_t& d = surfaces_[s];
    vertex_grid_t& g = vertex_grids_[s];
    for (std::size_t i = 0; i < g.size(); ++i) {
      // x is the same for a whole row of nodes, so it is mapped once per row, not per node.
      const float wx = static_cast<float>(maps_[0].apply(d.x_axis[i], false, false));
      for (std::size_t j = 0; j < g[i].size(); ++j)
        g[i][j] = glfpoint3d_t(wx, static_cast<float>(maps_[1].apply(d.y_axis[j], false, false)),
                               static_cast<float>(maps_[2].apply(d.z_grid[i][j], false, false)));
    }
  }
  return static_cast<unsigned>(vertex_grids_.size());
}

glfpoint3d_t meshplot3d_t::to_world(const glfpoint3d_t& p) const {
  glfpoint3d_t w;
  for (int k = 0; k < 3; ++k) w[k] = static_cast<float>(maps_[k].apply(p[k], true, true));
  return w;
}
