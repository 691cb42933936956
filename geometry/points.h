// Plain 2D and 3D point values used by the plots, the scopes, the main window
// and the 3D views.
#pragma once

#include <cstdint>
#include <vector>

template <typename T>
struct point2d_t {
  // x and y are elements 0 and 1, so the accessors and the index reach the same storage; the index
  // is not checked.
  T item[2];

  constexpr point2d_t() : item{T(), T()} {}
  constexpr point2d_t(const T& x, const T& y) : item{x, y} {}

  T& x() { return item[0]; }
  T& y() { return item[1]; }
  const T& x() const { return item[0]; }
  const T& y() const { return item[1]; }
  T& operator[](int i) { return item[i]; }
  const T& operator[](int i) const { return item[i]; }

  point2d_t& operator+=(const point2d_t& b) {
    item[0] = b.item[0] + item[0];
    item[1] = b.item[1] + item[1];
    return *this;
  }
  point2d_t& operator-=(const point2d_t& b) {
    item[0] = item[0] - b.item[0];
    item[1] = item[1] - b.item[1];
    return *this;
  }
  // The factor is long double whatever T is, and the product is converted back to T: in an integer
  // point 3 * 0.5 = 1.5 is stored as 1, and -3 gives -1.
  point2d_t& operator*=(const long double& s) {
    item[0] = s * item[0];
    item[1] = s * item[1];
    return *this;
  }
  // One reciprocal, two multiplications: the plots rely on this rounding.
  point2d_t& operator/=(const long double& s) {
    const long double r = 1.0L / s;
    return *this *= r;
  }
};

// Here and in the three operators below the left point is taken by value, so the compound operator
// changes a copy and the caller's point stays as it was.
template <typename T>
point2d_t<T> operator+(point2d_t<T> a, const point2d_t<T>& b) { return a += b; }
template <typename T>
point2d_t<T> operator-(point2d_t<T> a, const point2d_t<T>& b) { return a -= b; }
template <typename T>
point2d_t<T> operator*(point2d_t<T> a, const long double& s) { return a *= s; }
template <typename T>
point2d_t<T> operator/(point2d_t<T> a, const long double& s) { return a /= s; }

template <typename T>
struct point3d_t {
  T item[3];

  constexpr point3d_t() : item{T(), T(), T()} {}
  constexpr point3d_t(const T& x, const T& y, const T& z) : item{x, y, z} {}

  T& x() { return item[0]; }
  T& y() { return item[1]; }
  T& z() { return item[2]; }
  const T& x() const { return item[0]; }
  const T& y() const { return item[1]; }
  const T& z() const { return item[2]; }
  T& operator[](int i) { return item[i]; }
  const T& operator[](int i) const { return item[i]; }
};

using rpoint2d_t = point2d_t<long double>;
using spoint2d_t = point2d_t<std::int32_t>;
using glfpoint3d_t = point3d_t<float>;

// init + every point of [first, last), added left to right.
inline rpoint2d_t accumulate_points(std::vector<rpoint2d_t>::const_iterator first,
                                    std::vector<rpoint2d_t>::const_iterator last,
                                    rpoint2d_t init) {
  // An empty range gives init back. The order is part of the result, as floating-point sums can
  // round differently when regrouped.
  for (; first != last; ++first) init = init + *first;
  return init;
}

inline point3d_t<double> cross_product(const point3d_t<double>& a, const point3d_t<double>& b) {
  // Widened first, so products and differences are formed in long double and rounded to double
  // once, at the end. (1,0,0) and (0,1,0) give (0,0,1); swapping the two flips the sign.
  const long double ax = a.x(), ay = a.y(), az = a.z();
  const long double bx = b.x(), by = b.y(), bz = b.z();
  return point3d_t<double>(static_cast<double>(ay * bz - az * by),
                           static_cast<double>(az * bx - ax * bz),
                           static_cast<double>(ax * by - ay * bx));
}

inline long double dot_product(const point3d_t<double>& a, const point3d_t<double>& b) {
  // Widening a alone is enough: a product with one long double factor is itself long double.
  const long double ax = a.x(), ay = a.y(), az = a.z();
  return ax * b.x() + ay * b.y() + az * b.z();
}
