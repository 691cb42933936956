// Temperature and differential-pressure curves, the main maps, the main
// enrichment, the OBD view axes and the cell colours.
#include "link/curve_maps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/curve_store.h"
#include "link/map_axes.h"
#include "link/numeric.h"
#include "link/params.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

// Temperature curves: 6 signed-byte axis points and 6 signed-byte values.
struct temp_curve_t {
  // Offsets in param_image of the first axis byte and the first value byte; point p, counted from
  // 1, lies at offset + p - 1.
  std::uint16_t axis, values;
  std::uint8_t switch_bit;  // of byte 0x21f
};
// Axis and values lie back to back: 0x27..0x2C, then 0x2D..0x32. The reducer curve ends right
// before at 0x26, so an index one too low or too high would hit a neighbouring curve.
constexpr temp_curve_t gas_temp_curve{0x27, 0x2D, 2};
constexpr temp_curve_t reducer_temp_curve{0x1B, 0x21, 1};
constexpr unsigned temp_points = 6;
constexpr unsigned temp_switch_byte = 0x21F;
constexpr std::int32_t temp_correction_max = 100;
constexpr unsigned temp_pause_ms = 5;

// Points 0 and 7 are not stored: they stand for the ends of the signed-byte range, so that the
// first and last cells have a border too.
std::int32_t temp_axis(const temp_curve_t& c, unsigned point) {
  if (point == 0) return -128;
  if (point > temp_points) return 127;
  return image_sbyte(c.axis + point - 1);
}

std::int32_t set_temp_axis(const temp_curve_t& c, unsigned point, std::int32_t x) {
  if (point == 0 || point > temp_points) return x;
  const auto p = static_cast<long double>(point);
  // The limits move with the point number, leaving a distinct degree for each point below and
  // above: point 1 may take -127..122, point 6 -122..127.
  const std::int32_t v = to_int32(clamp(x, p - 128, p + 121));
  if (v != temp_axis(c, point)) write_image_sbyte(c.axis + point - 1, v, temp_pause_ms);
  return v;
}

// The cell is one more than the number of axis points below x, which needs an ascending axis. With
// points -10, 0, 20, 40, 60, 80, a reading of 30 has three below it and falls in cell 4, between
// points 3 and 4. Narrow leaves out the last point and gives cells 1..6; widened gives 1..7, with
// 7 beyond the last point.
std::uint32_t find_temp_cell(const temp_curve_t& c, std::int32_t x, bool widen) {
  // The image holds unsigned bytes; the signed copy makes 0xF6 compare as -10 rather than 246,
  // without which the bisection would see negative points as the largest.
  std::int8_t points[temp_points];
  for (unsigned i = 0; i < temp_points; ++i)
    points[i] = static_cast<std::int8_t>(param_image[c.axis + i]);
  const std::int32_t t = to_int32(clamp(x, -128, 127));
  const unsigned n = widen ? temp_points : temp_points - 1;
  return static_cast<std::uint32_t>(lower_bound_sbytes(points, points + n, t) - points) + 1;
}

// The point passes through clamp_point before it becomes an offset, whereas set_temp_value turns
// an out-of-range point away without writing.
std::int32_t temp_value(const temp_curve_t& c, unsigned point) {
  return image_sbyte(c.values + clamp_point(point, temp_points) - 1);
}

// Takes a long double so that the add functions can hand in a sum that has not been limited yet.
// The result is the limited value, which may differ from the one asked for; an unchanged value
// causes no write.
std::int32_t set_temp_value(const temp_curve_t& c, unsigned point, long double x) {
  if (point == 0 || point > temp_points) return to_int32(x);
  const std::int32_t v = to_int32(clamp(x, temp_correction_min(), temp_correction_max));
  if (v != temp_value(c, point)) write_image_sbyte(c.values + point - 1, v, temp_pause_ms);
  return v;
}

// Differential-pressure curves over fixed bar tables.
constexpr double enrich_axis[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8,
                                  0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7,
                                  1.8, 1.9, 2.0, 2.1, 2.2, 2.3, 2.4, 2.5, 2.75};
// Two entries more than the curve has values, 26 against 24, as with the other two tables. The
// spacing widens at the end (4.8, 5.28, 5.76), so cells are found by searching, not by dividing by
// a step.
constexpr double offset_axis[] = {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4,  1.6, 1.8,
                                  2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.2,  3.4, 3.6,
                                  3.8, 4.0, 4.2, 4.4, 4.6, 4.8, 5.28, 5.76};
