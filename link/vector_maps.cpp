// The four injector vectors: eight axis words and up to three rows of eight
// signed-byte values each, switched by bits of word 0x222.
#include <cmath>
#include <string_view>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/curve_maps.h"
#include "link/curve_store.h"
#include "link/numeric.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

// Describes one vector by its image addresses, so that the same functions serve all four. The
// order of the entries in values, switch_bits, rows and switches must agree, since slot_of gives
// one index for all of them.
struct vector_t {
  std::uint16_t axis;       // word of axis point 0
  bool axis_in_ms;          // ticks shown in ms, else 0.001 bar
  std::uint16_t values[3];  // first byte of each type's row
  unsigned types;           // 2: type 1 or else 2; 3: 1, 2 or else 3
  std::uint16_t switch_byte;
  std::uint8_t switch_bits[3];
  bool percent_first;  // type 1 holds whole percent
  // The places (link/image_places.h) of the axis, of each row and of its switch.
  std::string_view place, rows[3], switches[3];
};
// The eight axis words fill 0x22A to 0x239 and the rows follow at 0x23A and 0x242. The zeros fill
// the third slot, which slot_of never picks when types is 2.
constexpr vector_t manifold_vector{0x22A, false, {0x23A, 0x242, 0}, 2, 0x222, {1, 2, 0}, false,
                                   "manifold_vector", {"manifold_vector_1", "manifold_vector_2"},
                                   {"manifold_vector_on_1", "manifold_vector_on_2"}};
constexpr vector_t difp_vector{0x252, false, {0x262, 0x26A, 0x272}, 3, 0x222, {5, 6, 7}, false,
                               "difp_vector", {"difp_vector_1", "difp_vector_2", "difp_vector_3"},
                               {"difp_vector_on_1", "difp_vector_on_2", "difp_vector_on_3"}};
// This is the one vector with a time axis and a percent row; its second row holds milliseconds
// like the rows of the others.
constexpr vector_t inj_time_vector{0x27A, true, {0x28A, 0x292, 0}, 2, 0x223, {1, 2, 0}, true,
                                   "inj_time_vector", {"inj_time_vector_1", "inj_time_vector_2"},
                                   {"inj_time_vector_on_1", "inj_time_vector_on_2"}};
constexpr vector_t gas_pres_vector{0x2A2, false, {0x2B2, 0x2BA, 0x2C2}, 3, 0x223, {5, 6, 7}, false,
                                   "gas_pres_vector", {"gas_pres_vector_1", "gas_pres_vector_2", "gas_pres_vector_3"},
                                   {"gas_pres_vector_on_1", "gas_pres_vector_on_2", "gas_pres_vector_on_3"}};

constexpr unsigned vector_points = 8;
constexpr unsigned last_axis_point = 7;
constexpr double end_point_factor = 1.1;
constexpr double bar_per_count = 0.001;
constexpr long double counts_per_bar = 1000;
constexpr int vector_tick_flag = 1;
// Smallest axis change that is written, in bar or ms according to the axis.
constexpr double axis_threshold = 0.01;
constexpr long double value_threshold = 0.04L;
constexpr long double ms_limit = 5, percent_limit = 120;
constexpr unsigned vector_pause_ms = 10;

// An unknown type falls to the last row in use: type 3 gives slot 1 in a two-row vector and slot 2
// in a three-row one, so the result always points at a filled entry.
unsigned slot_of(const vector_t& v, unsigned type) {
  if (type == 1) return 0;
  return (v.types == 2 || type == 2) ? 1 : 2;
}

// Points 0 to 7 are stored. Any higher index gives a derived end point a tenth beyond point 7: a
// last word of 10000 reads as 10 bar, and point 8 as 11 bar.
long double axis_point(const vector_t& v, unsigned i) {
  if (i > last_axis_point) return end_point_factor * axis_point(v, last_axis_point);
  const std::uint16_t w = le_word(&param_image[v.axis + 2 * i]);
  if (v.axis_in_ms) return ticks_to_ms(w, vector_tick_flag);
  return static_cast<long double>(w) * bar_per_count;
}

// Returns the value asked for, not the one stored, also when nothing was written. The derived end
// point has no word of its own, so setting it changes nothing.
long double set_axis_point(const vector_t& v, unsigned i, long double x) {
  if (i > last_axis_point) return x;
  // Written as a negated comparison so that a NaN also ends here, before it could reach the
  // conversion to an integer. Going from 0.300 to 0.305 bar sends nothing; going to 0.320 writes
  // 320.
  if (!(std::fabs(axis_point(v, i) - x) >= axis_threshold)) return x;
  // Pressures to the nearest thousandth: 0.3 bar is 299.99999 of them, and
  // truncated it would be stored as 0.299.
  const long double raw = v.axis_in_ms ? ms_to_ticks(static_cast<float>(x), vector_tick_flag)
                                       : round_half_up(x * counts_per_bar);
  // The clamp keeps the cast within a word: 70 bar would be 70000 counts and is stored as 65535,
  // and a negative pressure as 0.
  write_image_word(v.axis + 2 * i, static_cast<std::uint16_t>(clamp(raw, 0, 65535)),
                   vector_pause_ms);
  return x;
}

