// Numeric helpers on extended precision shared across the program.
#pragma once

long double round_half_up(long double x);

// max(lo, min(x, hi)), tested in that order: when lo > hi every x gives lo.
long double clamp(long double x, long double lo, long double hi);

// Two-point linear map with optional input and output clamping.
struct linear_map_t {
  long double in_lo = 0;
  long double in_hi = 0;
  long double out_first = 0;
  long double out_second = 0;
  long double out_min = 0;
  long double out_max = 0;
  long double slope = 0;
  long double offset = 0;

  // Sends x0 to y0 and x1 to y1; reversed input ends are sorted while y0 stays
  // the output at the lower end; equal ends give a constant at the middle.
  void set(long double x0, long double x1, long double y0, long double y1);
  long double apply(long double x, bool clamp_input, bool clamp_output) const;
  long double in_min() const { return in_lo; }
  long double in_max() const { return in_hi; }
  static void swap_ends(long double& a, long double& b);
};
