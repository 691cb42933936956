#include "geometry/line_clip.h"

#include <cmath>

namespace {

bool finite(const rpoint2d_t& p) {
  return std::isfinite(static_cast<double>(p.x())) && std::isfinite(static_cast<double>(p.y()));
}

// Liang-Barsky: the part t0..t1 of a -> b inside the box, false when none.
bool clip_segment(const rpoint2d_t& a, const rpoint2d_t& b, const clip_box_t& box, long double& t0,
                  long double& t1) {
  const long double dx = b.x() - a.x(), dy = b.y() - a.y();
  t0 = 0;
  t1 = 1;
  const long double p[4] = {-dx, dx, -dy, dy};
  const long double q[4] = {a.x() - box.left, box.right - a.x(), a.y() - box.top, box.bottom - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;  // parallel to that edge and outside it
      continue;
    }
    const long double t = q[k] / p[k];
    if (p[k] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  return true;
}

rpoint2d_t along(const rpoint2d_t& a, const rpoint2d_t& b, long double t) {
  return rpoint2d_t(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t);
}

}  // namespace

std::vector<std::vector<rpoint2d_t>> clip_polyline(const std::vector<rpoint2d_t>& points, const clip_box_t& box) {
  std::vector<std::vector<rpoint2d_t>> runs;
  bool open = false;  // the last run ends at the current segment's start
  for (std::size_t i = 1; i < points.size(); ++i) {
    const rpoint2d_t& a = points[i - 1];
    const rpoint2d_t& b = points[i];
    long double t0 = 0, t1 = 1;
    if (!finite(a) || !finite(b) || !clip_segment(a, b, box, t0, t1)) {
      open = false;
      continue;
    }
    // Ends inside the box stay exactly as given.
    const rpoint2d_t from = t0 > 0 ? along(a, b, t0) : a;
    const rpoint2d_t to = t1 < 1 ? along(a, b, t1) : b;
    if (!open || t0 > 0) runs.push_back({from});
    runs.back().push_back(to);
    open = t1 >= 1;
  }
  return runs;
}