constexpr double min_inj_axis[] = {0.0, 0.1, 0.3, 0.5, 0.7, 0.8, 0.9, 1.0, 1.1,
                                   1.2, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3, 2.5, 2.7,
                                   2.9, 3.1, 3.2, 3.4, 3.6, 3.8, 3.9, 4.29};

struct difp_curve_t {
  const double* axis;
  // Length of the axis table, which bounds difp_axis; `points` counts the stored value bytes and
  // bounds the value accessors.
  unsigned axis_count;
  std::uint16_t values;
  unsigned points;
  std::uint8_t switch_bit;  // of byte 0x21d
  bool widens_in_front;     // widening adds axis point 0 as cell 0
};
// The value runs follow each other without a gap: 25 bytes from 0x33, 24 from 0x4C, 24 from 0x64.
// Changing a point count or a start shifts one curve into the next.
constexpr difp_curve_t enrich_curve{enrich_axis, std::size(enrich_axis), 0x33, 25, 5, false};
constexpr difp_curve_t offset_curve{offset_axis, std::size(offset_axis), 0x4C, 24, 6, true};
constexpr difp_curve_t min_inj_curve{min_inj_axis, std::size(min_inj_axis), 0x64, 24, 7, false};
constexpr unsigned difp_switch_byte = 0x21D;
constexpr unsigned difp_pause_ms = 20;
constexpr std::int32_t enrich_min = -50, enrich_max = 120;
// Keeps the stored count inside a signed byte: one unit is ten ticks, so 5 ms is about 114 units
// at 0.0044 ms per tick and about 123 at 0.0040553.
constexpr long double difp_ms_limit = 5;
// Just under one stored unit (0.044 or about 0.0406 ms), so a change of a whole unit is written
// while a smaller difference is taken as already held.
constexpr long double difp_ms_threshold = 0.04L;
constexpr int difp_tick_flag = 0;

long double difp_axis(const difp_curve_t& c, unsigned point) {
  return c.axis[std::min(point, c.axis_count - 1)];
}

// Cell n reaches from axis point n - 1 to point n. On the enrichment curve 0.25 bar finds 0.3 as
// the third searched point and gives cell 3. Widening adds a point at the end (cells 1..26 instead
// of 1..25), or for the offset curve in front (cells 0..24 instead of 1..24).
std::uint32_t find_difp_cell(const difp_curve_t& c, double bar, bool widen) {
  // Narrow: axis points 1 .. points - 1, cells 1 .. points.
  unsigned first = 1, count = c.points - 1;
  if (widen) {
    if (c.widens_in_front) first = 0;
    ++count;
  }
  const double* begin = c.axis + first;
  const auto position =
      static_cast<std::uint32_t>(lower_bound_doubles(begin, begin + count, bar) - begin) + 1;
  // Starting the search at axis point 0 shifts positions by one; taking `first` back out keeps
  // cell numbers equal in both modes. On the offset curve 0.5 bar is cell 2 either way.
  return position + first - 1;
}

std::int32_t difp_percent(const difp_curve_t& c, unsigned point) {
  return image_sbyte(c.values + clamp_point(point, c.points) - 1);
}

std::int32_t set_difp_percent(const difp_curve_t& c, unsigned point, long double x) {
  if (point == 0 || point > c.points) return to_int32(x);
  const std::int32_t v = to_int32(clamp(x, enrich_min, enrich_max));
  if (v != difp_percent(c, point)) write_image_sbyte(c.values + point - 1, v, difp_pause_ms);
  return v;
}

// A stored unit is ten ticks: byte 50 at 0.0044 ms per tick is 2.2 ms.
long double difp_ms(const difp_curve_t& c, unsigned point) {
  const auto b = static_cast<std::int8_t>(image_sbyte(c.values + clamp_point(point, c.points) - 1));
  return static_cast<long double>(byte_ticks_to_ms(b, difp_tick_flag)) * 10;
}

