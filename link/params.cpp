/*
 * Routes named parameter calls to the descriptor table: macros stamp out most getters and setters,
 * each handing its param_id to param_get or param_set, where limiting, conversion, comparison and
 * sending happen. Functions that take an index, combine several bits or validate a raw code are
 * written by hand. Parameter values come from the shared param_image, whereas the service status
 * comes from readings and the version checks rest on the ident values. set_emission bypasses the
 * table, so it repeats the limit, compare, store and send order itself.
 */
#include "link/params.h"

#include <cmath>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/curve_store.h"
#include "link/numeric.h"
#include "link/param_table.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

namespace {

constexpr unsigned serial_word_1 = 0x86, serial_word_2 = 0x88;
constexpr unsigned lambda_type_offset = 0x8B;
constexpr unsigned service_status_offset = 0x87;
// These bytes also carry table flags: 0x21E holds silent_mode in bit 4, and 0x21F holds turbo in
// bit 5 and fuel_type in bit 6. Writes must therefore change single bits and keep the rest.
constexpr unsigned emission_on_byte = 0x21E, emission_high_byte = 0x21F;
constexpr unsigned valvetronic_byte_1 = 0x21F, valvetronic_byte_2 = 0x21D;
constexpr unsigned heat_bit_byte = 0x221, heat_rpm_word = 0x2CC;

// Lambda voltage scales by lambda type. A type the tables do not know reads
// the full 0-5 V input range.
constexpr long double lambda_min_table[5] = {0, 0, 0, 0.8L, 1.5L};
constexpr long double lambda_max_table[5] = {1, 1, 5, 1.6L, 4.0L};
constexpr unsigned lambda_fallback_type = 2;

// Gives an index that is valid for both voltage tables: types 0 to 4 select their own row, and 5
// to 255 fall back to row 2. The bound must follow the table length.
unsigned lambda_row() {
  const unsigned t = param_image[lambda_type_offset];
  return t < 5 ? t : lambda_fallback_type;
}

}  // namespace

std::uint16_t get_hw_code() { return ident_hw_code; }
std::uint16_t get_sw_version() { return ident_sw_version; }
bool has_blow_pressure_option() { return get_sw_version() >= 3; }
bool has_heat_power_option() { return get_sw_version() >= 4; }
bool has_obd_invert_option() { return get_sw_version() >= 4; }
bool has_obd() { return get_hw_code() >= 2; }
bool has_ext_relay() { return get_hw_code() != 3; }

// The shift keeps only the low 16 bits of the sum, so a carry is lost and the lower half of the
// result is zero. Words 0xFFFF and 0x0002 add up to 0x10001 and give 0x00010000.
std::uint32_t get_serial_number() {
  const std::uint32_t sum = static_cast<std::uint32_t>(le_word(&param_image[serial_word_1])) +
                            le_word(&param_image[serial_word_2]);
  return sum << 16;
}

// Offset 0x87 is taken from readings here; the same offset in param_image is the high byte of the
// first serial word.
std::uint8_t get_service_status_byte() { return readings[service_status_offset]; }
long double lambda_min_voltage() { return lambda_min_table[lambda_row()]; }
long double lambda_max_voltage() { return lambda_max_table[lambda_row()]; }

// The plain accessors, each a thin wrapper over its table entry.
#define TALVOR_GET(type, name) \
  type get_##name() { return static_cast<type>(param_get(param_id::name)); }
// Returns what param_set accepted, not what the caller passed: set_beep_time(40) stores and
// returns 30.
#define TALVOR_SET(type, arg, name) \
  type set_##name(arg x) { return static_cast<type>(param_set(param_id::name, x)); }
#define TALVOR_CODE(name) TALVOR_GET(std::uint8_t, name) TALVOR_SET(std::uint8_t, int, name)
#define TALVOR_FLAG(name)          \
  TALVOR_GET(bool, name)           \
  bool set_##name(bool on) {       \
    param_set(param_id::name, on); \
    return on;                     \
  }
