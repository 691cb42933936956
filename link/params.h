// Getters and setters of the controller's parameters in engineering units.
//
// A getter reads drv::param_image and converts. A setter limits its argument,
// compares it with the getter, and only when it changed stores it, sends the
// one write frame that carries it and pauses (5 ms unless noted "no pause").
// Setters never store a value outside their field: an argument beyond the
// field's range is stored as the nearest value the field can hold.
//
// Types: codes are unsigned bytes (setters take int and return the limited
// code), flags bool, raw words unsigned 16-bit (setters take int32), scaled
// values long double from the getter and double into the setter (the setter
// returns its argument), rpm values unsigned 32-bit.
#pragma once

#include <array>
#include <cstdint>

namespace drv {

// Identification of the controller and the features it offers.
std::uint16_t get_hw_code();
std::uint16_t get_sw_version();
// The highest controller software the program works with.
constexpr std::uint16_t max_supported_sw_version() { return 4; }
bool has_blow_pressure_option();
bool has_heat_power_option();
bool has_obd_invert_option();
bool has_obd();
bool has_ext_relay();
// (word 0x86 + word 0x88) << 16 in 32 bits: the sum, not a concatenation.
std::uint32_t get_serial_number();
std::uint8_t get_service_status_byte();
long double lambda_min_voltage();
long double lambda_max_voltage();

// Car set-up.
std::uint8_t get_rpm_type();
std::uint8_t set_rpm_type(int type);  // re-encodes every rpm value (13 progress steps)
std::uint8_t get_rpm_signal();
std::uint8_t set_rpm_signal(int kind);  // re-encodes, forces word 0x1da to 2 (14 steps)
long double get_rpm_signal_voltage();
double set_rpm_signal_voltage(double volt);
bool get_turbo();
bool set_turbo(bool on);
std::uint8_t get_injector_count();
std::uint8_t set_injector_count(int count);
bool get_fuel_type();
bool set_fuel_type(bool natural_gas);  // no pause
// A stored type of 24 or more reads as 0 (custom); it is left as stored.
std::uint8_t get_injector_type();
std::uint8_t set_injector_type(int type);  // 24 or more becomes 0; loads the presets
long double get_min_inj();
double set_min_inj(double ms);
long double get_peak();
double set_peak(double ms);
long double get_hold();
double set_hold(double percent);

// Switch-over to gas and back to petrol.
std::uint32_t get_switch_rpm();
std::uint32_t set_switch_rpm(std::uint32_t rpm);
int get_switch_temp();
int set_switch_temp(int celsius);
long double get_cylinder_time();
double set_cylinder_time(double seconds);  // also word 0x1ba = word 0x188 / 4
long double get_on_delay();
double set_on_delay(double seconds);
std::uint16_t get_fill_delay();
std::uint16_t set_fill_delay(std::int32_t hundredths);
long double get_off_pressure();
double set_off_pressure(double bar);
long double get_off_delay();
double set_off_delay(double seconds);
bool get_min_rpm_on();
bool set_min_rpm_on(bool on);  // off also zeroes the min rpm word
std::uint32_t get_min_rpm();
std::uint32_t set_min_rpm(std::uint32_t rpm);
bool get_return_after_min_rpm();
bool set_return_after_min_rpm(bool on);  // on raises its time to at least 1.0 s
long double get_return_after_min_rpm_time();
double set_return_after_min_rpm_time(double seconds);
bool get_max_rpm_on();
bool set_max_rpm_on(bool on);  // off also zeroes the max rpm word
std::uint32_t get_max_rpm();
std::uint32_t set_max_rpm(std::uint32_t rpm);
bool get_max_inj_on();
bool set_max_inj_on(bool on);  // every change also sets max inj to 50
std::uint16_t get_max_inj();
std::uint16_t set_max_inj(std::int32_t ms);  // also word 0x180 = its tick count
bool get_gas_start();
bool set_gas_start(bool on);  // on also sets the off delay to 0.1 s

// Sensors and tank level.
std::uint8_t get_gas_temp_sensor();
std::uint8_t set_gas_temp_sensor(int type);
std::uint8_t get_reducer_temp_sensor();
std::uint8_t set_reducer_temp_sensor(int type);
std::uint8_t get_pressure_sensor();
std::uint8_t set_pressure_sensor(int type);
std::uint8_t get_map_sensor_type();
std::uint8_t set_map_sensor_type(int type);
std::uint8_t get_lambda_type();
std::uint8_t set_lambda_type(int type);
std::uint8_t get_level_sensor();
std::uint8_t set_level_sensor(int type);  // loads the level presets
// Points 1..4; other indices act on the nearest point.
long double get_level_point(int point);
double set_level_point(int point, double volt);
bool get_level_sensor_negative();
bool set_level_sensor_negative(bool negative);
bool get_indicator_powered();
bool set_indicator_powered(bool powered);
std::uint16_t get_ref_time();
std::uint16_t set_ref_time(std::int32_t seconds);

// Fuel switch and beeps.
std::uint8_t get_switch_brightness();
std::uint8_t set_switch_brightness(int brightness);  // at least 50; also byte 0x93
std::uint8_t get_beep_time();
std::uint8_t set_beep_time(int value);  // 3..30
bool get_silent_mode();
bool set_silent_mode(bool on);
bool get_beep_when_gas_on();
bool set_beep_when_gas_on(bool on);
bool get_beep_when_sw_click();
bool set_beep_when_sw_click(bool on);
bool get_beep_when_error();
bool set_beep_when_error(bool on);
std::uint8_t get_beeps_when_empty();
std::uint8_t set_beeps_when_empty(int beeps);
std::uint16_t get_errors_beep();
std::uint16_t set_errors_beep(std::int32_t value);

// Functions.
bool get_valvetronic();  // both bits 7 of 0x21f and 3 of 0x21d clear
bool set_valvetronic(bool on);
std::uint16_t get_switch_filter();
std::uint16_t set_switch_filter(std::int32_t value);
bool get_rpm_cut_inj_cut();
bool set_rpm_cut_inj_cut(bool on);
std::uint8_t get_ext_relay();
std::uint8_t set_ext_relay(int mode);
bool get_accel_rich_on();
bool set_accel_rich_on(bool on);  // on also sets accel rich to 10
long double get_accel_rich();
double set_accel_rich(double value);
long double get_extra_inj();
double set_extra_inj(double value);

// Heating and extras.
bool get_inj_heat();
bool set_inj_heat(bool on);
std::uint8_t get_heat_mode();
std::uint8_t set_heat_mode(int mode);
int get_adv_temp_heat();
int set_adv_temp_heat(int celsius);
long double get_adv_heat_t();
double set_adv_heat_t(double seconds);
long double get_adv_heat_normal();
double set_adv_heat_normal(double ms);
long double get_adv_heat_low();
double set_adv_heat_low(double ms);
std::uint8_t get_heat_power();
std::uint8_t set_heat_power(int power);
bool get_adv7();
bool set_adv7(bool on);
long double get_filter_step();
double set_filter_step(double ms);
long double get_mazda_min_inj();
double set_mazda_min_inj(double ms);
long double get_mazda_max_inj();
double set_mazda_max_inj(double ms);
std::uint32_t get_mazda_min_rpm();
std::uint32_t set_mazda_min_rpm(std::uint32_t rpm);

// Adaptation.
long double get_main_offset();
double set_main_offset(double ms);
long double get_work_pressure();
double set_work_pressure(double bar);

// Diagnostic page (no pause after these writes, except the emulation word).
bool get_gas_auto_on();
bool set_gas_auto_on(bool on);
long double get_inj_offset(int injector);  // injectors 1..8, index clamped
double set_inj_offset(int injector, double ms);
// Injectors 2..8 only: any other index reads 0 and writes nothing.
std::uint8_t get_injector_order(int injector);
std::uint8_t set_injector_order(int injector, int place);
std::uint16_t get_emu_switch_on();
std::uint16_t set_emu_switch_on(std::int32_t value);

// Advanced tab (no pause after these writes, except the emulation word).
bool get_blow_pressure();
bool set_blow_pressure(bool on);
bool get_fast_cutoff();
bool set_fast_cutoff(bool on);
long double get_max_inj_time();
double set_max_inj_time(double ms);
long double get_gas_inj_delay();
double set_gas_inj_delay(double ms);
long double get_disturb_inj();
double set_disturb_inj(double ms);
long double get_max_psys_corr();
double set_max_psys_corr(double bar);
std::uint8_t get_cur_sens();
std::uint8_t set_cur_sens(int value);
bool get_inj_time_switch();
bool set_inj_time_switch(bool on);
long double get_sw_inj_time();
double set_sw_inj_time(double ms);
std::uint16_t get_emu_switch_off();
std::uint16_t set_emu_switch_off(std::int32_t value);
std::uint8_t get_emission();  // 0 off, 1 or 2
std::uint8_t set_emission(int mode);
long double get_emis_cor_h();
double set_emis_cor_h(double percent);
long double get_emis_cor_l();
double set_emis_cor_l(double percent);
long double get_emis_lambda_l();
double set_emis_lambda_l(double volt);
long double get_emis_lambda_h();
double set_emis_lambda_h(double volt);
long double get_emis_min_inj();
double set_emis_min_inj(double ms);
long double get_emis_max_inj();
double set_emis_max_inj(double ms);

// Rpm values kept in rpm across a change of the rpm encoding: breakpoints
// 1..8, switch rpm, min rpm, max rpm, second minimum rpm.
extern std::array<std::uint32_t, 12> saved_rpm_params;
// save: read them; otherwise write them back through their setters, with
// twelve progress steps.
void preserve_rpm_params(bool save);

}  // namespace drv