long double set_difp_ms(const difp_curve_t& c, unsigned point, long double x) {
  if (point == 0 || point > c.points) return x;
  const long double v = clamp(x, -difp_ms_limit, difp_ms_limit);
  if (std::fabs(difp_ms(c, point) - v) < difp_ms_threshold) return v;
  // The unit is derived from the current tick length, so the same milliseconds give another byte
  // for the other controller variant. The caller gets back the limited request, not the multiple
  // of the unit that was stored, so a later read can differ slightly.
  const long double units = nearest_units(v, ticks_to_ms(10, difp_tick_flag), difp_ms_limit);
  write_image_sbyte(c.values + point - 1, to_int32(clamp(units, -128, 127)), difp_pause_ms);
  return v;
}

// Main maps: unsigned bytes holding the correction + 100.
constexpr unsigned map_base = 0x126;  // cell i at base + i
// The 16 x 8 bytes end at 0x126, and cell 1 of the main map follows at 0x127.
constexpr unsigned adv_map_base = 0xA7;
constexpr unsigned map_rows = 16, map_columns = 8;
constexpr std::int32_t map_bias = 100;
constexpr unsigned map_pause_ms = 5;

std::int32_t correction_at(unsigned at) { return param_image[at] - map_bias; }

// The bias lets an unsigned byte hold negative corrections: -20 is stored as 80. The limits come
// from functions, so they are asked for on each write.
std::int32_t write_correction(unsigned at, long double x) {
  const std::int32_t v = to_int32(clamp(x, map_correction_min(), map_correction_max()));
  if (v != correction_at(at))
    write_image_byte(at, static_cast<std::uint8_t>(v + map_bias), map_pause_ms);
  return v;
}

// Row by row, both indices counted from 1: row 2, column 3 is 0xA7 + 8 + 2 = 0xB1. A zero would
// wrap the unsigned arithmetic, so callers clamp or check first.
unsigned adv_cell(unsigned row, unsigned column) {
  return adv_map_base + (row - 1) * map_columns + (column - 1);
}

// Main enrichment: word = (percent + 100) x 10.
constexpr unsigned enrichment_word = 0x154;
constexpr std::int32_t enrichment_min = -100, enrichment_max = 155;

std::int32_t set_enrichment(long double x) {
  const write_cause_t cause("main_enrichment");
  // The range maps to words 0..2550: 15 % is stored as 1150, which get_main_enrichment turns back
  // into 15.
  const std::int32_t v = to_int32(clamp(x, enrichment_min, enrichment_max));
  if (v != get_main_enrichment()) {
    write_image_word(enrichment_word, static_cast<std::uint16_t>(v * 10 + 1000), map_pause_ms);
  }
  return v;
}

// OBD view.
constexpr double obd_step_turbo = 0.078, obd_step_plain = 0.034;
constexpr unsigned obd_pressure_points = 16;

// Half the distance between two pressure axis points, chosen anew on each call from the turbo
// setting, so the whole axis changes with it.
long double obd_step() { return get_turbo() ? obd_step_turbo : obd_step_plain; }

}  // namespace

// The range must be ascending and excludes `last`. When each entry is below the value the result
// is `last`, which the cell finders turn into their highest cell.
const std::int8_t* lower_bound_sbytes(const std::int8_t* first, const std::int8_t* last,
                                      std::int32_t value) {
  return bisect_lower_bound(first, last, value);
}

const double* lower_bound_doubles(const double* first, const double* last, double value) {
  return bisect_lower_bound(first, last, value);
}

// Every member of a family is the family's code applied to its description.
#define TALVOR_TEMP_CURVE(name, curve)                                                             \
  std::int32_t get_##name##_axis(unsigned p) { return temp_axis(curve, p); }                       \
  std::int32_t set_##name##_axis(unsigned p, std::int32_t x) {                                     \
    const write_cause_t cause(#name "_curve");                                                     \
    return set_temp_axis(curve, p, x);                                                             \
  }                                                                                                \
  std::uint32_t find_##name##_cell(std::int32_t x, bool w) { return find_temp_cell(curve, x, w); } \
  std::int32_t get_##name##_correction(unsigned p) { return temp_value(curve, p); }                \
  std::int32_t set_##name##_correction(unsigned p, std::int32_t x) {                               \
    const write_cause_t cause(#name "_curve");                                                     \
    return set_temp_value(curve, p, x);                                                            \
  }                                                                                                \
  std::int32_t add_##name##_correction(unsigned p, std::int32_t d) {                               \
    const write_cause_t cause(#name "_curve");                                                     \
    return set_temp_value(curve, p, static_cast<long double>(temp_value(curve, p)) + d);           \
  }                                                                                                \
  bool get_##name##_correction_on() { return image_bit(temp_switch_byte, curve.switch_bit); }      \
  bool set_##name##_correction_on(bool on) {                                                       \
    const write_cause_t cause(#name "_on");                                                        \
    return set_switch(temp_switch_byte, curve.switch_bit, on, temp_pause_ms);                      \
  }

