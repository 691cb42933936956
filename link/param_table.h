// The plain controller parameters as data: where each one lives in the
// parameter image, how it converts, how a setter limits, compares, sends and
// pauses. The named getters and setters of params.h read this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace drv {

enum class field_kind : std::uint8_t { u8, s8, u16, s16, bits };
enum class value_kind : std::uint8_t { raw, scaled, ms, rpm, hold };
enum class compare_kind : std::uint8_t { exact, at_least, strictly_above };

struct param_desc_t {
  std::uint16_t offset = 0;  // byte (low byte of a word); first entry when indexed
  field_kind field = field_kind::u8;
  std::uint8_t bit = 0;      // bit fields: lowest bit and width within the byte
  std::uint8_t width = 0;
  bool inverted = false;     // one-bit flag that reads 1 when the bit is clear
  value_kind value = value_kind::raw;
  double scale = 1;          // getter: raw x scale
  double factor = 1;         // setter: raw = x x factor
  int tick_flag = 0;
  compare_kind compare = compare_kind::exact;
  double threshold = 0;
  // Limit of the argument before conversion (codes and plain integers).
  std::int32_t limit_lo = 0;
  std::int32_t limit_hi = 0;
  std::int32_t raw_max = 0;  // a lower ceiling than the field's own, 0 for none
  std::uint8_t pause_ms = 5;
  // Indexed parameters: valid indices, byte distance between entries, and
  // whether an index outside is clamped into range or refused.
  std::uint8_t index_lo = 0;
  std::uint8_t index_hi = 0;
  std::uint8_t stride = 0;
  bool index_refused = false;

  constexpr param_desc_t no_pause() const {
    param_desc_t d = *this;
    d.pause_ms = 0;
    return d;
  }
  // Strictly-greater comparison.
  constexpr param_desc_t strict() const {
    param_desc_t d = *this;
    d.compare = compare_kind::strictly_above;
    return d;
  }
  constexpr param_desc_t indexed(std::uint8_t lo, std::uint8_t hi, std::uint8_t step,
                                 bool refused = false) const {
    param_desc_t d = *this;
    d.index_lo = lo;
    d.index_hi = hi;
    d.stride = step;
    d.index_refused = refused;
    return d;
  }
  constexpr param_desc_t up_to(std::int32_t hi) const {
    param_desc_t d = *this;
    d.limit_hi = hi;
    return d;
  }
  constexpr param_desc_t raw_ceiling(std::int32_t max) const {
    param_desc_t d = *this;
    d.raw_max = max;
    return d;
  }
};

namespace param_desc {

constexpr param_desc_t code(std::uint16_t at, std::int32_t lo = 0, std::int32_t hi = 255) {
  param_desc_t d;
  d.offset = at;
  d.limit_lo = lo;
  d.limit_hi = hi;
  return d;
}
constexpr param_desc_t highest(std::uint16_t at, std::int32_t hi) { return code(at, 0, hi); }
constexpr param_desc_t sbyte(std::uint16_t at) {
  param_desc_t d = code(at, -128, 127);
  d.field = field_kind::s8;
  return d;
}
constexpr param_desc_t word(std::uint16_t at) {
  param_desc_t d = code(at, 0, 65535);
  d.field = field_kind::u16;
  return d;
}
constexpr param_desc_t bits(std::uint16_t byte, std::uint8_t bit, std::uint8_t width) {
  param_desc_t d = code(byte, 0, (1 << width) - 1);
  d.field = field_kind::bits;
  d.bit = bit;
  d.width = width;
  return d;
}
constexpr param_desc_t flag(std::uint16_t byte, std::uint8_t bit) { return bits(byte, bit, 1); }
constexpr param_desc_t inverted_flag(std::uint16_t byte, std::uint8_t bit) {
  param_desc_t d = flag(byte, bit);
  d.inverted = true;
  return d;
}
constexpr param_desc_t scaled(std::uint16_t at, double scale, double factor, double threshold,
                              bool is_signed = false) {
  param_desc_t d;
  d.offset = at;
  d.field = is_signed ? field_kind::s16 : field_kind::u16;
  d.value = value_kind::scaled;
  d.scale = scale;
  d.factor = factor;
  d.compare = compare_kind::at_least;
  d.threshold = threshold;
  return d;
}
constexpr param_desc_t ms(std::uint16_t at, int tick_flag, double threshold,
                          bool is_signed = false) {
  param_desc_t d = scaled(at, 1, 1, threshold, is_signed);
  d.value = value_kind::ms;
  d.tick_flag = tick_flag;
  return d;
}
constexpr param_desc_t rpm(std::uint16_t at) {
  param_desc_t d = scaled(at, 1, 1, 10);
  d.value = value_kind::rpm;
  return d;
}
constexpr param_desc_t hold(std::uint16_t at) {
  param_desc_t d = scaled(at, 1, 0.29, 0.1);
  d.value = value_kind::hold;
  return d;
}

}  // namespace param_desc

