/*
 * Reads and writes single parameters of param_image, driven by the descriptor that describe()
 * returns for an id. A read goes through place_of(), read_raw() and to_value(); a write goes
 * through limit(), to_raw(), fit_field() and store_raw(), then send_field() and a pause.
 * param_update() and param_set() write only when the value differs enough from what the image
 * holds, while param_write() skips that comparison. A refused index writes nothing.
 */
#include "link/param_table.h"

#include <cmath>
#include <limits>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/numeric.h"
#include "link/pause.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

constexpr unsigned rpm_type_offset = 0x7D;

// Byte offset of the entry for `index`; -1 when the index is refused.
int place_of(const param_desc_t& d, int index) {
  // An index_hi of 0 marks a parameter with a single place, and the index is ignored.
  if (d.index_hi == 0) return d.offset;
  if (index < d.index_lo || index > d.index_hi) {
    // An index out of range is either refused or moved to the nearer end: with a range of 1..16
    // and stride 2, index 20 becomes 16 and gives offset + 30.
    if (d.index_refused) return -1;
    index = index < d.index_lo ? d.index_lo : d.index_hi;
  }
  return d.offset + (index - d.index_lo) * d.stride;
}

std::int32_t read_raw(const param_desc_t& d, unsigned at) {
  const std::uint8_t* p = &param_image[at];
  switch (d.field) {
    case field_kind::u8: return p[0];
    case field_kind::s8: return static_cast<std::int8_t>(p[0]);
    case field_kind::u16: return le_word(p);
    case field_kind::s16: return static_cast<std::int16_t>(le_word(p));
    case field_kind::bits: return (p[0] >> d.bit) & ((1 << d.width) - 1);
  }
  return 0;
}

// The nearest value the field can hold: a setter never wraps.
std::int32_t fit_field(const param_desc_t& d, long double raw) {
  long double lo = 0, hi = 0;
  switch (d.field) {
    case field_kind::u8: hi = 255; break;
    case field_kind::s8:
      lo = -128;
      hi = 127;
      break;
    case field_kind::u16: hi = 65535; break;
    case field_kind::s16:
      lo = -32768;
      hi = 32767;
      break;
    case field_kind::bits: hi = (1 << d.width) - 1; break;
  }
  // A raw_max of 0 means no limit beyond what the field itself can hold.
  if (d.raw_max != 0 && d.raw_max < hi) hi = d.raw_max;
  // NaN would pass through clamp() unchanged, and converting it to an integer is undefined, so it
  // is stored as 0.
  if (std::isnan(raw)) return static_cast<std::int32_t>(lo > 0 ? lo : 0);
  return static_cast<std::int32_t>(std::trunc(clamp(raw, lo, hi)));
}

void store_raw(const param_desc_t& d, unsigned at, std::int32_t raw) {
  std::uint8_t* p = &param_image[at];
  switch (d.field) {
    case field_kind::u8:
    case field_kind::s8: p[0] = static_cast<std::uint8_t>(raw); break;
    case field_kind::u16:
    case field_kind::s16: put_le_word(p, static_cast<std::uint16_t>(raw)); break;
    case field_kind::bits: {
      // Width 2 at bit 1 gives mask 0x06; the byte's other bits are kept.
      const unsigned mask = ((1u << d.width) - 1) << d.bit;
      p[0] = static_cast<std::uint8_t>((p[0] & ~mask) |
                                       ((static_cast<unsigned>(raw) << d.bit) & mask));
      break;
    }
  }
}

// Bit fields go out as the whole word that holds their byte.
void send_field(const param_desc_t& d, unsigned at) {
  const auto offset = static_cast<std::uint16_t>(at);
  const auto word = static_cast<std::uint16_t>(at / 2);
  switch (d.field) {
    case field_kind::u8: write_param_byte(offset); break;
    case field_kind::s8: write_param_sbyte(offset); break;
    case field_kind::u16:
    case field_kind::bits: write_param_word(word); break;
    case field_kind::s16: write_param_sword(word); break;
  }
}

std::uint8_t rpm_type_now() { return param_image[rpm_type_offset]; }

