// Outline glyphs and their metrics, from Qt's glyph outlines.
#include <QFont>

#include "tests/view3d/view3d_fixture.h"
#include "view3d/glyph_outline.h"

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

TEST(Glyphs, TextBecomesLatin1Codes) {
  EXPECT_EQ(to_glyph_codes("1000x[rpm]"), "1000x[rpm]");
  EXPECT_EQ(to_glyph_codes("\xC2\xB0" "C"), "\xB0" "C");
  EXPECT_EQ(to_glyph_codes("\xD0\xB1"), "?");  // Cyrillic: no glyph list
}

}  // namespace
