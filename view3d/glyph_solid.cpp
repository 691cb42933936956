#include "view3d/glyph_solid.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <utility>

namespace {

// Triangles of one glyph's front face, from the GLU tessellator.
struct tess_out_t {
  std::vector<std::array<double, 3>> triangles;
  std::deque<std::array<double, 3>> made;  // vertices the tessellator combined
};

void tess_vertex(void* v, void* user) {
  static_cast<tess_out_t*>(user)->triangles.push_back(*static_cast<std::array<double, 3>*>(v));
}
void tess_begin(GLenum, void*) {}
void tess_end(void*) {}
// Present so that the tessellator hands out independent triangles only.
void tess_edge(GLboolean, void*) {}
void tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  auto* t = static_cast<tess_out_t*>(user);
  t->made.push_back({coords[0], coords[1], coords[2]});
  *out = &t->made.back();
}

tess_out_t front_face(const std::vector<std::vector<std::array<double, 3>>>& contours) {
  tess_out_t out;
  if (contours.empty()) return out;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return out;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(tess_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(tess_vertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(tess_end));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(tess_edge));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tess_combine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  // The tessellator keeps pointers to the vertices until the polygon ends.
  auto copy = contours;
  gluTessBeginPolygon(tess, &out);
  for (auto& contour : copy) {
    gluTessBeginContour(tess);
    for (auto& v : contour) gluTessVertex(tess, v.data(), v.data());
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return out;
}

}  // namespace

glyph_solid_t glyph_solid(const glyph_outline_t& g, double depth) {
  std::vector<std::vector<std::array<double, 3>>> contours;
  for (const auto& poly : g.contours) {
    std::vector<std::array<double, 3>> c3;
    for (const auto& p : poly) c3.push_back({p[0], p[1], 0});
    contours.push_back(std::move(c3));
  }
  tess_out_t out = front_face(contours);
  glyph_solid_t s;
  if (out.triangles.empty()) return s;
  // Each front triangle counter-clockwise seen from +z.
  for (std::size_t k = 0; k + 2 < out.triangles.size(); k += 3) {
    const auto &p = out.triangles[k], &q = out.triangles[k + 1], &r = out.triangles[k + 2];
    if ((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]) < 0) std::swap(out.triangles[k + 1], out.triangles[k + 2]);
  }
  // Under the nonzero rule a font's contours keep the filled side on one
  // hand throughout: on the left when their areas sum positive.
  double area = 0;
  for (const auto& contour : contours)
    for (std::size_t k = 0; k < contour.size(); ++k) {
      const auto& a = contour[k];
      const auto& b = contour[(k + 1) % contour.size()];
      area += a[0] * b[1] - b[0] * a[1];
    }
  const auto add = [&](double x, double y, double z) {
    s.corners.push_back(static_cast<float>(x));
    s.corners.push_back(static_cast<float>(y));
    s.corners.push_back(static_cast<float>(z));
  };
  for (const auto& v : out.triangles) add(v[0], v[1], 0);
  s.front = out.triangles.size();
  // The back face: the same triangles in reverse order, so reversed winding.
  for (std::size_t k = out.triangles.size(); k-- > 0;) add(out.triangles[k][0], out.triangles[k][1], -depth);
  for (const auto& contour : contours)
    for (std::size_t k = 0; k < contour.size(); ++k) {
      // a to b with the filled side on the left: the wall faces right, outward.
      const auto& a = contour[area > 0 ? k : (k + 1) % contour.size()];
      const auto& b = contour[area > 0 ? (k + 1) % contour.size() : k];
      add(a[0], a[1], 0);
      add(a[0], a[1], -depth);
      add(b[0], b[1], -depth);
      add(a[0], a[1], 0);
      add(b[0], b[1], -depth);
      add(b[0], b[1], 0);
    }
  return s;
}
