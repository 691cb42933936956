// Lines held to a rectangle before they are stroked: a plot's line through
// points far off the picture costs the raster engine the whole stroke, though
// only what lies over the plot is seen. Window-free.
#pragma once

#include <vector>

#include "geometry/points.h"

struct clip_box_t {
  long double left, top, right, bottom;  // inclusive; left <= right, top <= bottom
  bool contains(const rpoint2d_t& p) const {
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
  }
};

// The parts of the polyline through `points` that lie in `box`, in order,
// each of at least two points: a point inside stays as it is, and where the
// line crosses the box's edge it is cut there, on the segment. A segment
// with an end that is not finite is left out.
std::vector<std::vector<rpoint2d_t>> clip_polyline(const std::vector<rpoint2d_t>& points, const clip_box_t& box);
