/*
 * Turns values, ranges, typed text, keys and elapsed time into what instrument controls show,
 * without touching a window or a timer. The free functions keep no state, and the range functions
 * take their ends in either order. Only num_spin_model_t remembers anything: program values enter
 * through set_value and set_limits, the user's through step and commit_text, and both routes end
 * in show, which stores the value and compares its text with the old one.
 */
#include "widgets/instrument_logic.h"

#include "platform/float_format.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace instr {

double clamp_to_limits(double v, double min_v, double max_v) {
  const double lo = std::min(min_v, max_v);
  const double hi = std::max(min_v, max_v);
  // Tested first because both comparisons below are false for NaN, which would then be returned
  // unchanged.
  if (std::isnan(v)) return lo;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

double range_fraction(double v, double from, double to) {
  const double span = to - from;
  if (!std::isfinite(span) || span == 0 || std::isnan(v)) return 0;
  // A reversed range works because both signs flip: from 100 to 0, the value 25 gives -75 / -100 =
  // 0.75.
  return std::clamp((v - from) / span, 0.0, 1.0);
}

std::optional<int> sector_digit(double v, double from, double to) {
  const double span = to - from;
  if (!std::isfinite(span) || span == 0 || !std::isfinite(v)) return std::nullopt;
  // Clamped while still a double, since casting a value that int cannot hold is undefined.
  const double d = std::round((v - from) / span * 1000.0);
  // Far outside the range the digit only has to stay outside every sector.
  return static_cast<int>(std::clamp(d, -1.0e9, 1.0e9));
}

int sector_of_digit(int digit, std::span<const digit_span_t> sectors) {
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    // The first match wins, so with sectors 0..500 and 500..1000 the digit 500 belongs to sector
    // 1.
    if (digit >= sectors[i].from && digit <= sectors[i].to) return static_cast<int>(i) + 1;
  }
  return 0;
}

namespace {

// Smallest number of decimals that writes `step` exactly (to a millionth).
int decimals_of(double step) {
  for (int d = 0; d < 6; ++d) {
    const double scaled = step * std::pow(10.0, d);
    // The tolerance absorbs binary rounding. A step of 0.25 fails as 0.25 and 2.5 and passes as
    // 25, giving 2.
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return d;
  }
  return 6;
}

}  // namespace

scale_t make_scale(double from, double to, int max_major) {
  scale_t s;
  const double lo = std::min(from, to);
  const double hi = std::max(from, to);
  const double span = hi - lo;
  if (!std::isfinite(span) || span <= 0) return s;
  max_major = std::max(1, max_major);

  const double raw = span / max_major;
  // The power of ten at or below raw. For 0 .. 3 with 5 intervals raw is 0.6 and mag 0.1; 5 * 0.1
  // is too small, so the step becomes 10 * 0.1 = 1.
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  static constexpr double nice[] = {1, 2, 2.5, 5, 10};
  double mantissa = 10;
  for (double n : nice) {
    if (n * mag >= raw * (1 - 1e-9)) {
      mantissa = n;
      break;
    }
  }
  if (mantissa == 10) {
    mantissa = 1;
    s.step = 10 * mag;
  } else {
    s.step = mantissa * mag;
  }
  s.decimals = decimals_of(s.step);
  // Keeps minor ticks on round values: a step of 2 splits into four of 0.5, a step of 2.5 into
  // five of 0.5.
  const int minor_per_major = mantissa == 2 ? 4 : 5;
  const double minor = s.step / minor_per_major;

  const double tol = span * 0.005;
  // Ticks are counted as whole multiples of minor, so rounding errors do not add up along the
  // scale and i alone tells which ticks are major.
  const long long first = static_cast<long long>(std::ceil((lo - tol) / minor - 1e-9));
  const long long last = static_cast<long long>(std::floor((hi + tol) / minor + 1e-9));
  for (long long i = first; i <= last; ++i) {
    double v = static_cast<double>(i) * minor;
    if (std::fabs(v) < minor * 1e-6) v = 0;
    scale_tick_t t;
    t.value = v;
    // Uses from and to as given, so on a reversed scale the fractions fall as the values rise.
    // Ticks admitted by the tolerance land exactly on an end.
    t.fraction = range_fraction(v, from, to);
    t.major = (i % minor_per_major) == 0;
    s.ticks.push_back(t);
  }
  return s;
}

std::string scale_label(double value, int decimals) {
  std::string fmt = "0";
  if (decimals > 0) fmt.append(".").append(static_cast<std::size_t>(decimals), '0');
  return platform::format_float(fmt, value);
}

num_spin_model_t::num_spin_model_t() { text_ = format_value(value_); }

std::string num_spin_model_t::format_value(double v) const {
  return platform::format_float(format_, v);
}

spin_events_t num_spin_model_t::show(double v, bool out_of_range) {
  value_ = v;
  out_of_range_ = out_of_range;
  std::string t = format_value(value_);
  spin_events_t ev;
  // Compares texts, not numbers: a change too small for the format to show is stored without an
  // event.
  ev.value_changed = t != text_;
  text_ = std::move(t);
  return ev;
}

