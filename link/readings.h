// Live readings in engineering units, read from the last live block.
// A cylinder argument is 1..8; 0 reads cylinder 1, 9 and above cylinder 8.
#pragma once

#include <cstdint>

namespace drv {

// Injection and engine.
long double get_inj_time(unsigned cylinder, bool petrol);  // ms
// Petrol: the reference petrol time; gas: the gas time of cylinder 1 (ms).
long double get_ref_inj_time(bool petrol);
std::uint32_t get_rpm();
bool get_rpm_signal_present();
bool get_rpm_signal_fault_free();
// Ascending keys give the detected firing order.
std::uint16_t get_sequence_key(unsigned cylinder);

// Temperatures (degrees C), pressures (bar), voltages (V), timers (s).
std::int16_t get_gas_temp();
std::int16_t get_reducer_temp();
long double get_gas_pressure();
long double get_manifold_pressure();
long double get_diff_pressure();
long double get_lambda_voltage();
long double get_supply_voltage();
long double get_gas_level_voltage();
std::uint8_t get_gas_level();  // tank level step 0..4
long double get_valve_delay_now();
long double get_return_after_min_rpm_timer();

// Corrections in percent.
long double get_cor_p();
long double get_cor_tr();
long double get_cor_tg();
long double get_cor_all();
long double get_cor_diff_p();
long double get_obd_cor();
long double get_emission_cor();
long double get_cor_short();
long double get_cor_long();

// Live outputs of the curve maps. Type 1, 2, anything else reads type 3.
long double get_manifold_vec_output(unsigned type);  // ms
long double get_difp_vec_output(unsigned type);      // ms
long double get_inj_time_vec_output(unsigned type);  // type 1 in %, else ms
long double get_gas_pres_vec_output(unsigned type);  // ms
long double get_difp_offset_output();                // ms
long double get_difp_min_inj_output();               // ms

}  // namespace drv