long double to_value(const param_desc_t& d, std::int32_t raw) {
  switch (d.value) {
    case value_kind::raw: return d.inverted ? (raw == 0 ? 1 : 0) : raw;
    case value_kind::scaled: return static_cast<long double>(raw) * d.scale;
    case value_kind::ms: return ticks_to_ms(raw, d.tick_flag);
    case value_kind::rpm: return count_to_rpm(static_cast<std::uint32_t>(raw), rpm_type_now());
    case value_kind::hold:
      // Raw 10 gives 100 - 34.48, floored to 65.
      return std::floor(100 - static_cast<long double>(raw) * 100 * (1.0 / 29));
  }
  return 0;
}

// `nearest`: the fitter's values go to the nearest unit; the preset and
// companion writes keep the stored words their tables were made for.
long double to_raw(const param_desc_t& d, long double x, bool nearest) {
  const auto unit = [nearest](long double r) { return nearest ? round_half_up(r) : std::trunc(r); };
  switch (d.value) {
    case value_kind::raw: return d.inverted ? (x == 0 ? 1 : 0) : x;
    // The nearest unit, not the one below: 0.3 bar is 299.99999 units of a
    // thousandth, and truncated it would read back as 0.29.
    case value_kind::scaled: return unit(x * d.factor);
    case value_kind::ms:
      if (!nearest) return ms_to_ticks(static_cast<float>(x), d.tick_flag);
      // Dividing by the length of one tick gives a fractional tick count, which is then rounded to
      // the nearest tick.
      return round_half_up(static_cast<long double>(static_cast<float>(x)) / ticks_to_ms(1, d.tick_flag));
    case value_kind::rpm: {
      // Casting a negative or oversized value to an unsigned integer is undefined, so the range is
      // cut first; a negative rpm counts as 0.
      const long double r = clamp(x, 0, std::numeric_limits<std::uint32_t>::max());
      return rpm_to_count(static_cast<std::uint32_t>(r), rpm_type_now());
    }
    case value_kind::hold: return unit((100 - x) * d.factor);
  }
  return 0;
}

// Codes and plain integers are limited before anything else.
long double limit(const param_desc_t& d, long double x) {
  // Other kinds pass through unlimited here; fit_field() bounds them after the conversion.
  if (d.value != value_kind::raw) return x;
  return std::trunc(clamp(x, d.limit_lo, d.limit_hi));
}

// Both values are in the parameter's own unit, not raw. With a threshold of 10, a move from 1000
// to 1010 counts as a change under at_least but not under strictly_above.
bool changed(const param_desc_t& d, long double x, long double current) {
  switch (d.compare) {
    case compare_kind::exact: return x != current;
    case compare_kind::at_least: return std::fabs(x - current) >= d.threshold;
    case compare_kind::strictly_above: return std::fabs(x - current) > d.threshold;
  }
  return false;
}

void write_at(param_id id, unsigned at, long double x, bool nearest) {
  const param_desc_t& d = describe(id);
  const write_cause_t cause(param_names[static_cast<std::size_t>(id)]);
  // The senders are given only a place, so the image must hold the new value before send_field()
  // runs.
  store_raw(d, at, fit_field(d, to_raw(d, x, nearest)));
  send_field(d, at);
  pause_ms(d.pause_ms);
}

}  // namespace

long double param_get(param_id id, int index) {
  const param_desc_t& d = describe(id);
  const int at = place_of(d, index);
  if (at < 0) return 0;
  return to_value(d, read_raw(d, static_cast<unsigned>(at)));
}

long double param_limit(param_id id, long double x) { return limit(describe(id), x); }

bool param_update(param_id id, long double x, int index) {
  const param_desc_t& d = describe(id);
  const int at = place_of(d, index);
  if (at < 0) return false;
  // Limited before the comparison: with an exact compare, asking for 9 where the limit is 5 and 5
  // is stored sends nothing.
  x = limit(d, x);
  if (!changed(d, x, to_value(d, read_raw(d, static_cast<unsigned>(at))))) return false;
  write_at(id, static_cast<unsigned>(at), x, true);
  return true;
}

long double param_set(param_id id, long double x, int index) {
  const param_desc_t& d = describe(id);
  if (place_of(d, index) < 0) return 0;
  param_update(id, x, index);
  // Gives back the limited request even when the change was too small to be stored, so param_get()
  // may return a different value.
  return limit(d, x);
}

// Writes even an unchanged value, and converts it without rounding to the nearest unit.
void param_write(param_id id, long double x, int index) {
  const param_desc_t& d = describe(id);
  const int at = place_of(d, index);
  if (at < 0) return;
  write_at(id, static_cast<unsigned>(at), limit(d, x), false);
}

}  // namespace drv
