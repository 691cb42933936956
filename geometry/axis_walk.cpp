#include "geometry/axis_walk.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(long double v) { return std::isfinite(static_cast<double>(v)); }

// How many marks step s gives over a span, counting the first one.
long double mark_count(long double span, long double s) { return std::floor(span / s) + 1; }

}  // namespace

long double axis_step(long double first, long double last, long double step, std::size_t limit) {
  if (!finite(first) || !finite(last) || !finite(step) || !(step > 0) || last < first || limit == 0) return 0;
  const long double span = last - first;
  const long double most = static_cast<long double>(limit);
  if (mark_count(span, step) <= most) return step;
  // The decade that brings the count within the limit, then the least of 1, 2
  // and 5 of it that does.
  long double decade = std::max(1.0L, std::pow(10.0L, std::floor(std::log10(span / (most * step)))));
  for (;;) {
    for (const long double m : {1.0L, 2.0L, 5.0L}) {
      const long double s = step * decade * m;
      if (!finite(s)) return 0;
      if (mark_count(span, s) <= most) return s;
    }
    decade *= 10;
  }
}

std::vector<long double> axis_marks(long double first, long double last, long double step, std::size_t limit,
                                    bool open) {
  std::vector<long double> out;
  const long double s = axis_step(first, last, step, limit);
  if (!(s > 0)) return out;
  for (std::size_t k = 0; k < limit; ++k) {
    const long double v = first + static_cast<long double>(k) * s;
    if (open ? !(v < last) : !(v <= last)) break;
    out.push_back(v);
  }
  return out;
}

long double clip_to(long double v, long double lo, long double hi) {
  if (hi < lo) std::swap(lo, hi);
  if (std::isnan(static_cast<double>(v))) return lo;
  return std::clamp(v, lo, hi);
}
