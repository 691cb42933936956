/*
 * Turns learned petrol and gas times into a proposed correction map, and plans and applies writes
 * to such a map. Corrections worked out per bin are averaged per cell, added to the current map,
 * limited to its range and then smoothed. Writing has two stages: a call is expanded into single
 * cell writes, which are then applied in list order. Cells are numbered from 1 in calls, writes
 * and the proposal, but from 0 in the plain 16-element arrays.
 */
#include "mapping/map_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/numeric.h"

namespace {

// Only bins above this pressure say anything about the mixture under load.
constexpr long double min_bin_pressure = 0.25L;
// Step toward the neighbours' mean by the whole part of the distance.
constexpr std::array<int, 17> smooth_steps{0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 5, 6};

// The bounds are tested before the cast because converting NaN or an out-of-range value to an
// integer is undefined in C++; 3e9 gives 2147483647.
std::int32_t trunc32(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

// The table, map and limits are read once here, but gas_cell asks the link again at each call.
map_calc_input_t map_calc_input_from_link() {
  map_calc_input_t in;
  in.learned = learned_table_from_link();
  for (unsigned i = 1; i <= 16; ++i) in.current[i - 1] = drv::get_map_correction(i);
  in.gas_cell = [](long double ms) { return drv::find_inj_time_cell(static_cast<double>(ms), false); };
  in.map_min = drv::map_correction_min();
  in.map_max = drv::map_correction_max();
  return in;
}

float bin_factor(long double p) {
  if (p < 2) return 0.3f;
  if (p < 3) return 0.4f;
  if (p < 4) return 0.5f;
  if (p < 5) return 0.6f;
  if (p < 6) return 0.65f;
  if (p < 7) return 0.7f;
  if (p < 8) return 0.75f;
  if (p < 9) return 0.8f;
  return 0.85f;
}

map_cell_changes_t map_cell_changes(const map_calc_input_t& in) {
  std::array<long double, learned_table_t::bins> corr{};
  std::array<std::int32_t, learned_table_t::bins> cell{};
  std::array<std::int32_t, 16> sum{};
  std::array<std::int32_t, 16> count{};
  int qualified = 0;
  for (unsigned b = 0; b < learned_table_t::bins; ++b) {
    long double p = 0, g = 0;
    int np = 0, ng = 0;
    for (unsigned s = 0; s < 2; ++s) {
      const unsigned i = 2 * b + s;
      if (in.learned.has_petrol[i]) {
        p += in.learned.petrol[i];
        ++np;
      }
      if (in.learned.has_gas[i]) {
        g += in.learned.gas[i];
        ++ng;
      }
    }
    if (np == 0 || ng == 0) continue;
    // The bin's second sample supplies the pressure for both.
    if (!(in.learned.pressure[2 * b + 1] > min_bin_pressure)) continue;
    p /= np;
    g /= ng;
    // A learned time is never 0; a table that says otherwise proposes nothing here.
    if (!(g > 0)) continue;
    ++qualified;
    const long double f = bin_factor(p);
    // Petrol 4 ms against gas 5 ms gives (1 - 0.8) * 0.6 * 100, so +12; a gas time shorter than
    // the petrol time gives a negative correction.
    corr[b] = (1 - p / g) * f * 100;
    const std::int32_t c = in.gas_cell ? in.gas_cell(g) : 1;
    cell[b] = std::clamp<std::int32_t>(c, 1, 16) - 1;
  }
  for (unsigned b = 0; b < learned_table_t::bins; ++b) {
    // A bin with equal times still counts as qualified but stays out of its cell's average.
    if (corr[b] == 0) continue;
    // Truncating at each addition makes 2.7 and then 2.6 add up to 4, which the division below
    // turns into 2.
    sum[cell[b]] = trunc32(sum[cell[b]] + corr[b]);
    ++count[cell[b]];
  }
  for (int k = 0; k < 16; ++k) {
    // A non-zero sum implies at least one counted bin, so the divisor is not zero.
    if (sum[k] != 0) sum[k] /= count[k];
  }
  return map_cell_changes_t{sum, qualified};
}

std::optional<map_proposal_t> calculate_map(const map_calc_input_t& in) {
  const map_cell_changes_t changes = map_cell_changes(in);
  if (changes.qualified < 2) return std::nullopt;
  map_proposal_t proposal{};
  for (int k = 0; k < 16; ++k) {
    const long double v = static_cast<long double>(in.current[k]) + changes.change[k];
    proposal[k + 1] = clamp(v, in.map_min, in.map_max);
  }
  smooth_map_2d(std::span<long double, 16>(proposal.data() + 1, 16));
  // The end copies must follow the smoothing, or the graph's ends would show unsmoothed values.
  proposal[0] = proposal[1];
  proposal[17] = proposal[16];
  return proposal;
}

// Each cell already sees its left neighbour's new value from the same pass. No step in the table
// exceeds its index, so a cell does not overshoot the mean: 30 between two zeros has mean 10, the
// distance 20 is capped at 16, and the cell moves by 6 to 24.
void smooth_map_2d(std::span<long double, 16> v, int passes) {
  // 1/3 rounded to double, as the mean has always been formed.
  const long double third = static_cast<long double>(1.0 / 3.0);
  for (int pass = 0; pass < passes; ++pass) {
    for (int i = 0; i < 16; ++i) {
      long double m;
      if (i == 0) {
        m = (2 * v[0] + v[1]) * third;
      } else if (i == 15) {
        m = (v[14] + 2 * v[15]) * third;
      } else {
        m = (v[i - 1] + v[i] + v[i + 1]) * third;
      }
      const long double d = m - v[i];
      const int s = d >= 0 ? 1 : -1;
      const long double a = std::min(std::trunc(std::fabs(d)), 16.0L);
      // std::min hands back its first argument when that is NaN, so NaN reaches this test and is
      // kept from the cast and the index.
      const int j = std::isnan(a) ? 0 : static_cast<int>(a);
      v[i] = v[i] + s * smooth_steps[j];
    }
  }
}

std::vector<map_cell_write_t> map_2d_cell_writes(const map_2d_write_call_t& call) {
  std::vector<map_cell_write_t> writes;
  const std::int32_t first = std::max(call.first, 1);
  const std::int32_t last = std::min(call.last, 16);
  for (std::int32_t i = first; i <= last; ++i) {
    // The comparison uses the bounds as given, not as limited, so an edge outside 1..16 is dropped
    // instead of moving onto cell 1 or 16.
    if (call.edges_only && i != call.first && i != call.last) continue;
    const std::int32_t operand = call.values ? trunc32((*call.values)[i - 1]) : call.value;
    writes.push_back(map_cell_write_t{i, operand, call.set_mode});
  }
  return writes;
}

std::int32_t map_2d_progress_max(const map_2d_write_call_t& call) { return call.last - call.first + 1; }

void apply_map_writes(std::array<std::int32_t, 16>& cells, std::span<const map_cell_write_t> writes,
                      std::int32_t map_min, std::int32_t map_max) {
  for (const map_cell_write_t& w : writes) {
    if (w.cell < 1 || w.cell > 16) continue;
    std::int32_t& c = cells[w.cell - 1];
    // The sum is formed in 64 bits so that a large operand cannot overflow before the clamp.
    // Clamping after each write makes order matter: with a maximum of 80, 78 + 5 - 5 ends at 75.
    const std::int64_t v = w.set_mode ? std::int64_t{w.operand} : std::int64_t{c} + w.operand;
    c = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, map_min, map_max));
  }
}
