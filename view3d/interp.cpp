/*
 * Evaluates a height z at an arbitrary (x, y), from a grid of breakpoints or from scattered
 * points. The grid path clamps the query, finds its cell on both axes and blends the corner nodes,
 * so breakpoints have to ascend. The scattered path averages z with weights that decay
 * exponentially with distance in scaled coordinates; scaled copies of the points are kept in step
 * with the scale, so a query scales nothing but itself. A whole grid of such averages can be taken
 * in one call, which falls back on the single query for nodes where the weights vanish.
 */
#include "view3d/interp.h"

#include <cmath>
#include <limits>

#include "link/numeric.h"

void interp_lin_3d_t::resize(unsigned nx, unsigned ny) {
  x_.resize(nx, 0);
  y_.resize(ny, 0);
  z_.resize(nx);
  // Rows just added are empty and kept ones still have the old length, so all are brought to ny:
  // the setters and evaluate index z_ by the sizes of x_ and y_.
  for (auto& row : z_) row.resize(ny, 0);
}

long double interp_lin_3d_t::set_x(unsigned i, long double v) {
  if (i < x_.size()) x_[i] = v;
  return v;
}

long double interp_lin_3d_t::set_y(unsigned j, long double v) {
  if (j < y_.size()) y_[j] = v;
  return v;
}

long double interp_lin_3d_t::set_z(unsigned i, unsigned j, long double v) {
  if (i < x_.size() && j < y_.size()) z_[i][j] = v;
  return v;
}

namespace {

// Upper-bound search over all breakpoints but the last, minus one.
unsigned cell_of(const std::vector<long double>& b, long double v) {
  // With two or more breakpoints the scan stops at n - 1, so the result is at most n - 2 and index
  // + 1 stays valid. For 0, 10, 20 a query of 10 gives cell 1, and so does 20.
  const std::size_t n = b.size();
  if (n < 2) return 0;
  std::size_t k = 0;
  while (k < n - 1 && !(b[k] > v)) ++k;
  return static_cast<unsigned>(k == 0 ? 0 : k - 1);
}

// Linear blend of a and b over [lo, hi]; a zero-width span gives a.
long double blend(long double lo, long double hi, long double v, long double a, long double b) {
  const long double d = hi - lo;
  if (d == 0) return a;
  return ((hi - v) * a + (v - lo) * b) / d;
}

}  // namespace

long double interp_lin_3d_t::evaluate(long double x, long double y) const {
  const std::size_t nx = x_.size(), ny = y_.size();
  if (nx == 0 || ny == 0) return 0;
  if (nx == 1 && ny == 1) return z_[0][0];
  x = clamp(x, x_[0], x_[nx - 1]);
  y = clamp(y, y_[0], y_[ny - 1]);
  const unsigned i = cell_of(x_, x);
  const unsigned j = cell_of(y_, y);
  // An axis with a single breakpoint has no node at index 1, so these two cases must return before
  // the four corners are read.
  if (nx == 1) return blend(y_[j], y_[j + 1], y, z_[0][j], z_[0][j + 1]);
  if (ny == 1) return blend(x_[i], x_[i + 1], x, z_[i][0], z_[i + 1][0]);
  const long double x0 = x_[i], x1 = x_[i + 1], y0 = y_[j], y1 = y_[j + 1];
  if (x1 - x0 == 0 || y1 - y0 == 0) {
    // Degenerate cell: interpolate along the axis that still has a width.
    const long double lo = blend(x0, x1, x, z_[i][j], z_[i + 1][j]);
    const long double hi = blend(x0, x1, x, z_[i][j + 1], z_[i + 1][j + 1]);
    return blend(y0, y1, y, lo, hi);
  }
  // A corner's weight is the area of the rectangle opposite it. In a 10 by 10 cell, a query 5
  // along x and 2.5 along y gives 0.375 to both nodes at y0 and 0.125 to both at y1.
  return ((x1 - x) * (y1 - y) * z_[i][j] + (x - x0) * (y1 - y) * z_[i + 1][j] +
          (x1 - x) * (y - y0) * z_[i][j + 1] + (x - x0) * (y - y0) * z_[i + 1][j + 1]) /
         ((y1 - y0) * (x1 - x0));
}

