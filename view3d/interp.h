// Surfaces evaluated anywhere over their domain: bilinear interpolation on a
// rectilinear grid, a distance-weighted mean over scattered points, and a
// grid that carries a scale for scattered points beside it. Extended
// precision throughout.
#pragma once

#include <vector>

#include "geometry/points.h"

class abstract_3d_function_t {
 public:
  virtual ~abstract_3d_function_t() = default;
  virtual long double evaluate(long double x, long double y) const = 0;
};

class interp_lin_3d_t : public abstract_3d_function_t {
 public:
  explicit interp_lin_3d_t(unsigned nx = 0, unsigned ny = 0) { resize(nx, ny); }

  // Keeps existing values at their indices; new ones are 0.
  void resize(unsigned nx, unsigned ny);
  unsigned x_count() const { return static_cast<unsigned>(x_.size()); }
  unsigned y_count() const { return static_cast<unsigned>(y_.size()); }
  // Out-of-range indices are ignored; v comes back either way.
  long double set_x(unsigned i, long double v);
  long double set_y(unsigned j, long double v);
  long double set_z(unsigned i, unsigned j, long double v);
  long double x(unsigned i) const { return x_[i]; }
  long double y(unsigned j) const { return y_[j]; }
  long double z(unsigned i, unsigned j) const { return z_[i][j]; }

  // Clamped into the grid, never extrapolated. Two equal neighbouring
  // breakpoints around the query give the lower node's value instead of a
  // division by zero.
  long double evaluate(long double x, long double y) const override;

 private:
  std::vector<long double> x_;
  std::vector<long double> y_;
  std::vector<std::vector<long double>> z_;
};

class interp_weightp_3d_t : public abstract_3d_function_t {
 public:
  const rpoint2d_t& set_scale(long double sx, long double sy);
  const rpoint2d_t& scale() const { return scale_; }
  void clear();
  void add(long double x, long double y, long double z);
  unsigned count() const { return static_cast<unsigned>(points_.size()); }
  const point3d_t<long double>& item(unsigned i) const { return points_[i]; }

  static long double weight(long double px, long double py, long double qx, long double qy);
  // Weighted mean of the points' z; 0 without points. Where every weight
  // underflows (far from all points) the nearest point's z stands in for
  // the mean, which would be 0/0.
  long double evaluate(long double x, long double y) const override;
  // evaluate at every node of the grid xs x ys, z at [i * ys.size() + j]. The
  // weight splits into a factor of x and one of y, so the exponentials are
  // taken once per point and grid line rather than once per node.
  std::vector<long double> evaluate_grid(const std::vector<long double>& xs, const std::vector<long double>& ys) const;

 private:
  rpoint2d_t scale_;
  std::vector<point3d_t<long double>> points_;
  std::vector<rpoint2d_t> scaled_;
};

// A grid and the scale of a scattered-point part; only the grid evaluates.
class interp_lin_weightp_3d_t : public abstract_3d_function_t {
 public:
  explicit interp_lin_weightp_3d_t(unsigned nx = 0, unsigned ny = 0);
  void resize(unsigned nx, unsigned ny) { grid_.resize(nx, ny); }
  unsigned x_count() const { return grid_.x_count(); }
  unsigned y_count() const { return grid_.y_count(); }
  long double set_x(unsigned i, long double v) { return grid_.set_x(i, v); }
  long double set_y(unsigned j, long double v) { return grid_.set_y(j, v); }
  long double set_z(unsigned i, unsigned j, long double v) { return grid_.set_z(i, j, v); }
  const rpoint2d_t& set_scale(long double sx, long double sy) { return points_.set_scale(sx, sy); }
  const rpoint2d_t& scale() const { return points_.scale(); }
  // Every grid value to 0; the breakpoints stay.
  void clear();
  const interp_lin_3d_t& grid() const { return grid_; }
  long double evaluate(long double x, long double y) const override { return grid_.evaluate(x, y); }

 private:
  interp_lin_3d_t grid_;
  interp_weightp_3d_t points_;
};

// 1 / range for a positive, finite range; 1 otherwise, so that a zero axis
// range (an unset controller) never makes the weights' scale infinite.
long double reciprocal_range(long double range);
