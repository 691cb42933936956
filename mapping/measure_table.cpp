#include "mapping/measure_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Times below this are left out of the fit (idle noise).
constexpr long double fit_min_time = 2.0L;
// Every fitted curve passes through 0.1 bar at 1 ms.
constexpr long double fixed_time = 1.0L;
constexpr long double fixed_pressure = 0.1L;
// A pivot this small against its column's largest entry is rounding noise of
// a singular system (all samples at one or two times), not a value to divide by.
constexpr long double pivot_tolerance = 1e-14L;

}  // namespace

void measure_table_t::add(long double x, long double y) {
  samples.push_back(measure_t{x, y});
  if (y < y_min) y_min = std::floor(y);
  if (y > y_max) y_max = std::ceil(y);
}

void measure_table_t::clear() {
  samples.clear();
  samples.reserve(64);
  y_min = 50;
  y_max = 0;
}

// Truncation toward zero, held to 32 bits: a wild sample cannot overflow the range.
static std::int32_t saturate32(long double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0L, 2147483647.0L));
}

std::int32_t measure_table_t::y_low() const { return saturate32(std::min(y_min, 50.0L)); }

std::int32_t measure_table_t::y_high() const { return saturate32(std::max(y_max, 0.0L) - 1); }

bool measure_table_t::fit_polynomial(fit_coeffs_t& coefficients) {
  const std::uint32_t n = std::clamp<std::uint32_t>(fit_term_count, 1, max_terms);
  std::fill_n(sums_y.begin(), 2 * n - 1, 0.0L);
  std::fill_n(sums_xy.begin(), n, 0.0L);
  std::uint32_t counted = 0;
  for (const measure_t& s : samples) {
    if (!(s.y >= fit_min_time)) continue;
    ++counted;
    sums_y[0] += 1;
    sums_xy[0] += s.x;
    long double q = 1;
    for (std::uint32_t k = 1; k < n; ++k) {
      q = q * s.y;
      sums_y[k] += q;
      sums_xy[k] += q * s.x;
    }
    for (std::uint32_t k = n; k <= 2 * n - 2; ++k) {
      q = q * s.y;
      sums_y[k] += q;
    }
  }
  if (counted < fit_min_points) return false;

  // Row 0: the fixed point; row i: the normal equation of the term y^i.
  long double p = 1;
  for (std::uint32_t j = n; j-- > 0;) {
    matrix[0][j] = p;
    p *= fixed_time;
  }
  matrix[0][n] = fixed_pressure;
  for (std::uint32_t i = 1; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) matrix[i][j] = sums_y[n - 1 + i - j];
    matrix[i][n] = sums_xy[i];
  }

  std::array<long double, max_terms> column_scale{};
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t i = 0; i < n; ++i) column_scale[j] = std::max(column_scale[j], std::fabs(matrix[i][j]));
  }
  const auto negligible = [&](long double v, std::uint32_t col) {
    return std::fabs(v) <= pivot_tolerance * column_scale[col];
  };

  // Gauss-Jordan in row order; a row is swapped in only where the pivot vanishes.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (negligible(matrix[i][i], i)) {
      std::uint32_t r = i + 1;
      while (r < n && negligible(matrix[r][i], i)) ++r;
      if (r == n) return false;
      std::swap(matrix[i], matrix[r]);
    }
    const long double inv = 1.0L / matrix[i][i];
    for (std::uint32_t j = 0; j <= n; ++j) matrix[i][j] *= inv;
    for (std::uint32_t r = 0; r < n; ++r) {
      if (r == i) continue;
      const long double f = matrix[r][i];
      for (std::uint32_t j = 0; j <= n; ++j) matrix[r][j] -= f * matrix[i][j];
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!std::isfinite(static_cast<double>(matrix[i][n]))) return false;
  }
  for (std::uint32_t i = 0; i < n; ++i) coefficients[i] = matrix[i][n];
  return true;
}

long double measure_table_t::eval_polynomial(const fit_coeffs_t& coefficients, std::uint32_t count, long double t) {
  long double result = coefficients[0];
  const std::uint32_t n = std::min<std::uint32_t>(count, max_terms);
  for (std::uint32_t i = 1; i < n; ++i) result = result * t + coefficients[i];
  return result;
}
