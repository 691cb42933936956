// How the single-plot 3D windows open: a size at which their labels read,
// and the view they first show, tilted back and turned a little.
#pragma once

#include "geometry/points.h"
#include "view3d/mouse_rotator.h"

inline constexpr int start_view_width = 600;
inline constexpr int start_view_height = 450;
// The eye's distance from the plot's centre as the first translation.
inline const glfpoint3d_t start_view_pan_zoom(0, 0, -2.5f);

inline void start_view_rotation(gl_mouse_rotator_t& r) {
  r.rotate(75, 1, 0, 0);
  r.rotate(-30, 0, 0, 1);
}
