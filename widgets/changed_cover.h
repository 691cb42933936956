// Where two pictures of a graph differ, as rectangles that weigh the pixels
// sent besides the changed ones against the rectangles themselves: a graph's
// changes lie scattered (its samples, curves, grid lines and labels moved by
// a new scale), and a few large rectangles over them would send several
// times the pixels that changed. Window-free.
#pragma once

#include <cstddef>
#include <vector>

#include "widgets/changed_area.h"

namespace widgets {

// Every pixel where `was` and `is` (of one size; the top byte not compared)
// differ, covered by rectangles: two are one where their union holds at most
// `rect_cost` pixels more than both (a rectangle costs the program and the
// display about what that many pixels sent cost), and at most `most` of them
// (`rect_cost` doubled until they are few enough). Nothing for two equal
// pictures; all of `is` for pictures of two sizes.
std::vector<pixel_rect_t> changed_cover(const pixel_rows_t& was, const pixel_rows_t& is, long long rect_cost,
                                        std::size_t most);

}  // namespace widgets