// name, descriptor. The order is the order of param_id.
#define TALVOR_PLAIN_PARAMS(X)                                                   \
  /* car set-up */                                                               \
  X(rpm_type, highest(0x7D, 6))                                                  \
  X(rpm_signal, bits(0x221, 0, 2).up_to(2))                                      \
  X(rpm_signal_voltage, scaled(0x2D6, 0.00390625, 256, 0.01))                    \
  X(turbo, flag(0x21F, 5))                                                       \
  X(injector_count, code(0x85))                                                  \
  X(fuel_type, flag(0x21F, 6).no_pause())                                        \
  X(injector_type, highest(0x83, 23))                                            \
  X(min_inj, ms(0x156, 0, 0.05))                                                 \
  X(peak, ms(0x15A, 0, 0.05))                                                    \
  X(hold, hold(0x158))                                                           \
  /* switch-over to gas and back to petrol */                                    \
  X(switch_rpm, rpm(0x16A))                                                      \
  X(switch_temp, sbyte(0x17))                                                    \
  X(cylinder_time, scaled(0x188, 1 / 100.001, 100.001, 0.01))                    \
  X(on_delay, scaled(0x150, 1 / 10.0001, 10.0001, 0.01))                         \
  X(fill_delay, word(0x152))                                                     \
  X(off_pressure, scaled(0x170, 0.001, 1000, 0.01))                              \
  X(off_delay, scaled(0x172, 0.01, 100, 0.01))                                   \
  X(min_rpm_on, flag(0x21D, 2))                                                  \
  X(min_rpm, rpm(0x16E))                                                         \
  X(return_after_min_rpm, flag(0x224, 5))                                        \
  X(return_after_min_rpm_time, scaled(0x1D8, 0.1, 10, 0.08))                     \
  X(max_rpm_on, flag(0x21C, 6))                                                  \
  X(max_rpm, rpm(0x16C))                                                         \
  X(max_inj_on, flag(0x228, 7))                                                  \
  X(max_inj, word(0x182))                                                        \
  X(gas_start, flag(0x220, 5))                                                   \
  /* sensors and tank level */                                                   \
  X(gas_temp_sensor, highest(0x7E, 7))                                           \
  X(reducer_temp_sensor, highest(0x7F, 7))                                       \
  X(pressure_sensor, highest(0x80, 5))                                           \
  X(map_sensor_type, highest(0x81, 6))                                           \
  X(lambda_type, highest(0x8B, 4))                                               \
  X(level_sensor, highest(0x82, 9))                                              \
  X(level_point, scaled(0x176, 0.00122, 819.2, 0.01).raw_ceiling(4095).indexed(1, 4, 2)) \
  X(level_sensor_negative, inverted_flag(0x21C, 4))                              \
  X(indicator_powered, flag(0x21C, 2))                                           \
  X(ref_time, word(0x17E))                                                       \
  /* fuel switch and beeps */                                                    \
  X(switch_brightness, code(0x92, 50, 255))                                      \
  X(beep_time, code(0x91, 3, 30))                                                \
  X(silent_mode, flag(0x21E, 4))                                                 \
  X(beep_when_gas_on, flag(0x224, 0))                                            \
  X(beep_when_sw_click, flag(0x224, 1))                                          \
  X(beep_when_error, flag(0x224, 2))                                             \
  X(beeps_when_empty, code(0x9E))                                                \
  X(errors_beep, word(0x1DC))                                                    \
  /* functions */                                                                \
  X(switch_filter, word(0x2D4))                                                  \
  X(rpm_cut_inj_cut, flag(0x220, 2))                                             \
  X(ext_relay, highest(0x96, 14))                                                \
  X(accel_rich_on, flag(0x225, 0))                                               \
  X(accel_rich, scaled(0x2D8, 0.01, 100, 0.01).strict())                         \
  X(extra_inj, scaled(0x15E, 0.01, 100, 0.01).strict())                          \
  /* heating and extras */                                                       \
  X(inj_heat, flag(0x21C, 5))                                                    \
  X(adv_temp_heat, sbyte(0x19))                                                  \
  X(adv_heat_t, scaled(0x18A, 0.1, 10, 0.1))                                     \
  X(adv_heat_normal, ms(0x2CE, 0, 0.01))                                         \
  X(adv_heat_low, ms(0x18C, 0, 0.01))                                            \
  X(heat_power, bits(0x225, 3, 4))                                               \
  X(adv7, flag(0x220, 3))                                                        \
  X(filter_step, ms(0x194, 0, 0.01))                                             \
  X(mazda_min_inj, ms(0x198, 1, 0.01))                                           \
  X(mazda_max_inj, ms(0x192, 1, 0.01))                                           \
  X(mazda_min_rpm, rpm(0x196))                                                   \
  /* adaptation */                                                               \
  X(main_offset, ms(0x13A, 1, 0.01, true))                                       \
  X(work_pressure, scaled(0x164, 0.001, 1000, 0.01))                             \
  /* diagnostic page */                                                          \
  X(gas_auto_on, flag(0x21D, 4).no_pause())                                      \
  X(inj_offset, ms(0x1BC, 1, 0.01, true).no_pause().indexed(1, 8, 2))            \
  X(injector_order, code(0x97).no_pause().indexed(2, 8, 1, true))                \
  X(emu_switch_on, word(0x188))                                                  \
  /* advanced tab */                                                             \
  X(blow_pressure, flag(0x220, 0).no_pause())                                    \
  X(fast_cutoff, flag(0x224, 7).no_pause())                                      \
  X(max_inj_time, ms(0x186, 0, 0.01).no_pause())                                 \
  X(gas_inj_delay, ms(0x168, 0, 0.01).no_pause())                                \
  X(disturb_inj, ms(0x15E, 1, 0.01).no_pause())                                  \
  X(max_psys_corr, scaled(0x162, 0.001, 1000, 0.01).no_pause())                  \
  X(cur_sens, code(0x90).no_pause())                                             \
  X(inj_time_switch, flag(0x221, 2).no_pause())                                  \
  X(sw_inj_time, ms(0x1B8, 1, 0.01).no_pause())                                  \
  X(emu_switch_off, word(0x1BA))                                                 \
  X(emis_cor_h, scaled(0x14A, 0.1, 10, 0.1, true).no_pause())                    \
  X(emis_cor_l, scaled(0x14C, 0.1, 10, 0.1, true).no_pause())                    \
  X(emis_lambda_l, scaled(0x1D2, 0.00122, 819.2, 0.01).no_pause())               \
  X(emis_lambda_h, scaled(0x1D0, 0.00122, 819.2, 0.01).no_pause())               \
  X(emis_min_inj, ms(0x1CC, 1, 0.01).no_pause())                                 \
  X(emis_max_inj, ms(0x1CE, 1, 0.01).no_pause())

