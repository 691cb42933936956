/*
 * Checks the way from a number to a colour: packed palette words, a colour map that blends its
 * entries over a value range, and float colours built from a word. The map tests fill the entries
 * and set a range before asking for a colour, since the answer depends on both. An index past the
 * end must answer opaque black.
 */
#include "view3d/colormap.h"

#include <gtest/gtest.h>

namespace {

struct rgb_case_t {
  unsigned palette, index;
  unsigned r, g, b;
};

TEST(Palettes, TellingRows) {
  const rgb_case_t cases[] = {
      {0, 11, 255, 45, 0},   {1, 0, 85, 85, 0},      {1, 38, 43, 0, 0},   {3, 42, 212, 133, 85},
      {11, 42, 170, 212, 102}, {4, 0, 11, 0, 0},     {4, 63, 255, 255, 255}, {8, 0, 30, 0, 0},
      {6, 0, 0, 0, 143},     {6, 63, 128, 0, 0},     {5, 11, 247, 255, 0},
  };
  for (const auto& c : cases) {
    // Red is the low byte, green the next and blue the third, so 255, 45, 0 is the word 0x002DFF.
    const std::uint32_t w = palette_word(c.palette, c.index);
    EXPECT_EQ(w & 0xFF, c.r) << c.palette << "/" << c.index;
    EXPECT_EQ((w >> 8) & 0xFF, c.g) << c.palette << "/" << c.index;
    EXPECT_EQ((w >> 16) & 0xFF, c.b) << c.palette << "/" << c.index;
  }
  EXPECT_EQ(palette_word(13, 0), 0u);
}

TEST(ColorMap, ValueToColour) {
  glcolormap_t m;
  m.resize(3);
  m.set(0, TGLFColor(0.f, 0.f, 0.f, 1.f));
  m.set(1, TGLFColor(1.f, 0.f, 0.f, 1.f));
  m.set(2, TGLFColor(1.f, 1.f, 0.f, 1.f));
  m.set_range(10, 30);
  struct case_t {
    long double v;
    float r, g;
  };
  // The three colours sit at 10, 20 and 30, so 15 is halfway from black to red and 25 halfway from
  // red to yellow; values outside take the nearer end's colour.
  const case_t cases[] = {{-5, 0, 0}, {10, 0, 0}, {15, 0.5f, 0}, {20, 1, 0}, {25, 1, 0.5f}, {30, 1, 1}, {99, 1, 1}};
  for (const auto& c : cases) {
    const TGLFColor& col = m.color_of(c.v);
    EXPECT_FLOAT_EQ(col.r(), c.r) << static_cast<double>(c.v);
    EXPECT_FLOAT_EQ(col.g(), c.g) << static_cast<double>(c.v);
    EXPECT_FLOAT_EQ(col.a(), 1);
  }
  m.set_range(30, 10);  // reversed: the smaller value still gets colour 0
  EXPECT_FLOAT_EQ(m.color_of(10).r(), 0);
}

TEST(ColorMap, EqualEndsGiveTheMiddle) {
  glcolormap_t m;
  m.load_palette(6);
  m.set_range(5, 5);
  const TGLFColor a = m.get(31), b = m.get(32);
  // The range has no width to divide by, so even -1000 lands mid-map, at 31.5 of 0 to 63.
  const TGLFColor& c = m.color_of(-1000);
  EXPECT_FLOAT_EQ(c.r(), (a.r() + b.r()) / 2);
  EXPECT_FLOAT_EQ(c.b(), (a.b() + b.b()) / 2);
}

TEST(ColorMap, SizesAndBounds) {
  glcolormap_t m;
  m.resize(3);
  m.set_range(-7, 8);
  // A size of zero is refused, and the call returns the size still in force.
  EXPECT_EQ(m.resize(0), 3u);
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m.get(3), TGLFColor(0.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(m.set(3, TGLFColor(1.f, 1.f, 1.f, 1.f)), TGLFColor(0.f, 0.f, 0.f, 1.f));
  m.load_palette(13);
  EXPECT_EQ(m.size(), 3u);
  m.load_palette(6);  // keeps the range set before
  EXPECT_EQ(m.size(), 64u);
  EXPECT_EQ(m.color_of(-7), m.get(0));
  EXPECT_EQ(m.color_of(8), m.get(63));
  glcolormap_t one;
  one.resize(1);
  one.set(0, TGLFColor(0.2f, 0.4f, 0.6f, 1.f));
  one.set_range(0, 1);
  EXPECT_FLOAT_EQ(one.color_of(0.3L).g(), 0.4f);
  glcolormap_t empty;
  EXPECT_EQ(empty.color_of(1), TGLFColor(0.f, 0.f, 0.f, 1.f));
}

TEST(GLFColor, FromColourWord) {
  const TGLFColor c(0x00D7FFu, 204);
  EXPECT_FLOAT_EQ(c.r(), 1.f);
  EXPECT_FLOAT_EQ(c.g(), 215 / 255.f);
  EXPECT_FLOAT_EQ(c.b(), 0.f);
  EXPECT_FLOAT_EQ(c.a(), 0.8f);
  const TGLFColor sys(0x80000002u, 255);  // a system-colour word taken byte by byte
  EXPECT_FLOAT_EQ(sys.r(), 2 / 255.f);
  EXPECT_FLOAT_EQ(sys.b(), 0.f);
}

}  // namespace
