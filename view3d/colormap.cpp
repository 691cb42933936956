/*
 * Computes the built-in palettes from per-channel formulas and looks up interpolated colours in a
 * ramp. Each rule gives channels as fractions, which palette_table packs into words on first use;
 * load_palette then turns one palette's words into the ramp's colours. The ramp and the output
 * side of its value map must agree in length, so resizing and setting the range both derive that
 * side from the colour count.
 */
#include "view3d/colormap.h"

#include <array>
#include <cmath>

namespace {

struct rgb_t {
  double r, g, b;
};

// Red, green and blue rise one after the other over 24, 24 and 16 steps. Counting from 1 makes
// entry 0 a dark red (1/24) and entry 63 pure white; entry 35 gives k = 36, hence {1, 0.5, 0}.
rgb_t hot(unsigned i) {
  const double k = i + 1;
  const double r = k <= 24 ? k / 24 : 1;
  const double g = k <= 24 ? 0 : k <= 48 ? (k - 24) / 24 : 1;
  const double b = k <= 48 ? 0 : (k - 48) / 16;
  return {r, g, b};
}

rgb_t colorcube(unsigned i) {
  static const std::vector<rgb_t> table = [] {
    std::vector<rgb_t> t;
    const double rg[] = {0, 1.0 / 3, 2.0 / 3, 1};
    const double bs[] = {0, 0.5, 1};
    for (double b : bs)
      for (double r : rg)
        for (double g : rg) {
          if (r == g && g == b) continue;
          const int nonzero = (r != 0) + (g != 0) + (b != 0);
          // Greys and pure single-channel colours are left to the ramps below. Of the 48
          // combinations 38 remain; with 18 ramp entries and 8 greys the table has exactly 64.
          if (nonzero == 1) continue;
          t.push_back({r, g, b});
        }
    for (int k = 1; k <= 6; ++k) t.push_back({k / 6.0, 0, 0});
    for (int k = 1; k <= 6; ++k) t.push_back({0, k / 6.0, 0});
    for (int k = 1; k <= 6; ++k) t.push_back({0, 0, k / 6.0});
    for (int k = 0; k <= 7; ++k) t.push_back({k / 7.0, k / 7.0, k / 7.0});
    return t;
  }();
  return i < table.size() ? table[i] : rgb_t{0, 0, 0};
}

rgb_t colour_rule(unsigned p, unsigned i) {
  const double t = i / 63.0;
  switch (p) {
    case 0: return {1, t, 0};
    case 1: return colorcube(i);
    case 2: return {t, 1 - t, 1};
    // Red would pass 1 from entry 51 on; byte_of does not clamp, so the excess would spill into
    // green's byte.
    case 3: return {std::min(1.0, 1.25 * t), 0.7812 * t, 0.4975 * t};
    case 4: return hot(i);
    case 5: {
      // The hue circle in six sectors: entry 16 gives h = 1.5, so sector 1 with f = 0.5 and the
      // colour {0.5, 1, 0}. Entry 63 stays below 6, so the circle doesn't return to its starting
      // red.
      const double h = 6.0 * i / 64;
      const int s = static_cast<int>(std::floor(h));
      const double f = h - s;
      switch (s) {
        case 0: return {1, f, 0};
        case 1: return {1 - f, 1, 0};
        case 2: return {0, 1, f};
        case 3: return {0, 1 - f, 1};
        case 4: return {f, 0, 1};
        default: return {1, 0, 1 - f};
      }
    }
    case 6: {
      const double n = i;
      const double b = i <= 7 ? (9 + n) / 16 : i <= 23 ? 1 : i <= 39 ? 1 - (n - 23) / 16 : 0;
      const double g = i <= 7 ? 0 : i <= 23 ? (n - 7) / 16 : i <= 39 ? 1 : i <= 55 ? 1 - (n - 39) / 16 : 0;
      const double r = i <= 23 ? 0 : i <= 39 ? (n - 23) / 16 : i <= 55 ? 1 : 1 - (n - 55) / 16;
      return {r, g, b};
    }
    case 7: {
      static const rgb_t lines[] = {{0, 0, 1},       {0, 0.5, 0},     {1, 0, 0},         {0, 0.75, 0.75},
                                    {0.75, 0, 0.75}, {0.75, 0.75, 0}, {0.25, 0.25, 0.25}};
      return lines[i % 7];
    }
    case 8: {
      const rgb_t h = hot(i);
      return {std::sqrt((2 * t + h.r) / 3), std::sqrt((2 * t + h.g) / 3), std::sqrt((2 * t + h.b) / 3)};
    }
    case 9: {
      static const rgb_t prism[] = {{1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {2.0 / 3, 0, 1}};
      return prism[i % 6];
    }
    case 10: return {1, t, 1 - t};
    case 11: return {t, 0.5 + t / 2, 0.4};
    default: return {0, t, 1 - t / 2};
  }
}

// Rounds to the nearest byte, 0.5 giving 128; c must lie in 0..1.
std::uint32_t byte_of(double c) { return static_cast<std::uint32_t>(std::floor(255 * c + 0.5)); }

const std::array<std::uint32_t, palette_count * palette_size>& palette_table() {
  static const auto table = [] {
    std::array<std::uint32_t, palette_count * palette_size> t{};
    for (unsigned p = 0; p < palette_count; ++p)
      for (unsigned i = 0; i < palette_size; ++i) {
        const rgb_t c = colour_rule(p, i);
        t[p * palette_size + i] = byte_of(c.r) | byte_of(c.g) << 8 | byte_of(c.b) << 16;
      }
    return t;
  }();
  return table;
}

}  // namespace

std::uint32_t palette_word(unsigned p, unsigned i) {
  // Both indices need the test: i = 64 alone would land on the next palette's first colour.
  if (p >= palette_count || i >= palette_size) return 0;
  return palette_table()[p * palette_size + i];
}

void glcolormap_t::load_palette(unsigned p) {
  if (p >= palette_count) return;
  resize(palette_size);
  for (unsigned i = 0; i < palette_size; ++i) colors_[i] = TGLFColor(palette_word(p, i), 255);
}

unsigned glcolormap_t::resize(unsigned n) {
  // With n = 0 the map's upper end n - 1 would wrap to the largest unsigned value.
  if (n == 0) return size();
  colors_.resize(n, TGLFColor(0.f, 0.f, 0.f, 1.f));
  value_map_.set(value_map_.in_min(), value_map_.in_max(), 0, n - 1);
  return n;
}

TGLFColor glcolormap_t::get(unsigned i) const {
  return i < colors_.size() ? colors_[i] : TGLFColor(0.f, 0.f, 0.f, 1.f);
}

TGLFColor glcolormap_t::set(unsigned i, const TGLFColor& c) {
  if (i >= colors_.size()) return TGLFColor(0.f, 0.f, 0.f, 1.f);
  colors_[i] = c;
  return c;
}

void glcolormap_t::set_range(long double a, long double b) {
  // Converted before subtracting, so an empty ramp gives -1 rather than a wrapped unsigned number.
  value_map_.set(a, b, 0, static_cast<long double>(size()) - 1);
}

TGLFColor glcolormap_t::color_of(long double v) const {
  TGLFColor result(0.f, 0.f, 0.f, 1.f);
  if (colors_.empty()) return result;
  const long double f = value_map_.apply(v, true, true);
  long double fc = std::floor(f), fd = std::ceil(f);
  // A not-a-number value clamps to the top; never index outside the ramp.
  const long double top = static_cast<long double>(colors_.size() - 1);
  if (!(fc >= 0)) fc = 0;
  if (!(fd >= 0)) fd = 0;
  if (fc > top) fc = top;
  if (fd > top) fd = top;
  const unsigned c = static_cast<unsigned>(fc), d = static_cast<unsigned>(fd);
  // Each neighbour weighs more the closer f is to it: f = 2.25 takes 0.75 of entry 2 and 0.25 of
  // entry 3. On a whole f both indices coincide and both weights are 1, so the sum is halved.
  const long double wc = 1 - (f - c), wd = 1 - (d - f);
  const long double div = c == d ? 2 : 1;
  for (int k = 0; k < 4; ++k)
    result.c[k] = static_cast<float>((colors_[c].c[k] * wc + colors_[d].c[k] * wd) / div);
  return result;
}
