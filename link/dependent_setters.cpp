// Setters that keep related fields consistent: the rpm re-encoding, the
// injector and level-sensor presets and the companion writes.
#include <cmath>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/curve_store.h"
#include "link/map_axes.h"
#include "link/numeric.h"
#include "link/param_table.h"
#include "link/params.h"
#include "link/pause.h"
#include "link/progress.h"
#include "link/senders.h"
#include "link/write_confirm.h"

namespace drv {

// Slots 0 to 7 hold rpm axis points 1 to 8, followed by the switch, minimum, maximum and mazda
// slots. The values are in rpm, not in the stored encoding, and stay here between the save and
// restore calls of preserve_rpm_params.
std::array<std::uint32_t, 12> saved_rpm_params{};

namespace {

constexpr unsigned setter_pause_ms = 5;
constexpr unsigned rpm_axis_points = 8;
enum saved_slot : unsigned { switch_slot = 8, min_slot, max_slot, mazda_slot };

constexpr unsigned rpm_signal_mode_word = 0x1DA;
constexpr std::uint16_t rpm_signal_mode_value = 2;
constexpr unsigned valvetronic_byte_1 = 0x21F, valvetronic_byte_2 = 0x21D;
constexpr unsigned level_flags_byte = 0x21C;
constexpr unsigned brightness_steps_byte = 0x93;
constexpr unsigned brightness_step = 50;
constexpr unsigned min_rpm_word = 0x16E, max_rpm_word = 0x16C;
constexpr unsigned max_inj_ticks_word = 0x180;
constexpr unsigned emu_switch_off_word = 0x1BA, cylinder_time_word = 0x188;
constexpr unsigned heat_bit_byte = 0x221, heat_rpm_word = 0x2CC;
constexpr std::uint32_t heat_rpm = 1200;
constexpr unsigned manifold_vec_type1 = 0x23A;
constexpr int vector_tick_flag = 1;

constexpr std::uint8_t injector_type_count = 24;
constexpr std::uint16_t max_inj_on_change = 50;
constexpr double gas_start_off_delay = 0.1;
constexpr double accel_rich_on_value = 10;
constexpr double return_time_minimum = 1.0;
constexpr double valvetronic_off_pressure[2] = {0.5, 1.2001};  // off, on
constexpr int valvetronic_map_sensor[2] = {6, 1};

struct injector_preset_t {
  double min_inj, peak, hold;
};
// Indexed directly by injector type. Row 0 only keeps the numbering aligned, as set_injector_type
// returns before using it.
constexpr injector_preset_t injector_presets[injector_type_count] = {
    {0, 0, 0},      {1.2, 4.0, 35}, {1.3, 4.1, 35}, {1.4, 4.2, 35}, {1.5, 4.3, 36}, {1.6, 4.4, 36},
    {1.9, 4.5, 38}, {1.8, 4.2, 36}, {1.7, 4.0, 37}, {2.4, 4.6, 38}, {2.3, 4.5, 37}, {2.2, 4.4, 36},
    {1.8, 4.0, 36}, {1.9, 4.2, 37}, {2.0, 4.0, 36}, {1.3, 3.8, 38}, {1.2, 3.7, 36}, {1.6, 4.2, 38},
    {1.1, 3.8, 34}, {2.5, 4.5, 35}, {2.5, 3.5, 38}, {2.0, 3.5, 35}, {3.3, 4.5, 40}, {3.2, 4.0, 40}};

// negative is 1 in the rows whose points fall from first to last. set_level_sensor stores it
// inverted.
struct level_preset_t {
  long double points[4];
  std::uint8_t negative, powered;
};
constexpr level_preset_t level_presets[10] = {{{0, 0, 0, 0}, 0, 0},
                                              {{0.12L, 0.22L, 0.30L, 0.35L}, 0, 0},
                                              {{0.35L, 0.30L, 0.22L, 0.12L}, 1, 0},
                                              {{2.0L, 2.6L, 3.0L, 4.3L}, 0, 0},
                                              {{4.3L, 3.0L, 2.6L, 2.0L}, 1, 0},
                                              {{2.5L, 3.5L, 4.0L, 4.2L}, 0, 1},
                                              {{4.2L, 4.0L, 3.5L, 2.5L}, 1, 1},
                                              {{4.85L, 4.6L, 4.2L, 3.7L}, 1, 1},
                                              {{4.9L, 4.7L, 4.3L, 2.8L}, 1, 0},
                                              {{4.9L, 4.7L, 4.3L, 2.8L}, 1, 0}};

// Manifold-pressure vector (type 1) in ms while valvetronic is off.
constexpr double valvetronic_vector[rpm_axis_points] = {-0.1, 0.2, 0.6, 0.8, 1.0, 1.2, 1.4, 1.5};

// Changes only the image. The caller must send the word afterwards, which lets several bits of one
// word share a frame.
void set_bit(unsigned byte, unsigned bit, bool on) {
  auto& b = param_image[byte];
  b = static_cast<std::uint8_t>(on ? b | (1u << bit) : b & ~(1u << bit));
}

void send_word_at(unsigned byte) { write_param_word(static_cast<std::uint16_t>(byte / 2)); }

void store_word_and_send(unsigned byte, std::uint16_t value) {
  write_image_word(byte, value, setter_pause_ms);
}

}  // namespace

// Call with true before a change to the rpm encoding and with false after it: the setters then
// store the same rpm values again under the new encoding. Restoring takes 12 progress steps, 8
// axis points and 4 single values, which callers must include in their totals.
void preserve_rpm_params(bool save) {
  if (save) {
    for (unsigned i = 1; i <= rpm_axis_points; ++i) saved_rpm_params[i - 1] = get_rpm_axis(i);
    saved_rpm_params[switch_slot] = get_switch_rpm();
    // Saved only while the limit is switched on; otherwise the slot keeps an older value. The
    // restore tests the same switch, so the switches must not change between the two calls.
    if (get_min_rpm_on()) saved_rpm_params[min_slot] = get_min_rpm();
    if (get_max_rpm_on()) saved_rpm_params[max_slot] = get_max_rpm();
    saved_rpm_params[mazda_slot] = get_mazda_min_rpm();
    return;
  }
  for (unsigned i = 1; i <= rpm_axis_points; ++i) {
    set_rpm_axis(i, saved_rpm_params[i - 1]);
    progress_step();
  }
  set_switch_rpm(saved_rpm_params[switch_slot]);
  progress_step();
  set_mazda_min_rpm(saved_rpm_params[mazda_slot]);
  progress_step();
  if (get_min_rpm_on()) set_min_rpm(saved_rpm_params[min_slot]);
  // Steps even when the limit was skipped, so the total stays at 12.
  progress_step();
  if (get_max_rpm_on()) set_max_rpm(saved_rpm_params[max_slot]);
  progress_step();
}

std::uint8_t set_rpm_type(int type) {
  const write_cause_t cause("rpm_type");
  const auto x = static_cast<std::uint8_t>(param_limit(param_id::rpm_type, type));
  if (x == get_rpm_type()) return x;
  // 13 steps: one for the type write and 12 for the restore.
  progress_start(0, 13);
  // The values must be read while the old type is still stored, or they would be decoded with the
  // wrong type.
  preserve_rpm_params(true);
  param_write(param_id::rpm_type, x);
  progress_step();
  preserve_rpm_params(false);
  return x;
}

std::uint8_t set_rpm_signal(int kind) {
  const write_cause_t cause("rpm_signal");
  const auto x = static_cast<std::uint8_t>(param_limit(param_id::rpm_signal, kind));
  if (x == get_rpm_signal()) return x;
  // 14 steps: the signal write, the mode word and the 12 of the restore. The mode word counts even
  // when it already holds its value and is not sent.
  progress_start(0, 14);
  preserve_rpm_params(true);
  param_write(param_id::rpm_signal, x);
  progress_step();
  if (le_word(&param_image[rpm_signal_mode_word]) != rpm_signal_mode_value) {
    store_word_and_send(rpm_signal_mode_word, rpm_signal_mode_value);
  }
  progress_step();
  preserve_rpm_params(false);
  return x;
}

bool set_valvetronic(bool on) {
  const write_cause_t cause("valvetronic");
  if (on == get_valvetronic()) return on;
  // Both bits are stored inverted, so switching on clears them. They lie in different words, 0x10F
  // and 0x10E, and therefore need two frames.
  set_bit(valvetronic_byte_1, 7, !on);
  set_bit(valvetronic_byte_2, 3, !on);
  // 12 steps: two switch words, the off pressure, the sensor type and 8 vector points.
  progress_start(0, 12);
  send_word_at(valvetronic_byte_1);
  pause_ms(setter_pause_ms);
  progress_step();
  send_word_at(valvetronic_byte_2);
  pause_ms(setter_pause_ms);
  progress_step();
  set_off_pressure(valvetronic_off_pressure[on]);
  progress_step();
  set_map_sensor_type(valvetronic_map_sensor[on]);
  progress_step();
  // Counts down from point 8 and stops after point 1, before the unsigned counter could wrap below
  // zero.
  for (unsigned point = rpm_axis_points; point >= 1; --point) {
    // Switching on overwrites the vector with zeros, and switching off loads the table. Values set
    // by hand before the change are not kept.
    const double ms = on ? 0.0 : valvetronic_vector[point - 1];
    const auto ticks = static_cast<std::int16_t>(
        clamp(ms_to_ticks(static_cast<float>(ms), vector_tick_flag), -32768, 32767));
    // The vector is stored in units of 10 ticks, and the integer division drops the rest toward
    // zero: -128 ticks become -12.
    write_image_sbyte(manifold_vec_type1 + point - 1, ticks / 10, setter_pause_ms);
    progress_step();
  }
  return on;
}

std::uint8_t set_injector_type(int type) {
  const write_cause_t cause("injector_type");
  // A type outside the table becomes 0 instead of the nearest valid one, so 30 selects 0, not 23.
  const auto x = static_cast<std::uint8_t>(type < 0 || type >= injector_type_count ? 0 : type);
  if (x == param_image[describe(param_id::injector_type).offset]) return x;
  param_write(param_id::injector_type, x);
  // Type 0 has no preset, so the injection minimum, peak and hold keep their present values. Type
  // 9, by contrast, sets 2.4, 4.6 and 38.
  if (x == 0) return 0;
  const injector_preset_t& p = injector_presets[x];
  set_min_inj(p.min_inj);
  set_peak(p.peak);
  set_hold(p.hold);
  return x;
}

std::uint8_t set_level_sensor(int type) {
  const write_cause_t cause("level_sensor");
  const auto x = static_cast<std::uint8_t>(param_limit(param_id::level_sensor, type));
  if (x == get_level_sensor()) return x;
  param_write(param_id::level_sensor, x);
  if (x == 0) return 0;
  // The table has 10 rows, so the limit of this parameter must stay within 0..9. A new sensor type
  // needs its row added here first.
  const level_preset_t& p = level_presets[x];
  for (int point = 1; point <= 4; ++point) {
    set_level_point(point, static_cast<double>(p.points[point - 1]));
  }
  // Both flags share byte 0x21C, so one frame carries them. Type 6 falls and is powered: bit 4 is
  // cleared and bit 2 is set.
  set_bit(level_flags_byte, 4, p.negative == 0);
  set_bit(level_flags_byte, 2, (p.powered & 1) != 0);
  send_word_at(level_flags_byte);
  pause_ms(setter_pause_ms);
  return x;
}

std::uint8_t set_switch_brightness(int brightness) {
  const write_cause_t cause("switch_brightness");
  const auto x = static_cast<std::uint8_t>(param_limit(param_id::switch_brightness, brightness));
  if (!param_update(param_id::switch_brightness, x)) return x;
  // A companion byte holds the brightness in whole steps of 50, rounded down: 120 gives 2 and 49
  // gives 0. It is rewritten only when the brightness itself changed.
  param_image[brightness_steps_byte] = static_cast<std::uint8_t>(x / brightness_step);
  write_param_byte(brightness_steps_byte);
  pause_ms(setter_pause_ms);
  return x;
}

bool set_gas_start(bool on) {
  const write_cause_t cause("gas_start");
  // The off delay is set only on the change to on; switching off leaves it as it is.
  if (param_update(param_id::gas_start, on) && on) set_off_delay(gas_start_off_delay);
  return on;
}

bool set_accel_rich_on(bool on) {
  const write_cause_t cause("accel_rich_on");
  if (on == get_accel_rich_on()) return on;
  const param_desc_t& d = describe(param_id::accel_rich_on);
  // The bit enters the image here, but its word is sent only after the enrichment value has been
  // set, so the switch goes out last.
  set_bit(d.offset, d.bit, on);
  if (on) set_accel_rich(accel_rich_on_value);
  send_word_at(d.offset);
  pause_ms(setter_pause_ms);
  return on;
}

bool set_min_rpm_on(bool on) {
  const write_cause_t cause("min_rpm_on");
  // Switching off also zeroes the stored limit. Switching on does not bring the old one back, so
  // the caller has to set it.
  if (param_update(param_id::min_rpm_on, on) && !on) store_word_and_send(min_rpm_word, 0);
  return on;
}

bool set_max_rpm_on(bool on) {
  const write_cause_t cause("max_rpm_on");
  if (param_update(param_id::max_rpm_on, on) && !on) store_word_and_send(max_rpm_word, 0);
  return on;
}

bool set_return_after_min_rpm(bool on) {
  const write_cause_t cause("return_after_min_rpm");
  // Raises a time below 1.0 to 1.0 on switching on; a longer time is kept.
  if (param_update(param_id::return_after_min_rpm, on) && on &&
      get_return_after_min_rpm_time() < return_time_minimum) {
    set_return_after_min_rpm_time(return_time_minimum);
  }
  return on;
}

bool set_max_inj_on(bool on) {
  const write_cause_t cause("max_inj_on");
  // A change in either direction resets the limit to 50. If it is already 50, set_max_inj sends
  // nothing more.
  if (param_update(param_id::max_inj_on, on)) set_max_inj(max_inj_on_change);
  return on;
}

std::uint16_t set_max_inj(std::int32_t ms) {
  const write_cause_t cause("max_inj");
  const auto x = static_cast<std::uint16_t>(param_limit(param_id::max_inj, ms));
  if (!param_update(param_id::max_inj, x)) return x;
  // Keeps the same limit in ticks in a second word, held to 65535. Both must change together.
  store_word_and_send(max_inj_ticks_word,
                      fit_word(ms_to_ticks(static_cast<float>(x), vector_tick_flag)));
  return x;
}

double set_cylinder_time(double seconds) {
  const write_cause_t cause("cylinder_time");
  if (!param_update(param_id::cylinder_time, seconds)) return seconds;
  // Read back from the image after the update, so the companion word is a quarter of the encoded
  // time, rounded down: 1000 gives 250.
  store_word_and_send(emu_switch_off_word,
                      static_cast<std::uint16_t>(le_word(&param_image[cylinder_time_word]) / 4));
  return seconds;
}

// The mode is two independent bits. Bit 0 becomes the flag in byte 0x221, and bit 1 chooses
// between the count for 1200 rpm and 0 in word 0x2CC. Mode 2 thus clears the flag and stores the
// count.
std::uint8_t set_heat_mode(int mode) {
  const write_cause_t cause("heat_mode");
  const auto x = static_cast<std::uint8_t>(clamp(mode, 0, 3));
  if (x == get_heat_mode()) return x;
  set_bit(heat_bit_byte, 3, (x & 1) != 0);
  const std::uint16_t count =
      (x & 2) ? fit_word(rpm_to_count(heat_rpm, get_rpm_type())) : std::uint16_t{0};
  put_le_word(&param_image[heat_rpm_word], count);
  send_word_at(heat_bit_byte);
  pause_ms(setter_pause_ms);
  send_word_at(heat_rpm_word);
  pause_ms(setter_pause_ms);
  return x;
}

}  // namespace drv
