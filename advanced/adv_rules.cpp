/*
 * Does the arithmetic behind the page's cells and edits as plain functions that keep no state, so
 * each can be called alone and in any order. Conversions to whole numbers turn a non-finite input
 * into 0 and clamp to the 32-bit range before the cast, since casting an out-of-range value is
 * undefined. The neighbour edit is the one place where two functions must agree: its writes and
 * its progress maximum both take their ring scale from ring_scale.
 */
#include "advanced/adv_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/float_format.h"
#include "platform/number_text.h"
#include "readings/value_actions.h"

namespace adv {

std::string format_value(std::string_view format, long double value) {
  return platform::format_float(format, value);
}

long double live_shown(long double live, bool on) { return live * (on ? 1 : 0); }

std::int32_t colour_argument(long double value, bool integer) {
  // For example 0.5 ms gives 12, and -1.03 ms gives -24.72, cut to -24.
  const long double v = integer ? value : value * 24;
  if (!std::isfinite(v)) return 0;
  const long double t = std::trunc(std::clamp<long double>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::int32_t>(t);
}

outline_t outline_of(long double channel) {
  outline_t o;
  int w = std::isfinite(channel) && channel > 0 ? static_cast<int>(std::trunc(channel)) : 0;
  // An even width is raised to the next odd one so that inset is exactly half of the rest: channel
  // 4 gives width 5, inset 2 and selection width 3, while 0 gives 1, 0 and 1.
  if (w % 2 == 0) ++w;
  o.width = w;
  o.inset = w / 2;
  // A width of -1 is ignored by the canvas: the pen stays 1 wide.
  o.selection_width = w - 2 < 1 ? 1 : w - 2;
  return o;
}

std::optional<long double> key_amount(std::uint16_t key, bool shift, double step, double shift_step) {
  const long double amount = shift ? shift_step : step;
  if (key == 107 || key == 187) return amount;
  if (key == 109 || key == 189) return -amount;
  return std::nullopt;
}

std::vector<std::int32_t> column_points(std::int32_t first, std::int32_t last, std::int32_t count,
                                        bool ends_only) {
  std::vector<std::int32_t> out;
  const std::int32_t lo = std::max(first, 1);
  const std::int32_t hi = std::min(last, count);
  for (std::int32_t p = lo; p <= hi; ++p) {
    // Compares with the ends asked for, not the clipped ones: 0..3 with ends_only writes just
    // point 3.
    if (ends_only && p != first && p != last) continue;
    out.push_back(p);
  }
  return out;
}

int column_progress_max(std::int32_t first, std::int32_t last) {
  // Counted in 64 bits so that extreme ends cannot overflow.
  const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
  return n < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
}

std::int32_t to_whole(long double x) {
  if (!std::isfinite(x)) return 0;
  return static_cast<std::int32_t>(std::trunc(std::clamp<long double>(
      x, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

long double percent_value(long double x, bool integer, long double f) {
  // A percent cell of 10 lies 50 above its base, so f = 0.01 makes it 10.5.
  const long double base = integer ? -40 : -5;
  return x + (x - base) * f;
}

long double ring_scale(bool integer) { return integer ? 1 : ms_ring_scale; }

std::vector<spread_write_t> spread_writes(std::int32_t left, std::int32_t right, long double v, bool integer) {
  std::vector<spread_write_t> out;
  // The row is treated as an area one cell high.
  for (const spread_pass_t& p : spread_passes({left, right, 1, 1}, v, false, ring_scale(integer)))
    out.push_back({p.area.first_col, p.area.last_col, p.amount, p.border_only});
  return out;
}

std::int32_t spread_progress_max(std::int32_t left, std::int32_t right, long double v, bool integer,
                                 std::int32_t count) {
  return spread_span(left, right, spread_ring_count(v, ring_scale(integer)), count);
}

long double axis_writeback_value(std::string_view text, long double lower, long double upper) {
  long double x = platform::parse_float_or(text, lower);
  // Positive infinity takes the upper bound; negative infinity and NaN take the lower.
  if (!std::isfinite(x)) x = x > 0 ? upper : lower;
  x = std::max(x, lower);
  return std::min(x, upper);
}

std::int32_t sequence_count(double seconds) { return to_whole(std::floor(static_cast<long double>(seconds) * 100 + 0.5L)); }

std::uint32_t vector_name_colour(bool on, unsigned vector_id) {
  if (!on) return 0xC0C0C0;                       // clSilver
  return vector_id == 2 ? 0xFF0000 : 0x80000008;  // RGB(0, 0, 255) : clWindowText
}

}  // namespace adv
