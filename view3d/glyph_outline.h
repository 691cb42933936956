// Outline glyphs of a font for 3D text: each character's contours and
// metrics in units of the font's em square (the em is 1.0), y upwards, the
// baseline at y = 0. Made from Qt's glyph outlines; Linux has no call that
// turns a font into outline display lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QFont;

struct glyph_metrics_t {
  float black_box_x = 0;  // width of the inked box
  float black_box_y = 0;  // height of the inked box
  float origin_x = 0;     // left of the inked box from the glyph origin
  float origin_y = 0;     // top of the inked box above the baseline
  float cell_inc_x = 0;   // advance to the next glyph
  float cell_inc_y = 0;
};

struct glyph_outline_t {
  std::vector<std::vector<std::array<double, 2>>> contours;  // closed polygons
  glyph_metrics_t metrics;
};

// Glyph lists are made for character codes 0..254 (Latin-1); code 255 has
// none, as the metrics table's last entry stays zero.
inline constexpr unsigned glyph_count = 255;

// Contours and metrics of code `c` in `font`, flattened to within about
// `deviation` em of the true curves.
glyph_outline_t glyph_outline(const QFont& font, unsigned c, double deviation = 0.01);

// Total advance, tallest inked box and the extrusion depth 0.01 of a text
// given as Latin-1 bytes; bytes without a glyph add nothing.
std::array<float, 3> text_extent(const std::array<glyph_metrics_t, 256>& metrics, const std::string& latin1);

// The text as the glyph lists' character codes: Latin-1, '?' for the rest.
std::string to_glyph_codes(const std::string& utf8);