// Compared at the caller's precision, so that a value read from an axis
// point ties with it.
std::uint32_t find_cell(const vector_t& v, double x, bool widen) {
  // The result is the index of the first axis point above x, or 8 when there is none. With points
  // 0.5, 1.0 and 1.5, x = 1.0 gives 2 because a tie moves on to the next point. x = 0.4 gives 0
  // with widen and 1 without, as the search then skips point 0.
  for (unsigned i = widen ? 0 : 1; i <= last_axis_point; ++i) {
    if (static_cast<double>(axis_point(v, i)) > x) return i;
  }
  return vector_points;
}

// Value points count from 1, unlike axis points: point 8 of manifold type 2 is byte 0x242 + 7 =
// 0x249. Point 0 would land on the byte before the row, so callers must rule it out first.
unsigned value_at(const vector_t& v, unsigned point, unsigned type) {
  return v.values[slot_of(v, type)] + point - 1;
}

bool in_percent(const vector_t& v, unsigned type) {
  return v.percent_first && slot_of(v, type) == 0;
}

// Reading brings a point outside the row into range, whereas set_value ignores such a point.
// Outside the percent row the signed byte counts tens of ticks, so -12 stands for -120 ticks.
long double value(const vector_t& v, unsigned point, unsigned type) {
  const std::int32_t b = image_sbyte(value_at(v, clamp_point(point, vector_points), type));
  if (in_percent(v, type)) return b;
  return ticks_to_ms(10 * b, vector_tick_flag);
}

// Limits the request to 120 percent or 5 ms either way and returns that limited value, which may
// be finer than what the byte can hold.
long double set_value(const vector_t& v, unsigned point, unsigned type, long double x) {
  if (point == 0 || point > vector_points) return x;
  const bool percent = in_percent(v, type);
  const long double limit = percent ? percent_limit : ms_limit;
  const long double y = clamp(x, -limit, limit);
  // A change under 0.04 from the stored value sends nothing.
  if (std::fabs(value(v, point, type) - y) < value_threshold) return y;
  // Percent loses its fraction, so 12.9 is stored as 12. A time becomes a count of ten-tick units,
  // the unit that value() multiplies back.
  const long double raw = percent ? std::trunc(y) : nearest_units(y, ticks_to_ms(10, vector_tick_flag), limit);
  // The last clamp holds the result within a signed byte when the unit count would pass 127.
  write_image_sbyte(value_at(v, point, type), to_int32(clamp(raw, -128, 127)), vector_pause_ms);
  return y;
}

bool switch_on(const vector_t& v, unsigned type) {
  return image_bit(v.switch_byte, v.switch_bits[slot_of(v, type)]);
}

}  // namespace

// Generates the public functions of one vector. Each setter holds its write_cause_t until it
// returns, so every word it writes is noted under that axis, row or switch, unless an outer cause
// is already alive. The add function goes through set_value and so obeys the same limits and
// threshold; for a point outside 1 to 8 it writes nothing.
#define TALVOR_VECTOR(name, vec)                                                               \
  long double get_##name##_axis(unsigned i) { return axis_point(vec, i); }                     \
  long double set_##name##_axis(unsigned i, double x) {                                       \
    const write_cause_t cause(vec.place);                                                      \
    return set_axis_point(vec, i, x);                                                          \
  }                                                                                            \
  std::uint32_t find_##name##_cell(double x, bool w) { return find_cell(vec, x, w); }          \
  long double get_##name(unsigned p, unsigned t) { return value(vec, p, t); }                  \
  long double set_##name(unsigned p, unsigned t, double x) {                                   \
    const write_cause_t cause(vec.rows[slot_of(vec, t)]);                                      \
    return set_value(vec, p, t, x);                                                            \
  }                                                                                            \
  long double add_##name(unsigned p, unsigned t, double d) {                                   \
    const write_cause_t cause(vec.rows[slot_of(vec, t)]);                                      \
    return set_value(vec, p, t, value(vec, p, t) + d);                                         \
  }                                                                                            \
  bool get_##name##_on(unsigned t) { return switch_on(vec, t); }                               \
  bool set_##name##_on(unsigned t, bool on) {                                                  \
    const write_cause_t cause(vec.switches[slot_of(vec, t)]);                                  \
    return set_switch(vec.switch_byte, vec.switch_bits[slot_of(vec, t)], on, 0);               \
  }

TALVOR_VECTOR(manifold_vec, manifold_vector)
TALVOR_VECTOR(difp_vec, difp_vector)
TALVOR_VECTOR(inj_time_vec, inj_time_vector)
TALVOR_VECTOR(gas_pres_vec, gas_pres_vector)

#undef TALVOR_VECTOR

}  // namespace drv
