/*
 * Converts raw fields of the shared live block into physical values on each call, with no caching,
 * so two getters may see different blocks if one arrives in between. Linear fields are described
 * by a scaled_t constant with offset, raw type and factor, and go through read(). Injection times
 * and most curve outputs are tick counts and go through tick_ms() instead. Per-cylinder and
 * per-type getters first work out which word of an array to read.
 */
#include "link/readings.h"

#include "link/conversions.h"
#include "link/params.h"
#include "link/readings_fields.h"

namespace drv {

namespace {

enum class raw_t : std::uint8_t { u8, u16, s16 };

// One scaled reading: raw field times factor.
struct scaled_t {
  unsigned offset;
  raw_t raw;
  long double factor;
};

// The raw type decides the sign: the word 0xFFF6 is 65526 as u16 but -10 as s16, which a factor of
// 0.1 turns into -1.0.
long double raw_value(unsigned offset, raw_t raw) {
  switch (raw) {
    case raw_t::u8: return rf::byte(offset);
    case raw_t::u16: return rf::word(offset);
    case raw_t::s16: return rf::sword(offset);
  }
  // Reached only with a value outside the enumerators; it keeps the result defined.
  return 0;
}

long double read(const scaled_t& f) { return raw_value(f.offset, f.raw) * f.factor; }

// Turns millibar counts into bar: raw 1013 reads as 1.013.
constexpr long double mbar = 0.001L;
constexpr long double adc_volt = 0.00122L;
constexpr long double tenth = 0.1L;

constexpr scaled_t gas_pressure{rf::gas_pressure, raw_t::u16, mbar};
constexpr scaled_t manifold_pressure{rf::manifold_pressure, raw_t::u16, mbar};
constexpr scaled_t diff_pressure{rf::diff_pressure, raw_t::u16, mbar};
constexpr scaled_t lambda_voltage{rf::lambda_voltage, raw_t::u16, adc_volt};
// This is the voltage at the converter, before get_supply_voltage() undoes the divider: raw 2000
// is 2.44 V here and 13.176 V there.
constexpr scaled_t supply_adc{rf::supply_voltage, raw_t::u16, adc_volt};
constexpr scaled_t gas_level_voltage{rf::gas_level_voltage, raw_t::u16, adc_volt};
constexpr scaled_t valve_delay{rf::valve_delay, raw_t::u8, tenth};
constexpr scaled_t return_timer{rf::return_timer, raw_t::u16, tenth};
constexpr scaled_t cor_p{rf::cor_p, raw_t::u16, tenth};
constexpr scaled_t cor_tr{rf::cor_tr, raw_t::u16, tenth};
constexpr scaled_t cor_tg{rf::cor_tg, raw_t::u16, tenth};
constexpr scaled_t cor_all{rf::cor_all, raw_t::u16, tenth};
constexpr scaled_t cor_diff_p{rf::cor_diff_p, raw_t::s16, tenth};
constexpr scaled_t obd_cor{rf::obd_cor, raw_t::s16, tenth};
constexpr scaled_t emission_cor{rf::emission_cor, raw_t::s16, tenth};
// Same word that vector_word() picks for type 1, but scaled as a percentage rather than as ticks.
constexpr scaled_t inj_time_vec_percent{rf::inj_time_vec_out, raw_t::s16, tenth};

// Fuel trims as the car reports them: 128 is no trim, one count 100/128 %.
long double trim_percent(std::uint8_t raw) { return (static_cast<int>(raw) - 128) * 0.78125L; }

// The 32-bit parameter takes unsigned words up to 65535 and negative signed words alike without
// changing their value.
long double tick_ms(std::int32_t ticks) { return ticks_to_ms(ticks, 1); }

// Offset of the word for type 1, 2 or 3 (any other type) of a vector output.
unsigned vector_word(unsigned first, unsigned type) {
  // Type 0 also falls through to the third word. With first = 0x66, types 1, 2 and 3 read 0x66,
  // 0x68 and 0x6A.
  const unsigned index = type == 1 ? 0 : type == 2 ? 1 : 2;
  return first + 2 * index;
}

long double vector_ms(unsigned first, unsigned type) {
  return tick_ms(rf::sword(vector_word(first, type)));
}

}  // namespace

long double get_inj_time(unsigned cylinder, bool petrol) {
  const unsigned first = petrol ? rf::petrol_inj : rf::gas_inj;
  // Words are two bytes apart, so petrol time of cylinder 3 is read at 0x06 + 2 * 2 = 0x0A.
  return tick_ms(rf::word(first + 2 * rf::cylinder_bit(cylinder)));
}

long double get_ref_inj_time(bool petrol) {
  return tick_ms(rf::word(petrol ? rf::ref_petrol_inj : rf::gas_inj));
}

std::uint32_t get_rpm() { return count_to_rpm(rf::word(rf::rpm_count), get_rpm_type()); }

// This bit and the next have opposite senses: bit 2 set means present, bit 3 set means a fault. A
// byte of 0x0C is therefore a signal that is present but faulty.
bool get_rpm_signal_present() { return (rf::byte(rf::rpm_signal) & 0x04) != 0; }
bool get_rpm_signal_fault_free() { return (rf::byte(rf::rpm_signal) & 0x08) == 0; }

std::uint16_t get_sequence_key(unsigned cylinder) {
  return rf::word(rf::sequence_keys + 2 * rf::cylinder_bit(cylinder));
}

std::int16_t get_gas_temp() { return rf::sword(rf::gas_temp); }
std::int16_t get_reducer_temp() { return rf::sword(rf::reducer_temp); }
long double get_gas_pressure() { return read(gas_pressure); }
long double get_manifold_pressure() { return read(manifold_pressure); }
long double get_diff_pressure() { return read(diff_pressure); }
long double get_lambda_voltage() { return read(lambda_voltage); }
// The supply goes through a 5.4:1 divider before the converter.
long double get_supply_voltage() { return read(supply_adc) * 5.4L; }
long double get_gas_level_voltage() { return read(gas_level_voltage); }
std::uint8_t get_gas_level() { return rf::byte(rf::tank_level); }
long double get_valve_delay_now() { return read(valve_delay); }
long double get_return_after_min_rpm_timer() { return read(return_timer); }

long double get_cor_p() { return read(cor_p); }
long double get_cor_tr() { return read(cor_tr); }
long double get_cor_tg() { return read(cor_tg); }
long double get_cor_all() { return read(cor_all); }
long double get_cor_diff_p() { return read(cor_diff_p); }
long double get_obd_cor() { return read(obd_cor); }
long double get_emission_cor() { return read(emission_cor); }
long double get_cor_short() { return trim_percent(rf::byte(rf::trim_short)); }
long double get_cor_long() { return trim_percent(rf::byte(rf::trim_long)); }

long double get_manifold_vec_output(unsigned type) { return vector_ms(rf::manifold_vec_out, type); }
long double get_difp_vec_output(unsigned type) { return vector_ms(rf::difp_vec_out, type); }
long double get_gas_pres_vec_output(unsigned type) { return vector_ms(rf::gas_pres_vec_out, type); }

long double get_inj_time_vec_output(unsigned type) {
  // Type 1 has to be caught first, because vector_ms() would convert the percentage as if it were
  // ticks.
  if (type == 1) return read(inj_time_vec_percent);
  return vector_ms(rf::inj_time_vec_out, type);
}

long double get_difp_offset_output() { return tick_ms(rf::sword(rf::difp_offset_out)); }
long double get_difp_min_inj_output() { return tick_ms(rf::sword(rf::difp_min_inj_out)); }

}  // namespace drv