#define TALVOR_SBYTE(name) TALVOR_GET(int, name) TALVOR_SET(int, int, name)
// The setter takes 32 bits so that out-of-range values reach the limiter instead of wrapping: -1
// becomes 0 and 70000 becomes 65535.
#define TALVOR_WORD(name) \
  TALVOR_GET(std::uint16_t, name) TALVOR_SET(std::uint16_t, std::int32_t, name)
// The setter returns its argument untouched, so only the getter shows rounding or limiting.
// set_off_pressure(1.2344) stores 1234 and returns 1.2344, while the getter then reads about
// 1.234.
#define TALVOR_VALUE(name)        \
  TALVOR_GET(long double, name)   \
  double set_##name(double x) {   \
    param_set(param_id::name, x); \
    return x;                     \
  }
#define TALVOR_RPM(name)                      \
  TALVOR_GET(std::uint32_t, name)             \
  std::uint32_t set_##name(std::uint32_t x) { \
    param_set(param_id::name, x);             \
    return x;                                 \
  }

// Names listed with TALVOR_GET alone have setters with companion effects, as set_cylinder_time
// also updates word 0x1ba. A plain generated setter would lose them.
TALVOR_GET(std::uint8_t, rpm_type)
TALVOR_GET(std::uint8_t, rpm_signal)
TALVOR_VALUE(rpm_signal_voltage)
TALVOR_FLAG(turbo)
TALVOR_CODE(injector_count)
TALVOR_FLAG(fuel_type)
TALVOR_VALUE(min_inj)
TALVOR_VALUE(peak)
TALVOR_VALUE(hold)

TALVOR_RPM(switch_rpm)
TALVOR_SBYTE(switch_temp)
TALVOR_GET(long double, cylinder_time)
TALVOR_VALUE(on_delay)
TALVOR_WORD(fill_delay)
TALVOR_VALUE(off_pressure)
TALVOR_VALUE(off_delay)
TALVOR_GET(bool, min_rpm_on)
TALVOR_RPM(min_rpm)
TALVOR_GET(bool, return_after_min_rpm)
TALVOR_VALUE(return_after_min_rpm_time)
TALVOR_GET(bool, max_rpm_on)
TALVOR_RPM(max_rpm)
TALVOR_GET(bool, max_inj_on)
TALVOR_GET(std::uint16_t, max_inj)
TALVOR_GET(bool, gas_start)

TALVOR_CODE(gas_temp_sensor)
TALVOR_CODE(reducer_temp_sensor)
TALVOR_CODE(pressure_sensor)
TALVOR_CODE(map_sensor_type)
TALVOR_CODE(lambda_type)
TALVOR_GET(std::uint8_t, level_sensor)
TALVOR_FLAG(level_sensor_negative)
TALVOR_FLAG(indicator_powered)
TALVOR_WORD(ref_time)

TALVOR_GET(std::uint8_t, switch_brightness)
TALVOR_CODE(beep_time)
TALVOR_FLAG(silent_mode)
TALVOR_FLAG(beep_when_gas_on)
TALVOR_FLAG(beep_when_sw_click)
TALVOR_FLAG(beep_when_error)
TALVOR_CODE(beeps_when_empty)
TALVOR_WORD(errors_beep)

TALVOR_WORD(switch_filter)
TALVOR_FLAG(rpm_cut_inj_cut)
TALVOR_CODE(ext_relay)
TALVOR_GET(bool, accel_rich_on)
TALVOR_VALUE(accel_rich)
TALVOR_VALUE(extra_inj)

TALVOR_FLAG(inj_heat)
TALVOR_SBYTE(adv_temp_heat)
TALVOR_VALUE(adv_heat_t)
TALVOR_VALUE(adv_heat_normal)
TALVOR_VALUE(adv_heat_low)
TALVOR_CODE(heat_power)
TALVOR_FLAG(adv7)
TALVOR_VALUE(filter_step)
TALVOR_VALUE(mazda_min_inj)
TALVOR_VALUE(mazda_max_inj)
TALVOR_RPM(mazda_min_rpm)

TALVOR_VALUE(main_offset)
TALVOR_VALUE(work_pressure)

TALVOR_FLAG(gas_auto_on)
TALVOR_WORD(emu_switch_on)

