// What every benchmark reports beside its figures: the median of a run's
// samples and the machine's load while it ran.
#pragma once

#include <cstdlib>

#include <algorithm>
#include <vector>

// The median of a run's figures (0 for none).
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The machine's load over the last minute, printed beside every ratio.
inline double load_average() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}
