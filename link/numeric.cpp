/*
 * Rounds, limits and linearly rescales values. linear_map_t::set() works out slope, offset and
 * sorted limits once, and apply() then only evaluates them.
 */
#include "link/numeric.h"

#include <cmath>

long double round_half_up(long double x) { return std::floor(x + 0.5L); }

long double clamp(long double x, long double lo, long double hi) {
  if (hi < x) x = hi;
  if (lo > x) x = lo;
  return x;
}

void linear_map_t::swap_ends(long double& a, long double& b) {
  const long double t = a;
  a = b;
  b = t;
}

void linear_map_t::set(long double x0, long double x1, long double y0, long double y1) {
  if (x1 < x0) swap_ends(x0, x1);
  if (x0 == x1) {
    slope = 0;
    offset = (y0 + y1) * 0.5L;
  } else {
    // Mapping 10..20 to 0..5 gives slope 0.5 and offset -5.
    slope = (y1 - y0) / (x1 - x0);
    offset = y0 - slope * x0;
  }
  in_lo = x0;
  in_hi = x1;
  out_first = y0;
  out_second = y1;
  // Sorted because clamp() with lo above hi returns lo for every x, and a falling map has y0 above
  // y1.
  out_min = y0 < y1 ? y0 : y1;
  out_max = y0 < y1 ? y1 : y0;
}

long double linear_map_t::apply(long double x, bool clamp_input, bool clamp_output) const {
  if (clamp_input) x = clamp(x, in_lo, in_hi);
  long double y = slope * x + offset;
  if (clamp_output) y = clamp(y, out_min, out_max);
  return y;
}