enum class param_id : std::uint8_t {
#define TALVOR_PARAM_ID(name, desc) name,
  TALVOR_PLAIN_PARAMS(TALVOR_PARAM_ID)
#undef TALVOR_PARAM_ID
};

inline constexpr std::array param_table = {
#define TALVOR_PARAM_DESC(name, desc) [] { using namespace param_desc; return desc; }(),
    TALVOR_PLAIN_PARAMS(TALVOR_PARAM_DESC)
#undef TALVOR_PARAM_DESC
};

inline constexpr std::array param_names = {
#define TALVOR_PARAM_NAME(name, desc) #name,
    TALVOR_PLAIN_PARAMS(TALVOR_PARAM_NAME)
#undef TALVOR_PARAM_NAME
};

constexpr const param_desc_t& describe(param_id id) {
  return param_table[static_cast<std::size_t>(id)];
}

// The table-driven accessor engine. `index` matters for indexed parameters
// only. Values are in engineering units (codes and flags as their integer).

// The getter: reads and converts, no side effects.
long double param_get(param_id id, int index = 0);
// The common setter: limits, compares with the getter, and only on a change
// stores, sends one frame and pauses. Returns the limited argument.
long double param_set(param_id id, long double x, int index = 0);
// Stores, sends and pauses without comparing (companion and preset writes),
// converting toward zero as the presets' tables were made; the common
// setter converts to the nearest unit.
void param_write(param_id id, long double x, int index = 0);
// The argument as the setter limits it (codes and plain integers).
long double param_limit(param_id id, long double x);
// The common setter without its result: true when it stored and sent.
bool param_update(param_id id, long double x, int index = 0);

}  // namespace drv
