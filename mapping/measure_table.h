// Learned samples of one fuel (manifold pressure over injection time) and the
// cubic fitted through them: pressure as a function of injection time, pinned
// to 0.1 bar at 1 ms. Window-free; the markers are drawn by mapping_paint.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct measure_t {
  long double x = 0;  // manifold pressure, bar
  long double y = 0;  // injection time, ms
};

// Coefficients of a fit, highest degree first: p(y) = c[0] y^3 + c[1] y^2 + c[2] y + c[3].
using fit_coeffs_t = std::array<long double, 40>;

struct measure_table_t {
  static constexpr std::size_t max_terms = 40;

  measure_table_t() { clear(); }

  // Appends a sample and widens the time range to whole milliseconds.
  void add(long double x, long double y);
  // No samples; y_min 50, y_max 0.
  void clear();
  // The whole milliseconds the samples span: first min(y_min, 50), last
  // max(y_max, 0) - 1, both truncated.
  std::int32_t y_low() const;
  std::int32_t y_high() const;

  // Least squares of x over the samples with y >= 2 ms, row 0 replaced by the
  // fixed point p(1) = 0.1. True and c[0..n-1] written on success; false and
  // `coefficients` untouched when fewer than fit_min_points samples count, or
  // when the samples cannot settle the cubic (too few distinct times: the
  // system is singular or so nearly so that its answer would be noise).
  bool fit_polynomial(fit_coeffs_t& coefficients);
  // Horner: c[0], then result * t + c[i] for i = 1..count-1.
  static long double eval_polynomial(const fit_coeffs_t& coefficients, std::uint32_t count, long double t);

  long double y_min = 50;
  long double y_max = 0;
  std::array<long double, 79> sums_y{};
  std::array<long double, 40> sums_xy{};
  std::array<std::array<long double, 41>, 40> matrix{};
  std::vector<measure_t> samples;

  // Fit settings; the page sets them once (4 terms: a cubic; 15 samples).
  std::uint32_t fit_term_count = 4;
  std::uint32_t fit_min_points = 15;
};
