// Turning a scene with mouse drags by the arcball method: the window is the
// projection of a unit sphere; the points under the mouse at the start of a
// drag and now span a rotation laid over the rotation committed so far.
// Matrices are 4 x 4 in OpenGL's column-major order (row r, column c at 4c + r).
#pragma once

#include <array>

#include "geometry/points.h"

using matrix4d_t = std::array<double, 16>;
using matrix4f_t = std::array<float, 16>;

void matrix4_identity(matrix4d_t& m);
void matrix4_identity(matrix4f_t& m);
// a = a x b (b acts first on a vector).
void matrix4_mul(matrix4d_t& a, const matrix4d_t& b);
void matrix4f_mul(matrix4f_t& a, const matrix4d_t& b);
void quaternion_to_matrix(double x, double y, double z, double w, matrix4d_t& m);

class gl_mouse_rotator_t {
 public:
  gl_mouse_rotator_t(float width = 2, float height = 2);

  // Sizes not above 1 (or not a number) count as 1.001.
  void set_bounds(float width, float height);
  void reset();
  void mouse_down(float x, float y);
  void mouse_move(float x, float y);
  void mouse_up();
  // committed = committed x R(angle, axis), turning about the model's own axes.
  void rotate(float angle, float x, float y, float z);
  // While dragging drag x committed, else committed, as floats.
  const matrix4f_t& matrix();
  // The same, by value: safe to ask from several threads at once.
  matrix4f_t current_matrix() const;

  bool dragging() const { return dragging_; }
  const matrix4d_t& committed() const { return committed_; }
  point3d_t<double> map_to_sphere(float x, float y) const;
  static std::array<double, 4> drag_quaternion(const point3d_t<double>& a, const point3d_t<double>& b);

 private:
  matrix4d_t committed_{};
  matrix4d_t drag_{};
  point3d_t<double> start_vector_;
  double scale_x_ = 1;
  double scale_y_ = 1;
  bool dragging_ = false;
  matrix4f_t gl_matrix_{};
};
