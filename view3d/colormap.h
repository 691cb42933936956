// Colour ramps: a row of colours and a linear map from a value range onto
// its indices; a value's colour blends its two neighbouring entries. Filled
// from one of 13 built-in 64-colour palettes or entry by entry.
#pragma once

#include <cstdint>
#include <vector>

#include "link/numeric.h"
#include "view3d/gl_color.h"

inline constexpr unsigned palette_count = 13;
inline constexpr unsigned palette_size = 64;

// Colour i of palette p as 0x00BBGGRR; 0 for p or i out of range. The words
// are computed once from the palettes' rules.
std::uint32_t palette_word(unsigned p, unsigned i);

// The palette the 3D views load (jet).
inline constexpr unsigned palette_index = 6;

class glcolormap_t {
 public:
  glcolormap_t() = default;

  // Palettes 0..12; any other number changes nothing. The value range stays.
  void load_palette(unsigned p);
  unsigned size() const { return static_cast<unsigned>(colors_.size()); }
  // 0 keeps the ramp; new entries are opaque black; the value range stays.
  unsigned resize(unsigned n);
  TGLFColor get(unsigned i) const;
  TGLFColor set(unsigned i, const TGLFColor& c);
  void set_range(long double a, long double b);
  // The colour of v (clamped into the range). An empty ramp gives opaque
  // black. Changes nothing: the plots of a window read one ramp from several
  // threads at once.
  TGLFColor color_of(long double v) const;
  const linear_map_t& value_map() const { return value_map_; }

 private:
  std::vector<TGLFColor> colors_;
  linear_map_t value_map_{};
};