spin_events_t num_spin_model_t::take(double v) { return show(clamp_to_limits(v, min_, max_), false); }

spin_events_t num_spin_model_t::set_value(double v) {
  from_program_ = true;
  const double held = clamp_to_limits(v, min_, max_);
  // NaN and infinities are replaced by a limit. With limits 0 .. 100 and two decimals shown,
  // 100.004 reads like 100 and is stored as 100, while 100.5 is kept and marked.
  if (!std::isfinite(v) || format_value(held) == format_value(v)) return show(held, false);
  return show(v, true);
}

spin_events_t num_spin_model_t::set_limits(double min_v, double max_v) {
  min_ = min_v;
  max_ = max_v;
  // The box's initial value is no figure of the controller's: held.
  if (!from_program_) return take(value_);
  // Judges the kept value anew: 150 marked against a limit of 100 is back in range once the limit
  // is 200.
  return set_value(value_);
}

void num_spin_model_t::set_format(std::string_view format) {
  format_ = std::string(format);
  text_ = format_value(value_);
}

spin_events_t num_spin_model_t::step(int direction) {
  const double lo = std::min(min_, max_);
  const double hi = std::max(min_, max_);
  // At 150 with limits 0 .. 100 a step up does nothing, while a step down goes on to take and
  // lands on 100.
  if (out_of_range_ && (direction < 0 ? value_ < lo : value_ > hi)) return {};
  // From the figure the fitter sees, so that a step and its way back meet
  // again: a value stored as 0.549994 steps down to 0.50, not 0.499994.
  const std::optional<long double> shown = platform::parse_float(text_);
  const double from = shown && std::isfinite(*shown) ? static_cast<double>(*shown) : value_;
  spin_events_t ev = take(from + (direction < 0 ? -increment_ : increment_));
  // Set even when the limit stopped the step and the text stayed the same.
  ev.change = true;
  return ev;
}

spin_events_t num_spin_model_t::commit_text(std::string_view typed) {
  // Leaving the box without editing must not alter the value: parsing the text would lose hidden
  // decimals, and take would clamp an out-of-range program value.
  if (typed == text_) return {};
  const std::optional<long double> v = platform::parse_float(typed);
  if (!v || !std::isfinite(*v)) return {};
  return take(static_cast<double>(*v));
}

spin_events_t num_spin_model_t::escape(std::string_view typed) const {
  spin_events_t ev;
  ev.change = typed != text_;
  return ev;
}

// Checks characters only, so unfinished entries such as an empty text or a lone "-" pass;
// commit_text decides whether the text is a number.
std::optional<std::string> spin_entry_text(std::string_view typed, char separator) {
  std::string out(typed);
  bool separator_seen = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (c >= '0' && c <= '9') continue;
    if ((c == '+' || c == '-') && i == 0) continue;
    if (c != '.' && c != ',' && c != separator) return std::nullopt;
    if (separator_seen) return std::nullopt;
    separator_seen = true;
    c = separator;
  }
  return out;
}

bool flash_phase_lit(std::int64_t elapsed_ms) {
  std::int64_t in_period = elapsed_ms % flash_period_ms;
  if (in_period < 0) in_period += flash_period_ms;
  // With 125 ms, 0 .. 62 are lit and 63 .. 124 dark. flash_ms_to_next_edge must split the period
  // at the same point.
  return in_period * 2 < flash_period_ms;
}

int flash_ms_to_next_edge(std::int64_t elapsed_ms) {
  std::int64_t in_period = elapsed_ms % flash_period_ms;
  if (in_period < 0) in_period += flash_period_ms;
  // The lit half ends at the first millisecond of the second half.
  const std::int64_t half_end = (flash_period_ms + 1) / 2;
  // At least 1, so a timer set from it moves on: 0 gives 63, 62 gives 1, 63 gives 62.
  return static_cast<int>(in_period < half_end ? half_end - in_period : flash_period_ms - in_period);
}

double slider_key_value(slider_key_t key, double value, double from, double to,
                        double small_step, double page_step) {
  double v = value;
  switch (key) {
    case slider_key_t::left:
    case slider_key_t::down: v -= small_step; break;
    case slider_key_t::right:
    case slider_key_t::up: v += small_step; break;
    case slider_key_t::page_down: v -= page_step; break;
    case slider_key_t::page_up: v += page_step; break;
    // Home and End go by value, not by track end: from 100 to 0, Home gives 0, which lies at
    // fraction 1.
    case slider_key_t::home: v = std::min(from, to); break;
    case slider_key_t::end: v = std::max(from, to); break;
  }
  return clamp_to_limits(v, from, to);
}

double slider_value_at(double fraction, double from, double to) {
  return from + std::clamp(fraction, 0.0, 1.0) * (to - from);
}

}  // namespace instr