// Each setter generated here creates its write_cause_t before writing, so that it is alive for the
// whole write. Axis and value changes share the name's "_curve" label, the switch has its own
// "_on" label.
TALVOR_TEMP_CURVE(gas_temp, gas_temp_curve)
TALVOR_TEMP_CURVE(reducer_temp, reducer_temp_curve)

#define TALVOR_DIFP_COMMON(name, curve)                                                      \
  long double get_##name##_axis(unsigned p) { return difp_axis(curve, p); }                  \
  std::uint32_t find_##name##_cell(double x, bool w) { return find_difp_cell(curve, x, w); } \
  bool get_##name##_on() { return image_bit(difp_switch_byte, curve.switch_bit); }           \
  bool set_##name##_on(bool on) {                                                            \
    const write_cause_t cause(#name "_on");                                                  \
    return set_switch(difp_switch_byte, curve.switch_bit, on, 0);                            \
  }

#define TALVOR_DIFP_MS(name, curve)                                                 \
  TALVOR_DIFP_COMMON(name, curve)                                                   \
  long double get_##name(unsigned p) { return difp_ms(curve, p); }                  \
  long double set_##name(unsigned p, double x) {                                   \
    const write_cause_t cause(#name "_curve");                                      \
    return set_difp_ms(curve, p, x);                                                \
  }                                                                                 \
  long double add_##name(unsigned p, double d) {                                    \
    const write_cause_t cause(#name "_curve");                                      \
    return set_difp_ms(curve, p, difp_ms(curve, p) + d);                            \
  }

TALVOR_DIFP_COMMON(difp_enrich, enrich_curve)
TALVOR_DIFP_MS(difp_offset, offset_curve)
TALVOR_DIFP_MS(difp_min_inj, min_inj_curve)

#undef TALVOR_TEMP_CURVE
#undef TALVOR_DIFP_COMMON
#undef TALVOR_DIFP_MS

std::int32_t get_difp_enrich(unsigned p) { return difp_percent(enrich_curve, p); }
// Written out by hand because this curve holds whole percents while the two other pressure curves
// hold times; the label has the same form as theirs.
std::int32_t set_difp_enrich(unsigned p, std::int32_t x) {
  const write_cause_t cause("difp_enrich_curve");
  return set_difp_percent(enrich_curve, p, x);
}
// The sum is formed in long double, so an extreme delta cannot overflow an int32 before it is
// limited to -50..120.
std::int32_t add_difp_enrich(unsigned p, std::int32_t d) {
  const write_cause_t cause("difp_enrich_curve");
  return set_difp_percent(enrich_curve, p,
                          static_cast<long double>(difp_percent(enrich_curve, p)) + d);
}

bool difp_enrich_axis_flag() { return enrich_curve.widens_in_front; }
// True here alone: a widened offset curve begins at cell 0, so code that turns cells into columns
// must shift by one compared with the other two curves.
bool difp_offset_axis_flag() { return offset_curve.widens_in_front; }
bool difp_min_inj_axis_flag() { return min_inj_curve.widens_in_front; }

std::int32_t get_map_correction(unsigned cell) {
  return correction_at(map_base + clamp_point(cell, map_rows));
}
std::int32_t set_map_correction(unsigned cell, std::int32_t percent) {
  const write_cause_t cause("map");
  // A cell outside 1..16 is handed back as given, without a write, since map_base + cell would
  // address bytes of other parameters.
  if (cell == 0 || cell > map_rows) return percent;
  return write_correction(map_base + cell, percent);
}
// A cell the controller holds beyond the range on the side a change moves
// toward stays as it is: held to the range, a +1 on 100 % would write 80 %.
namespace {

// Standing exactly on the limit counts too, so a further step in that direction writes nothing. A
// step back toward the range passes and is then limited by write_correction.
bool beyond_toward(std::int32_t now, std::int32_t delta) {
  return (delta > 0 && now >= map_correction_max()) || (delta < 0 && now <= map_correction_min());
}

}  // namespace

