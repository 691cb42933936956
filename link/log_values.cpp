/*
 * Maps a log column number to a live value through a table of function pointers. The templates fix
 * cylinder and fuel at compile time, which gives getters with different parameters and return
 * types one common signature. The getter runs when the column is asked for; no value is kept here.
 */
#include "link/log_values.h"

#include <array>

#include "link/error_memory.h"
#include "link/readings.h"
#include "link/work_time.h"

namespace drv {

namespace {

using column_t = long double (*)();

template <bool petrol>
long double work_time() {
  return get_work_time(petrol);
}

template <unsigned cylinder, bool petrol>
long double inj_time() {
  return get_inj_time(cylinder, petrol);
}

template <auto getter>
long double value() {
  return getter();
}

// In the logger's column order.
constexpr std::array<column_t, log_value_count> columns = {
    work_time<true>,
    work_time<false>,
    inj_time<1, true>,
    inj_time<2, true>,
    inj_time<3, true>,
    inj_time<4, true>,
    inj_time<5, true>,
    inj_time<6, true>,
    inj_time<7, true>,
    inj_time<8, true>,
    inj_time<1, false>,
    inj_time<2, false>,
    inj_time<3, false>,
    inj_time<4, false>,
    inj_time<5, false>,
    inj_time<6, false>,
    inj_time<7, false>,
    inj_time<8, false>,
    value<get_rpm>,
    value<get_gas_temp>,
    value<get_reducer_temp>,
    value<get_gas_pressure>,
    value<get_manifold_pressure>,
    value<get_diff_pressure>,
    value<get_gas_level_voltage>,
    value<get_supply_voltage>,
    value<get_lambda_voltage>,
    value<get_cor_short>,
    value<get_cor_long>,
    value<get_obd_cor>,
    value<get_cor_p>,
    value<get_cor_diff_p>,
    value<get_cor_tg>,
    value<get_cor_tr>,
    value<get_cor_all>,
    value<get_live_error_count>,
};

}  // namespace

// The list and log_value_count have to grow together: a list shorter than the count would leave
// null pointers at its end, and their ids would pass this check.
long double get_log_value(std::uint32_t id) { return id < columns.size() ? columns[id]() : 0; }

}  // namespace drv
