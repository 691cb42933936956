// Which triangles of a drawing can leave a pixel at all in one view: worked
// out on the processor, so that a kept drawing holds only those. A triangle
// is dropped only when that is certain whatever the rounding of the
// rasterizer (corners snapped to fractions of a pixel, single-precision
// transforms): what is drawn stays exactly what was drawn before.
#pragma once

#include <array>

struct screen_view_t {
  std::array<double, 16> mvp{};    // projection x modelview, column-major
  std::array<double, 4> viewport{};  // x, y, width, height in pixels
};

// The view of OpenGL's current matrices and viewport.
screen_view_t make_screen_view(const float (&modelview)[16], const float (&projection)[16], const int (&viewport)[4]);

// False when the triangle (three x, y, z corners) certainly gives no
// fragment: every corner in front of the eye, and the triangle either
// faces away while back faces are culled (counter-clockwise fronts), or
// holds no pixel centre.
bool may_cover_pixels(const screen_view_t& v, const float* a, const float* b, const float* c, bool cull_back);
