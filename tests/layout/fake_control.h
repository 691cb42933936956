// Plain stand-ins for controls: a kind and a client size, nothing else.
#pragma once

#include <array>
#include <cmath>
#include <ostream>

#include "layout/resizer.h"

struct fake_control_t {
  control_kind_t kind = control_kind_t::plain;
  long double client_width = 0;
  long double client_height = 0;
};

struct fake_traits_t {
  static control_kind_t kind(const fake_control_t* c) { return c->kind; }
  static layout_extent_t client_size(fake_control_t* c) { return {c->client_width, c->client_height}; }
};

using fake_resizer_t = basic_hierarhic_control_resizer_t<fake_control_t, fake_traits_t>;
using fake_assoc_t = basic_controls_assoc_t<fake_control_t>;

struct fake_bounds_t {
  int left, top, width, height;
  bool operator==(const fake_bounds_t&) const = default;
};

inline int trunc_int(long double x) { return static_cast<int>(std::trunc(x)); }

// The bounds apply would give `c`, from the body the index holds for it.
inline fake_bounds_t bounds_of(const fake_resizer_t& root, const fake_control_t* c) {
  const auto* body = root.body_of(c);
  if (!body) return {-1, -1, -1, -1};
  const auto& h = body->streams.h().out();
  const auto& v = body->streams.v().out();
  return {trunc_int(h[0]), trunc_int(v[0]), trunc_int(h[1]), trunc_int(v[1])};
}

inline std::ostream& operator<<(std::ostream& os, const fake_bounds_t& b) {
  return os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}
