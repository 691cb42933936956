#include "view3d/screen_cull.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How far the rasterizer may put a corner from where it is worked out here,
// in pixels: it snaps corners to 1/256 of a pixel after single-precision
// transforms. Four times that step; the plots' pictures came out the same
// to the byte with an eighth of this already.
constexpr double slack = 1.0 / 64;

struct corner_t {
  double x, y;
  bool ok;  // in front of the eye
};

corner_t window_corner(const screen_view_t& v, const float* p) {
  const auto& m = v.mvp;
  const double x = p[0], y = p[1], z = p[2];
  const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(cw > 1e-6)) return {0, 0, false};
  return {v.viewport[0] + (cx / cw + 1) * v.viewport[2] / 2, v.viewport[1] + (cy / cw + 1) * v.viewport[3] / 2, true};
}

// The pixel centres (k + 0.5) in [lo, hi] widened by the slack: first and last k.
std::pair<double, double> centres(double lo, double hi) {
  return {std::ceil(lo - slack - 0.5), std::floor(hi + slack - 0.5)};
}

// At most this many pixel centres are tried under one triangle; a larger
// one is kept untried.
constexpr double max_centres = 256;

}  // namespace

screen_view_t make_screen_view(const float (&modelview)[16], const float (&projection)[16], const int (&viewport)[4]) {
  screen_view_t v;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<double>(projection[k * 4 + r]) * modelview[c * 4 + k];
      v.mvp[static_cast<std::size_t>(c * 4 + r)] = s;
    }
  for (std::size_t k = 0; k < 4; ++k) v.viewport[k] = viewport[k];
  return v;
}

bool may_cover_pixels(const screen_view_t& v, const float* a, const float* b, const float* c, bool cull_back) {
  const corner_t p[3] = {window_corner(v, a), window_corner(v, b), window_corner(v, c)};
  if (!p[0].ok || !p[1].ok || !p[2].ok) return true;  // clipped at the eye: not judged here
  double len[3];
  for (int k = 0; k < 3; ++k) len[k] = std::hypot(p[(k + 1) % 3].x - p[k].x, p[(k + 1) % 3].y - p[k].y);
  if (cull_back) {
    // Twice the signed area, counter-clockwise positive, and how much moving
    // each corner by the slack can change it.
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area < -(4 * slack * (len[0] + len[1] + len[2]) + 4 * slack * slack)) return false;
  }
  const auto [x0, x1] = std::minmax({p[0].x, p[1].x, p[2].x});
  const auto [y0, y1] = std::minmax({p[0].y, p[1].y, p[2].y});
  const auto [i0, i1] = centres(x0, x1);
  const auto [j0, j1] = centres(y0, y1);
  if (i1 < i0 || j1 < j0) return false;
  if ((i1 - i0 + 1) * (j1 - j0 + 1) > max_centres) return true;
  // A centre q is inside when each edge a -> b has q on its left (right for
  // a clockwise triangle): cross(b - a, q - a) >= 0. Moving a and b by the
  // slack d changes that cross by at most d (2 |q - a| + |b - a|) + 2 d^2.
  const double reach = std::hypot(x1 - x0, y1 - y0) + 2 * slack;
  double margin[3];
  for (int k = 0; k < 3; ++k) margin[k] = slack * (2 * reach + len[k]) + 2 * slack * slack;
  for (const double turn : {1.0, -1.0}) {
    if (turn < 0 && cull_back) break;  // a clockwise triangle is culled, however it is rounded
    for (double j = j0; j <= j1; ++j)
      for (double i = i0; i <= i1; ++i) {
        const double qx = i + 0.5, qy = j + 0.5;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
          const corner_t& s = p[k];
          const corner_t& e = p[(k + 1) % 3];
          inside = turn * ((e.x - s.x) * (qy - s.y) - (e.y - s.y) * (qx - s.x)) >= -margin[k];
        }
        if (inside) return true;
      }
  }
  return false;
}