std::int32_t add_map_correction(unsigned cell, std::int32_t delta) {
  const write_cause_t cause("map");
  const std::int32_t now = get_map_correction(cell);
  if (cell == 0 || cell > map_rows) return to_int32(static_cast<long double>(now) + delta);
  if (beyond_toward(now, delta)) return now;
  return write_correction(map_base + cell, static_cast<long double>(now) + delta);
}

std::int32_t get_adv_map_correction(unsigned row, unsigned column) {
  return correction_at(adv_cell(clamp_point(row, map_rows), clamp_point(column, map_columns)));
}
std::int32_t set_adv_map_correction(unsigned row, unsigned column, std::int32_t percent) {
  const write_cause_t cause("adv_map");
  if (row == 0 || row > map_rows || column == 0 || column > map_columns) return percent;
  return write_correction(adv_cell(row, column), percent);
}
std::int32_t add_adv_map_correction(unsigned row, unsigned column, std::int32_t delta) {
  const write_cause_t cause("adv_map");
  // Read before the indices are checked; the getter runs both through clamp_point, so the value
  // returned for a bad index still has a base to add the delta to.
  const std::int32_t now = get_adv_map_correction(row, column);
  const long double x = static_cast<long double>(now) + delta;
  if (row == 0 || row > map_rows || column == 0 || column > map_columns) return to_int32(x);
  if (beyond_toward(now, delta)) return now;
  return write_correction(adv_cell(row, column), x);
}

std::int32_t get_main_enrichment() {
  // Integer division drops tenths: 1157 reads as 15. set_enrichment compares against this whole
  // percent, so setting 15 then leaves the word at 1157.
  return static_cast<std::int32_t>(le_word(&param_image[enrichment_word]) / 10) - 100;
}
std::int32_t set_main_enrichment(std::int32_t percent) { return set_enrichment(percent); }
std::int32_t add_main_enrichment(std::int32_t delta) {
  return set_enrichment(static_cast<long double>(get_main_enrichment()) + delta);
}

// With the turbo step, point 3 is 2 x 3 x 0.078 = 0.468 bar; points past 16 repeat the last one.
long double get_obd_map_pressure_axis(unsigned point) {
  return 2.0L * std::min(point, obd_pressure_points) * obd_step();
}

// Unlike the searched curves, cell n starts at axis point n: 1 bar with the turbo step is 6.41 and
// gives cell 6, between 0.936 and 1.092 bar. Pressures below point 1 are also given cell 1.
std::uint32_t find_obd_map_pressure_cell(double bar, bool widen) {
  const long double cells = obd_pressure_points + (widen ? 1 : 0);
  return static_cast<std::uint32_t>(std::trunc(clamp(bar * 0.5L / obd_step(), 1, cells)));
}

// Numbers the span by its lower axis point and keeps 0 for the stretch below point 1: 0.1 bar with
// the turbo step gives 0 where the cell finder gives 1. The cap of 15 leaves an upper point, 16,
// for each span.
std::uint32_t obd_map_pressure_span(double bar) {
  const long double i = bar * 0.5L / obd_step();
  if (!(i > 0)) return 0;  // below the axis, or no number
  return static_cast<std::uint32_t>(std::min<long double>(std::trunc(i), obd_pressure_points - 1));
}

std::uint32_t get_obd_map_rpm_axis(unsigned point) { return get_rpm_axis(point); }

// Red sits in the low byte and blue in the third. Positive values fade from white to red, full
// from 128 on: 50 gives 0x9B9BFF. Negative ones fade to blue twice as fast, full from -64 down:
// -20 gives 0xFFAFAF.
std::uint32_t map_cell_color(std::int32_t value) {
  if (value == 0) return 0xFFFFFF;
  // In 64 bits the factor of -4 cannot overflow, even for the lowest int32.
  const std::int64_t v = value;
  if (v > 0) {
    const auto gb = static_cast<std::uint32_t>(255 - std::min<std::int64_t>(2 * v, 255));
    return 0xFFu | gb << 8 | gb << 16;
  }
  const auto rg = static_cast<std::uint32_t>(255 - std::min<std::int64_t>(-4 * v, 255));
  return rg | rg << 8 | 0xFFu << 16;
}

std::uint32_t cell_color(std::int32_t value) { return map_cell_color(value); }

}  // namespace drv
