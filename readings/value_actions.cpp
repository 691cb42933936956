/*
 * Computes amounts and areas for the dialog's actions; the caller does the writing to the grid.
 */
#include "readings/value_actions.h"

#include <algorithm>
#include <cmath>

std::vector<spread_pass_t> spread_passes(const spread_area_t& selection, long double v, bool two_dimensional,
                                         long double unit_scale) {
  std::vector<spread_pass_t> passes;
  passes.push_back(spread_pass_t{selection, v, false});
  spread_area_t area = selection;
  long double d = v;
  for (;;) {
    d = d / 2;
    // Truncation works for either sign: v = 5 at scale 1 gives 2.5 and 1.25, then stops at 0.625,
    // leaving two rings, and -5 does the same.
    if (std::trunc(d * unit_scale) == 0) break;
    --area.first_col;
    ++area.last_col;
    if (two_dimensional) {
      --area.first_row;
      ++area.last_row;
    }
    passes.push_back(spread_pass_t{area, d, true});
  }
  return passes;
}

std::int32_t spread_ring_count(long double v, long double unit_scale) {
  const long double m = std::fabs(v) * unit_scale;
  // Keeps log2 away from zero, and the negated test also turns NaN into 0.
  if (!(m >= 1)) return 0;
  return static_cast<std::int32_t>(std::trunc(std::log2(m)));
}

std::int32_t spread_span(std::int32_t first, std::int32_t last, std::int32_t n, std::int32_t count) {
  // With first 3, last 4, n 5 and count 16 this is 9 - 1 + 1 = 9 cells.
  return std::min(count, last + n) - std::max<std::int32_t>(1, first - n) + 1;
}

long double percent_change(long double value, long double base, long double percent) {
  return (value - base) * percent * 0.01L;
}

long double percent_change_of_fraction(long double value, long double base, long double fraction) {
  return (value - base) * fraction;
}

