// A glyph's outline as a solid for the 3D text: the filled face at z = 0,
// the same face at z = -depth and the side walls between them, as
// independent triangles wound counter-clockwise seen from outside.
#pragma once

#include <cstddef>
#include <vector>

#include "view3d/glyph_outline.h"

struct glyph_solid_t {
  std::vector<float> corners;  // x, y, z of each triangle corner, in em units
  std::size_t front = 0;       // corners of the front face (then as many of the back face, then the walls)
};

// Uses the GLU tessellator (no OpenGL context needed) under the nonzero rule.
glyph_solid_t glyph_solid(const glyph_outline_t& g, double depth);