TALVOR_FLAG(blow_pressure)
TALVOR_FLAG(fast_cutoff)
TALVOR_VALUE(max_inj_time)
TALVOR_VALUE(gas_inj_delay)
TALVOR_VALUE(disturb_inj)
TALVOR_VALUE(max_psys_corr)
TALVOR_CODE(cur_sens)
TALVOR_FLAG(inj_time_switch)
TALVOR_VALUE(sw_inj_time)
TALVOR_WORD(emu_switch_off)
TALVOR_VALUE(emis_cor_h)
TALVOR_VALUE(emis_cor_l)
TALVOR_VALUE(emis_lambda_l)
TALVOR_VALUE(emis_lambda_h)
TALVOR_VALUE(emis_min_inj)
TALVOR_VALUE(emis_max_inj)

#undef TALVOR_GET
#undef TALVOR_SET
#undef TALVOR_CODE
#undef TALVOR_FLAG
#undef TALVOR_SBYTE
#undef TALVOR_WORD
#undef TALVOR_VALUE
#undef TALVOR_RPM

std::uint8_t get_injector_type() {
  // Reading never writes: a code no list knows reads as custom and stays
  // stored until the fitter picks a type.
  const auto type = param_image[describe(param_id::injector_type).offset];
  return type >= 24 ? 0 : type;
}

long double get_level_point(int point) { return param_get(param_id::level_point, point); }
// The value goes before the index in param_set, and swapped arguments would still compile. Point 3
// lies at 0x176 + 2 * 2 = 0x17A; 5 V converts to 4096 and is held at the raw ceiling of 4095, yet
// 5 is returned.
double set_level_point(int point, double volt) {
  param_set(param_id::level_point, volt, point);
  return volt;
}

long double get_inj_offset(int injector) { return param_get(param_id::inj_offset, injector); }
double set_inj_offset(int injector, double ms) {
  param_set(param_id::inj_offset, ms, injector);
  return ms;
}

// The first entry belongs to injector 2, so injector 5 is read from 0x97 + 3 = 0x9A.
std::uint8_t get_injector_order(int injector) {
  return static_cast<std::uint8_t>(param_get(param_id::injector_order, injector));
}
std::uint8_t set_injector_order(int injector, int place) {
  return static_cast<std::uint8_t>(param_set(param_id::injector_order, place, injector));
}

bool get_valvetronic() {
  return !image_bit(valvetronic_byte_1, 7) && !image_bit(valvetronic_byte_2, 3);
}

// Packs two independent settings into 0 to 3: the bit adds 1 and any nonzero rpm word adds 2, so a
// set bit with a zero word gives 1.
std::uint8_t get_heat_mode() {
  const bool rpm_set = le_word(&param_image[heat_rpm_word]) != 0;
  return static_cast<std::uint8_t>(image_bit(heat_bit_byte, 3) + 2 * rpm_set);
}

std::uint8_t get_emission() {
  // The on bit decides first; while it is clear the high bit has no influence on the result.
  if (!image_bit(emission_on_byte, 7)) return 0;
  return static_cast<std::uint8_t>(1 + image_bit(emission_high_byte, 0));
}

std::uint8_t set_emission(int mode) {
  const write_cause_t cause("emission");
  const auto m = static_cast<std::uint8_t>(std::trunc(clamp(mode, 0, 2)));
  // An unchanged mode returns before the image is touched, so no frame is sent.
  if (m == get_emission()) return m;
  auto& on = param_image[emission_on_byte];
  auto& high = param_image[emission_high_byte];
  // Mode 1 sets the on bit and clears the high bit, mode 2 sets both, and mode 0 clears both.
  on = static_cast<std::uint8_t>(m != 0 ? on | 0x80 : on & ~0x80);
  high = static_cast<std::uint8_t>(m == 2 ? high | 0x01 : high & ~0x01);
  // Both bytes share word 0x21E / 2 = 0x10F, so one write carries the whole mode. It must follow
  // both assignments, or the frame would carry a stale bit.
  write_param_word(emission_on_byte / 2);
  return m;
}

}  // namespace drv
