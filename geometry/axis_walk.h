// The walks of the plots over axis values (grid lines, floor lines, ticks,
// labels), bounded whatever the axes hold: an erased controller's axis reads
// a billion rpm, a damaged one falls or holds NaN. Window-free; every 2D and
// 3D painter walks its axes through here.
#pragma once

#include <cstddef>
#include <vector>

// No axis of any plot gets more lines or labels than this.
inline constexpr std::size_t max_axis_marks = 64;

// The step a walk over first..last takes: `step` times the smallest of 1, 2,
// 5, 10, 20, 50 ... that leaves at most `limit` marks; 0 (no walk) when an
// end or the step is not finite, the step is not positive, last < first or
// limit is 0.
long double axis_step(long double first, long double last, long double step, std::size_t limit = max_axis_marks);

// The marks first + k x axis_step(...), k = 0, 1, ..., while at most last (below
// it when `open`): never more than `limit`, none for a walk axis_step refuses.
std::vector<long double> axis_marks(long double first, long double last, long double step,
                                    std::size_t limit = max_axis_marks, bool open = false);

// A world value held inside a plot's range lo..hi (either order); NaN reads lo.
long double clip_to(long double v, long double lo, long double hi);
