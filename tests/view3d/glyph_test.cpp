// Outline glyphs and their metrics, from Qt's glyph outlines.
#include <QFont>

#include <algorithm>

#include "tests/view3d/view3d_fixture.h"
#include "view3d/gl_shared.h"
#include "view3d/glyph_outline.h"
#include "view3d/glyph_solid.h"

#include <cmath>

using namespace view3d_test;

namespace {

TEST(Glyphs, MetricsInEmUnits) {
  app();
  const QFont f("Arial", 12, QFont::Bold);
  const glyph_outline_t zero = glyph_outline(f, '0');
  EXPECT_GT(zero.metrics.cell_inc_x, 0.4f);
  EXPECT_LT(zero.metrics.cell_inc_x, 0.7f);
  EXPECT_GT(zero.metrics.black_box_y, 0.6f);
  EXPECT_LT(zero.metrics.black_box_y, 0.8f);
  EXPECT_EQ(zero.contours.size(), 2u);  // outside and the hole
  const glyph_outline_t space = glyph_outline(f, ' ');
  EXPECT_TRUE(space.contours.empty());
  EXPECT_GT(space.metrics.cell_inc_x, 0.f);
  EXPECT_EQ(glyph_outline(f, 7).metrics.cell_inc_x, 0.f);
  EXPECT_EQ(glyph_outline(f, 255).metrics.cell_inc_x, 0.f);

  std::array<glyph_metrics_t, 256> m{};
  m['0'] = zero.metrics;
  m['1'] = glyph_outline(f, '1').metrics;
  const auto empty = text_extent(m, "");
  EXPECT_EQ(empty[0], 0.f);
  EXPECT_EQ(empty[1], 0.f);
  EXPECT_EQ(empty[2], 0.01f);
  const auto one = text_extent(m, "0");
  EXPECT_EQ(one[0], zero.metrics.cell_inc_x);
  EXPECT_EQ(one[1], zero.metrics.black_box_y);
  EXPECT_FLOAT_EQ(text_extent(m, "10")[0], m['1'].cell_inc_x + m['0'].cell_inc_x);
  EXPECT_EQ(text_extent(m, "\xFF")[0], 0.f);
}

double segment_distance(const std::array<double, 2>& p, const std::array<double, 2>& a, const std::array<double, 2>& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

// How far the finely flattened outline strays from the coarse one: the
// largest distance of a fine point from the nearest coarse edge.
double largest_stray(const glyph_outline_t& fine, const glyph_outline_t& coarse) {
  double worst = 0;
  for (const auto& contour : fine.contours)
    for (const auto& p : contour) {
      double best = 1e9;
      for (const auto& c : coarse.contours)
        for (std::size_t k = 0; k < c.size(); ++k) best = std::min(best, segment_distance(p, c[k], c[(k + 1) % c.size()]));
      worst = std::max(worst, best);
    }
  return worst;
}

TEST(Glyphs, CurvesStayWithinTheDeviation) {
  app();
  const QFont f("Arial", 12, QFont::Bold);
  for (const char c : std::string("0O8Se%")) {
    SCOPED_TRACE(c);
    const glyph_outline_t coarse = glyph_outline(f, static_cast<unsigned char>(c), 0.01);
    const glyph_outline_t fine = glyph_outline(f, static_cast<unsigned char>(c), 0.0002);
    EXPECT_LE(largest_stray(fine, coarse), 0.01);
    // Not flattened far finer than asked either: every point costs triangles.
    EXPECT_LT(coarse.contours.front().size() * 3, fine.contours.front().size());
  }
}

// The solid is closed and wound outward: its signed volume is the face's
// area times the depth (a face or wall wound the wrong way changes it), and
// the front face's triangles all turn counter-clockwise.
TEST(Glyphs, SolidsAreClosedAndWoundOutward) {
  app();
  const QFont f("Arial", 12, QFont::Bold);
  for (const char c : std::string("0AB8g%")) {
    SCOPED_TRACE(c);
    const glyph_solid_t s = glyph_solid(glyph_outline(f, static_cast<unsigned char>(c)), 0.01);
    ASSERT_GT(s.front, 0u);
    ASSERT_EQ(s.corners.size() % 9, 0u);
    const auto corner = [&](std::size_t k) { return &s.corners[3 * k]; };
    double area = 0, volume = 0;
    for (std::size_t k = 0; k < s.corners.size() / 3; k += 3) {
      const float *a = corner(k), *b = corner(k + 1), *d = corner(k + 2);
      const double turn = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
      if (k < s.front) {
        EXPECT_GE(turn, 0) << "front triangle " << k / 3;
        area += turn / 2;
      }
      volume += (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) + a[2] * (b[0] * d[1] - b[1] * d[0])) / 6;
    }
    EXPECT_GT(area, 0.05);
    EXPECT_NEAR(volume, area * 0.01, area * 0.01 * 1e-3);
  }
  EXPECT_TRUE(glyph_solid(glyph_outline(f, ' '), 0.01).corners.empty());
}

// A font's shared set has every code's metrics at once and makes a glyph's
// triangles when it is first asked for: they are the glyph's solid, made
// once, and after the set is built again from another font they are that
// font's.
TEST(Glyphs, ASetMakesEachGlyphsSolidWhenFirstAskedFromItsPresentFont) {
  app();
  const QFont bold("Arial", 12, QFont::Bold);
  const QFont plain("Arial", 12);
  const gl_shared::glyph_set_t* set = gl_shared::take_glyphs(bold);
  ASSERT_TRUE(set);
  const std::string codes = std::string("08A%g ") + '\xb0' + '\x07' + '\xff';
  for (const QFont* font : {&bold, &plain}) {
    if (font == &plain) gl_shared::rebuild_glyphs(set, plain);
    for (const char ch : codes) {
      const auto c = static_cast<unsigned char>(ch);
      SCOPED_TRACE(testing::Message() << int(c) << (font == &plain ? " plain" : " bold"));
      const glyph_outline_t outline = glyph_outline(*font, c, 0.01);
      EXPECT_EQ(set->metrics[c].cell_inc_x, outline.metrics.cell_inc_x);
      EXPECT_EQ(set->metrics[c].black_box_y, outline.metrics.black_box_y);
      const std::vector<float>& tris = gl_shared::glyph_triangles(set, c);
      EXPECT_EQ(tris, c < glyph_count ? glyph_solid(outline, 0.01).corners : std::vector<float>{});
      EXPECT_EQ(&gl_shared::glyph_triangles(set, c), &tris);
    }
  }
  EXPECT_NE(gl_shared::glyph_triangles(set, '8'), glyph_solid(glyph_outline(bold, '8', 0.01), 0.01).corners);
  gl_shared::give_glyphs(set);
  EXPECT_EQ(gl_shared::glyph_sets(), 0);
}

TEST(Glyphs, TextBecomesLatin1Codes) {
  EXPECT_EQ(to_glyph_codes("1000x[rpm]"), "1000x[rpm]");
  EXPECT_EQ(to_glyph_codes("\xC2\xB0" "C"), "\xB0" "C");
  EXPECT_EQ(to_glyph_codes("\xD0\xB1"), "?");  // Cyrillic: no glyph list
}

}  // namespace
