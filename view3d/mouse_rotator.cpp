/*
 * Turns mouse positions into points on a unit sphere and these into rotation matrices. A press
 * stores the start point, each move computes the drag rotation afresh from that start, and release
 * multiplies it into the committed rotation. rotate changes the committed rotation directly, and
 * current_matrix joins the two while a drag runs.
 */
#include "view3d/mouse_rotator.h"

#include <cmath>

void matrix4_identity(matrix4d_t& m) {
  m.fill(0);
  m[0] = m[5] = m[10] = m[15] = 1;
}

void matrix4_identity(matrix4f_t& m) {
  m.fill(0);
  m[0] = m[5] = m[10] = m[15] = 1;
}

void matrix4_mul(matrix4d_t& a, const matrix4d_t& b) {
  // a is factor and result at once, so the product reads from a copy.
  const matrix4d_t c = a;
  for (int col = 0; col < 4; ++col)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += c[4 * k + r] * b[4 * col + k];
      a[4 * col + r] = s;
    }
}

void matrix4f_mul(matrix4f_t& a, const matrix4d_t& b) {
  const matrix4f_t c = a;
  for (int col = 0; col < 4; ++col)
    for (int r = 0; r < 4; ++r) {
      long double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<long double>(c[4 * k + r]) * b[4 * col + k];
      a[4 * col + r] = static_cast<float>(s);
    }
}

void quaternion_to_matrix(double x, double y, double z, double w, matrix4d_t& m) {
  matrix4_identity(m);
  const double n = x * x + y * y + z * z + w * w;
  // Scaling by 2 / n makes unit length needless. The all-zero quaternion, which drag_quaternion
  // gives for no movement, yields the identity.
  const double s = n > 0 ? 2 / n : 0;
  const double xs = x * s, ys = y * s, zs = z * s;
  const double wx = w * xs, wy = w * ys, wz = w * zs;
  const double xx = x * xs, xy = x * ys, xz = x * zs;
  const double yy = y * ys, yz = y * zs, zz = z * zs;
  m[0] = 1 - (yy + zz);
  m[4] = xy - wz;
  m[8] = xz + wy;
  m[1] = xy + wz;
  m[5] = 1 - (xx + zz);
  m[9] = yz - wx;
  m[2] = xz - wy;
  m[6] = yz + wx;
  m[10] = 1 - (xx + yy);
}

gl_mouse_rotator_t::gl_mouse_rotator_t(float width, float height) {
  matrix4_identity(committed_);
  matrix4_identity(drag_);
  matrix4_identity(gl_matrix_);
  reset();
  set_bounds(width, height);
}

void gl_mouse_rotator_t::set_bounds(float width, float height) {
  if (!(width > 1)) width = 1.001f;
  if (!(height > 1)) height = 1.001f;
  // Pixels 0 to width - 1 map to -1 to 1: a width of 101 gives 1 / 50, so pixel 50 is the centre.
  scale_x_ = 1 / ((width - 1.0) * 0.5);
  scale_y_ = 1 / ((height - 1.0) * 0.5);
}

void gl_mouse_rotator_t::reset() {
  matrix4_identity(committed_);
  dragging_ = false;
}

point3d_t<double> gl_mouse_rotator_t::map_to_sphere(float x, float y) const {
  const double px = x * scale_x_ - 1;
  const double py = 1 - y * scale_y_;
  const double d = px * px + py * py;
  // Outside the circle the point is pulled to the rim, where z is 0; this also keeps a negative
  // number out of the square root below.
  if (d > 1) {
    const double n = 1 / std::sqrt(d);
    return {px * n, py * n, 0};
  }
  return {px, py, std::sqrt(1 - d)};
}

std::array<double, 4> gl_mouse_rotator_t::drag_quaternion(const point3d_t<double>& a, const point3d_t<double>& b) {
  // The cross and dot products hold sine and cosine of the full angle where a quaternion takes the
  // half, so the scene turns twice as far: 45 degrees between the points turn it by 90.
  const point3d_t<double> p = cross_product(a, b);
  if (std::sqrt(static_cast<double>(dot_product(p, p))) > 1e-5)
    return {p.x(), p.y(), p.z(), static_cast<double>(dot_product(a, b))};
  return {0, 0, 0, 0};
}

void gl_mouse_rotator_t::mouse_down(float x, float y) {
  if (dragging_) mouse_up();
  dragging_ = true;
  start_vector_ = map_to_sphere(x, y);
}

void gl_mouse_rotator_t::mouse_move(float x, float y) {
  if (!dragging_) return;
  const auto q = drag_quaternion(start_vector_, map_to_sphere(x, y));
  quaternion_to_matrix(q[0], q[1], q[2], q[3], drag_);
}

void gl_mouse_rotator_t::mouse_up() {
  if (dragging_) {
    // The drag goes on the left, so it acts after the committed turn, about the screen's axes.
    matrix4d_t m = drag_;
    matrix4_mul(m, committed_);
    committed_ = m;
    matrix4_identity(drag_);
  }
  dragging_ = false;
}

void gl_mouse_rotator_t::rotate(float angle, float x, float y, float z) {
  const float len2 = x * x + y * y + z * z;
  if (len2 > 0) {
    const float n = 1.0f / std::sqrt(len2);
    x *= n;
    y *= n;
    z *= n;
  }
  // Degrees to radians. The terms below are laid out so that a positive 90 about z takes x to -y.
  const double a = angle * 3.1415926 * 0.005555555555555556;
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  const double dx = x, dy = y, dz = z;
  matrix4d_t r;
  matrix4_identity(r);
  r[0] = c + dx * dx * t;
  r[1] = dx * dy * t - dz * s;
  r[2] = dx * dz * t + dy * s;
  r[4] = dx * dy * t + dz * s;
  r[5] = c + dy * dy * t;
  r[6] = dy * dz * t - dx * s;
  r[8] = dx * dz * t - dy * s;
  r[9] = dy * dz * t + dx * s;
  r[10] = c + dz * dz * t;
  matrix4_mul(committed_, r);
}

matrix4f_t gl_mouse_rotator_t::current_matrix() const {
  matrix4f_t out{};
  if (dragging_) {
    matrix4d_t m = drag_;
    matrix4_mul(m, committed_);
    for (int k = 0; k < 16; ++k) out[k] = static_cast<float>(m[k]);
  } else {
    for (int k = 0; k < 16; ++k) out[k] = static_cast<float>(committed_[k]);
  }
  return out;
}

const matrix4f_t& gl_mouse_rotator_t::matrix() {
  gl_matrix_ = current_matrix();
  return gl_matrix_;
}