const rpoint2d_t& interp_weightp_3d_t::set_scale(long double sx, long double sy) {
  scale_ = rpoint2d_t(sx, sy);
  // Rescaled from the unscaled points, so repeated scale changes do not compound.
  for (std::size_t k = 0; k < points_.size(); ++k)
    scaled_[k] = rpoint2d_t(sx * points_[k].x(), sy * points_[k].y());
  return scale_;
}

void interp_weightp_3d_t::clear() {
  points_.clear();
  scaled_.clear();
}

void interp_weightp_3d_t::add(long double x, long double y, long double z) {
  points_.emplace_back(x, y, z);
  scaled_.emplace_back(scale_.x() * x, scale_.y() * y);
}

long double interp_weightp_3d_t::weight(long double px, long double py, long double qx, long double qy) {
  // Absolute differences are summed, not squared, so the exponential splits into an x and a y
  // factor, which evaluate_grid relies on. A scaled distance of 0.125 gives 1/e, about 0.37.
  return std::exp(-8.0L * (std::fabs(qx - px) + std::fabs(qy - py)));
}

long double interp_weightp_3d_t::evaluate(long double x, long double y) const {
  if (points_.empty()) return 0;
  const long double px = x * scale_.x(), py = y * scale_.y();
  long double sum_wz = 0, sum_w = 0;
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const long double w = weight(px, py, scaled_[k].x(), scaled_[k].y());
    sum_wz += w * points_[k].z();
    sum_w += w;
  }
  if (sum_w > 0 && std::isfinite(sum_wz)) return sum_wz / sum_w;
  std::size_t best = 0;
  long double best_d = std::numeric_limits<long double>::infinity();
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const long double d = std::fabs(scaled_[k].x() - px) + std::fabs(scaled_[k].y() - py);
    // Strictly less, so of equally near points the one added first wins.
    if (d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return points_[best].z();
}

std::vector<long double> interp_weightp_3d_t::evaluate_grid(const std::vector<long double>& xs,
                                                            const std::vector<long double>& ys) const {
  const std::size_t nx = xs.size(), ny = ys.size(), np = points_.size();
  std::vector<long double> out(nx * ny, 0);
  if (np == 0) return out;
  // One row of factors per point. For 100 points on a 50 by 40 grid this takes 9,000 exponentials
  // instead of 200,000.
  std::vector<long double> wx(np * nx), wy(np * ny);
  for (std::size_t k = 0; k < np; ++k) {
    for (std::size_t i = 0; i < nx; ++i) wx[k * nx + i] = std::exp(-8.0L * std::fabs(scaled_[k].x() - xs[i] * scale_.x()));
    for (std::size_t j = 0; j < ny; ++j) wy[k * ny + j] = std::exp(-8.0L * std::fabs(scaled_[k].y() - ys[j] * scale_.y()));
  }
  std::vector<long double> sum_wz(nx * ny, 0), sum_w(nx * ny, 0);
  for (std::size_t k = 0; k < np; ++k) {
    const long double z = points_[k].z();
    for (std::size_t i = 0; i < nx; ++i) {
      const long double a = wx[k * nx + i];
      long double* swz = &sum_wz[i * ny];
      long double* sw = &sum_w[i * ny];
      const long double* b = &wy[k * ny];
      for (std::size_t j = 0; j < ny; ++j) {
        const long double w = a * b[j];
        swz[j] += w * z;
        sw[j] += w;
      }
    }
  }
  // n runs over nodes with y fastest, so n / ny is the x index and n % ny the y index.
  for (std::size_t n = 0; n < nx * ny; ++n)
    out[n] = sum_w[n] > 0 && std::isfinite(sum_wz[n]) ? sum_wz[n] / sum_w[n] : evaluate(xs[n / ny], ys[n % ny]);
  return out;
}

interp_lin_weightp_3d_t::interp_lin_weightp_3d_t(unsigned nx, unsigned ny) : grid_(0, 0) {
  points_.set_scale(1, 1);
  resize(nx, ny);
}

void interp_lin_weightp_3d_t::clear() {
  for (unsigned i = 0; i < grid_.x_count(); ++i)
    for (unsigned j = 0; j < grid_.y_count(); ++j) grid_.set_z(i, j, 0);
}

long double reciprocal_range(long double range) {
  // Written as a negated test so that NaN also gives 1. A range of 250 gives 0.004.
  if (!(range > 0) || !std::isfinite(range)) return 1;
  return 1.0L / range;
}
