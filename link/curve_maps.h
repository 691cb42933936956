// The correction curves and maps held in the parameter image: axis points,
// cell searches, values with get, set and add, on/off switches and the cell
// of the current live reading.
//
// Value getters clamp the point into range; value setters ignore a point
// outside it and return their argument. Setters clamp the value to the
// curve's limits, write only when it changed and return the clamped value.
// Cells are numbered from 1; `widen` lets a search reach one point more.
#pragma once

#include <cstdint>

namespace drv {

const std::int8_t* lower_bound_sbytes(const std::int8_t* first, const std::int8_t* last,
                                      std::int32_t value);
const double* lower_bound_doubles(const double* first, const double* last, double value);

// Temperature corrections: 6 points, axis in whole °C (point 0 reads -128,
// past 6 reads 127), values in whole percent -25..100, switch in word 0x21e
// (5 ms after each write).
std::int32_t get_gas_temp_axis(unsigned point);
std::int32_t set_gas_temp_axis(unsigned point, std::int32_t celsius);  // point - 128 .. point + 121
std::uint32_t find_gas_temp_cell(std::int32_t celsius, bool widen);
std::int32_t get_gas_temp_correction(unsigned point);
std::int32_t set_gas_temp_correction(unsigned point, std::int32_t percent);
std::int32_t add_gas_temp_correction(unsigned point, std::int32_t delta);
bool get_gas_temp_correction_on();
bool set_gas_temp_correction_on(bool on);
std::uint32_t gas_temp_cell_now(bool widen);

std::int32_t get_reducer_temp_axis(unsigned point);
std::int32_t set_reducer_temp_axis(unsigned point, std::int32_t celsius);
std::uint32_t find_reducer_temp_cell(std::int32_t celsius, bool widen);
std::int32_t get_reducer_temp_correction(unsigned point);
std::int32_t set_reducer_temp_correction(unsigned point, std::int32_t percent);
std::int32_t add_reducer_temp_correction(unsigned point, std::int32_t delta);
bool get_reducer_temp_correction_on();
bool set_reducer_temp_correction_on(bool on);
std::uint32_t reducer_temp_cell_now(bool widen);

// Differential-pressure curves over fixed bar tables; switches in word 0x21c
// (no pause), values written with a 20 ms pause.
// Enrichment: 25 points, whole percent -50..120.
long double get_difp_enrich_axis(unsigned point);  // 0..26
std::uint32_t find_difp_enrich_cell(double bar, bool widen);
std::int32_t get_difp_enrich(unsigned point);
std::int32_t set_difp_enrich(unsigned point, std::int32_t percent);
std::int32_t add_difp_enrich(unsigned point, std::int32_t delta);
bool get_difp_enrich_on();
bool set_difp_enrich_on(bool on);
std::uint32_t difp_enrich_cell_now(bool widen);
bool difp_enrich_axis_flag();  // whether a grid shows axis point 0 first

// Injection offset: 24 points, ms -5..5 in units of 10 ticks; widened, its
// search also places values below point 1, in cell 0.
long double get_difp_offset_axis(unsigned point);  // 0..25
std::uint32_t find_difp_offset_cell(double bar, bool widen);
long double get_difp_offset(unsigned point);
long double set_difp_offset(unsigned point, double ms);
long double add_difp_offset(unsigned point, double delta);
bool get_difp_offset_on();
bool set_difp_offset_on(bool on);
std::uint32_t difp_offset_cell_now(bool widen);
bool difp_offset_axis_flag();

// Minimum injection-time add: 24 points, ms -5..5.
long double get_difp_min_inj_axis(unsigned point);  // 0..25
std::uint32_t find_difp_min_inj_cell(double bar, bool widen);
long double get_difp_min_inj(unsigned point);
long double set_difp_min_inj(unsigned point, double ms);
long double add_difp_min_inj(unsigned point, double delta);
bool get_difp_min_inj_on();
bool set_difp_min_inj_on(bool on);
std::uint32_t difp_min_inj_cell_now(bool widen);
bool difp_min_inj_axis_flag();

// Injector vectors: axis points 0..7 (bar, or ms for the injection-time
// vector; 8 and above read 1.1 x point 7), values at points 1..8 per type in
// ms -5..5 (injection-time type 1: whole percent -120..120), switches in
// word 0x222 (no pause), values and axis points written with a 10 ms pause.
// Types: manifold and injection time 1 or else 2; the others 1, 2 or else 3.
// The cell search finds the first axis point above the value (from point 1,
// or 0 when widened); 8 when none is.
long double get_manifold_vec_axis(unsigned i);
long double set_manifold_vec_axis(unsigned i, double bar);
std::uint32_t find_manifold_vec_cell(double bar, bool widen);
long double get_manifold_vec(unsigned point, unsigned type);
long double set_manifold_vec(unsigned point, unsigned type, double ms);
long double add_manifold_vec(unsigned point, unsigned type, double delta);
bool get_manifold_vec_on(unsigned type);
bool set_manifold_vec_on(unsigned type, bool on);
std::uint32_t manifold_vec_cell_now(bool widen);

long double get_difp_vec_axis(unsigned i);
long double set_difp_vec_axis(unsigned i, double bar);
std::uint32_t find_difp_vec_cell(double bar, bool widen);
long double get_difp_vec(unsigned point, unsigned type);
long double set_difp_vec(unsigned point, unsigned type, double ms);
long double add_difp_vec(unsigned point, unsigned type, double delta);
bool get_difp_vec_on(unsigned type);
bool set_difp_vec_on(unsigned type, bool on);
std::uint32_t difp_vec_cell_now(bool widen);

long double get_inj_time_vec_axis(unsigned i);
long double set_inj_time_vec_axis(unsigned i, double ms);
std::uint32_t find_inj_time_vec_cell(double ms, bool widen);
long double get_inj_time_vec(unsigned point, unsigned type);
long double set_inj_time_vec(unsigned point, unsigned type, double value);
long double add_inj_time_vec(unsigned point, unsigned type, double delta);
bool get_inj_time_vec_on(unsigned type);
bool set_inj_time_vec_on(unsigned type, bool on);
std::uint32_t inj_time_vec_cell_now(bool widen);

long double get_gas_pres_vec_axis(unsigned i);
long double set_gas_pres_vec_axis(unsigned i, double bar);
std::uint32_t find_gas_pres_vec_cell(double bar, bool widen);
long double get_gas_pres_vec(unsigned point, unsigned type);
long double set_gas_pres_vec(unsigned point, unsigned type, double ms);
long double add_gas_pres_vec(unsigned point, unsigned type, double delta);
bool get_gas_pres_vec_on(unsigned type);
bool set_gas_pres_vec_on(unsigned type, bool on);
std::uint32_t gas_pres_vec_cell_now(bool widen);

// Main correction maps in whole percent -40..80 (stored + 100), 5 ms after a
// write: 16 cells over injection time, 16 x 8 over injection time and rpm.
// An add leaves a cell held beyond the range on the side it moves toward.
std::int32_t get_map_correction(unsigned cell);
std::int32_t set_map_correction(unsigned cell, std::int32_t percent);
std::int32_t add_map_correction(unsigned cell, std::int32_t delta);
std::int32_t get_adv_map_correction(unsigned row, unsigned column);
std::int32_t set_adv_map_correction(unsigned row, unsigned column, std::int32_t percent);
std::int32_t add_adv_map_correction(unsigned row, unsigned column, std::int32_t delta);
std::int32_t inj_time_cell_now(bool widen, unsigned cylinder, bool petrol);
std::int32_t rpm_cell_now(bool widen);

// Main enrichment in whole percent -100..155 (word 0x154 = x x 10 + 1000).
std::int32_t get_main_enrichment();
std::int32_t set_main_enrichment(std::int32_t percent);
std::int32_t add_main_enrichment(std::int32_t delta);

// Axes of the OBD correction view: pressure steps of 0.078 bar (turbo) or
// 0.034 bar, and the main-map rpm axis.
long double get_obd_map_pressure_axis(unsigned point);
std::uint32_t find_obd_map_pressure_cell(double bar, bool widen);
// The axis span, points i to i + 1, that holds a pressure: i = trunc(bar x
// 0.5 / step) held to 0..15, the last span for pressures past the axis. The
// cell above numbers the same spans from 1 but puts the first two in cell 1.
std::uint32_t obd_map_pressure_span(double bar);
std::uint32_t get_obd_map_rpm_axis(unsigned point);
std::uint32_t obd_map_pressure_cell_now(bool widen);

// Background of a map cell as 0x00BBGGRR: white for 0, towards red for
// positive values (green and blue 2 lower per unit), towards blue for
// negative ones (red and green 4 lower per unit); each channel stops at 0.
std::uint32_t map_cell_color(std::int32_t value);
std::uint32_t cell_color(std::int32_t value);

}  // namespace drv
