// The cell of each curve and map that holds the current live reading.
#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/readings.h"

namespace drv {

// The reading is fetched anew on each call. `widen` goes straight to the finder, which then
// searches one more axis point, so the highest cell rises from 6 to 7.
std::uint32_t gas_temp_cell_now(bool widen) { return find_gas_temp_cell(get_gas_temp(), widen); }
std::uint32_t reducer_temp_cell_now(bool widen) {
  return find_reducer_temp_cell(get_reducer_temp(), widen);
}

std::uint32_t difp_enrich_cell_now(bool widen) {
  return find_difp_enrich_cell(static_cast<double>(get_diff_pressure()), widen);
}
// Widened, this can answer 0, for a pressure below the first axis point of 0.2 bar, whereas
// difp_enrich_cell_now and difp_min_inj_cell_now start at 1 either way.
std::uint32_t difp_offset_cell_now(bool widen) {
  return find_difp_offset_cell(static_cast<double>(get_diff_pressure()), widen);
}
std::uint32_t difp_min_inj_cell_now(bool widen) {
  return find_difp_min_inj_cell(static_cast<double>(get_diff_pressure()), widen);
}

std::uint32_t manifold_vec_cell_now(bool widen) {
  return find_manifold_vec_cell(static_cast<double>(get_manifold_pressure()), widen);
}
std::uint32_t difp_vec_cell_now(bool widen) {
  return find_difp_vec_cell(static_cast<double>(get_diff_pressure()), widen);
}
std::uint32_t inj_time_vec_cell_now(bool widen) {
  return find_inj_time_vec_cell(static_cast<double>(get_ref_inj_time(true)), widen);
}
std::uint32_t gas_pres_vec_cell_now(bool widen) {
  return find_gas_pres_vec_cell(static_cast<double>(get_gas_pressure()), widen);
}

std::int32_t inj_time_cell_now(bool widen, unsigned cylinder, bool petrol) {
  return find_inj_time_cell(static_cast<double>(get_inj_time(cylinder, petrol)), widen);
}
std::int32_t rpm_cell_now(bool widen) { return find_rpm_cell(get_rpm(), widen); }

// Held to cells 1..16, or 17 when widened, so a pressure below the first axis step still answers
// 1.
std::uint32_t obd_map_pressure_cell_now(bool widen) {
  return find_obd_map_pressure_cell(static_cast<double>(get_manifold_pressure()), widen);
}

}  // namespace drv
