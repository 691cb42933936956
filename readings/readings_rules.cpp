/*
 * Holds the fixed tables and plain calculations behind the oscilloscope and the instruments. One
 * call copies the link's readings into a live_values_t; instrument values and channel readings are
 * then worked out from that copy without going back to the link. Selector items are clamped,
 * judged and taken by one set of rules, which also serves the saved settings. Nothing here keeps
 * state between calls.
 */
#include "readings/readings_rules.h"

#include <algorithm>
#include <cmath>

#include "lang/text_ids.h"
#include "link/readings.h"

namespace readings {

namespace {

// A row's position equals its id, and the same ids are the cases of channel_reading(), so a new
// channel needs a row, a case there and a higher osc_channel_count. The last column names a key in
// groups.
constexpr osc_channel_row_t channels[] = {
    {0, txt::scope_select, 0, ""},                             {1, txt::scope_petrol_inj_1, txt::scope_short_p1, "INJ"},
    {2, txt::scope_gas_inj_1, txt::scope_short_g1, "INJ"},     {3, txt::scope_rpm, txt::scope_short_rpm, "RPM"},
    {4, txt::scope_abs_pressure, txt::scope_short_abs, "PRE"}, {5, txt::scope_vacuum, txt::scope_short_vac, "PRE"},
    {6, txt::scope_gas_pressure, txt::scope_short_gas, "PRE"}, {7, txt::scope_gas_temp, txt::scope_short_gt, "TMP"},
    {8, txt::scope_reducer_temp, txt::scope_short_rt, "TMP"},  {9, txt::scope_dc_voltage, txt::scope_short_vdc, "VDC"},
    {10, txt::scope_lambda, txt::scope_short_l, "LAM"},        {11, txt::scope_gas_level, txt::scope_short_lvl, "GLV"},
};

// The ranges are in the units channel_reading() returns: RPM runs to 8000 because the channel
// gives plain revolutions, not the thousands the instrument gets.
constexpr osc_group_row_t groups[] = {
    {"INJ", 0, 35, txt::scope_axis_inj_time, axis_format_kind_t::fixed2, unit_ms},
    {"RPM", 0, 8000, txt::scope_axis_rpm, axis_format_kind_t::integer, 0},
    {"PRE", 0, 3, txt::scope_axis_pressure, axis_format_kind_t::fixed2, unit_bar},
    {"TMP", -10, 90, txt::scope_axis_temp, axis_format_kind_t::signed_unit, unit_deg},
    {"VDC", 0, 20, txt::scope_axis_voltage, axis_format_kind_t::fixed2, unit_v},
    {"LAM", 0, 1, txt::scope_axis_lambda, axis_format_kind_t::fixed2, unit_v},
    {"GLV", 0, 5, txt::scope_axis_gas_level, axis_format_kind_t::fixed2, unit_v},
};

}  // namespace

std::span<const osc_channel_row_t> osc_channel_rows() { return channels; }
std::span<const osc_group_row_t> osc_group_rows() { return groups; }

osc_formats_t osc_formats(const osc_group_row_t& g, const std::string& unit) {
  switch (g.format) {
    case axis_format_kind_t::integer: return {"#0", "#0"};
    case axis_format_kind_t::signed_unit: {
      // Three sections for positive, negative and zero values, so zero carries no sign: with the
      // unit C this is "+#0 C;-#0 C;0 C".
      const std::string f = "+#0 " + unit + ";-#0 " + unit + ";0 " + unit;
      return {f, f};
    }
    case axis_format_kind_t::fixed2: break;
  }
  return {"#0.00", "#0.00 " + unit};
}

live_values_t read_live_values() {
  live_values_t v;
  v.inj_petrol1 = drv::get_inj_time(1, true);
  v.inj_gas1 = drv::get_inj_time(1, false);
  v.rpm = drv::get_rpm();
  v.gas_pressure = drv::get_gas_pressure();
  v.manifold_pressure = drv::get_manifold_pressure();
  v.diff_pressure = drv::get_diff_pressure();
  v.gas_temp = drv::get_gas_temp();
  v.reducer_temp = drv::get_reducer_temp();
  v.supply_voltage = drv::get_supply_voltage();
  v.lambda_voltage = drv::get_lambda_voltage();
  v.level_voltage = drv::get_gas_level_voltage();
  v.level = drv::get_gas_level();
  v.ref_inj_petrol = drv::get_ref_inj_time(true);
  v.ref_inj_gas = drv::get_ref_inj_time(false);
  return v;
}

std::array<bool, 5> level_leds(std::uint8_t level) {
  return {level == 0, level >= 1, level >= 2, level >= 3, level >= 4};
}

instrument_values_t instrument_values(const live_values_t& v) {
  instrument_values_t out{};
  out.thermometer_reducer = static_cast<float>(v.reducer_temp);
  out.thermometer_gas = static_cast<float>(v.gas_temp);
  out.bar_reducer = static_cast<float>(v.reducer_temp);
  out.bar_gas = static_cast<float>(v.gas_temp);
  // In floating point, so a large count never wraps.
  out.rpm_thousands = static_cast<float>(static_cast<double>(v.rpm) * 0.001);
  out.level_voltage = static_cast<float>(v.level_voltage);
  out.level_leds = level_leds(v.level);
  out.diff_pressure = static_cast<float>(v.diff_pressure);
  out.inj_petrol = static_cast<float>(v.ref_inj_petrol);
  out.inj_gas = static_cast<float>(v.ref_inj_gas);
  out.lambda = static_cast<float>(v.lambda_voltage);
  return out;
}

long double channel_reading(int id, const live_values_t& v) {
  switch (id) {
    case 1: return v.inj_petrol1;
    case 2: return v.inj_gas1;
    case 3: return static_cast<long double>(v.rpm);
    case 4: return v.gas_pressure;
    case 5: return v.manifold_pressure;
    case 6: return v.diff_pressure;
    case 7: return static_cast<long double>(v.gas_temp);
    case 8: return static_cast<long double>(v.reducer_temp);
    case 9: return v.supply_voltage;
    case 10: return v.lambda_voltage;
    case 11: return v.level_voltage;
    default: return 0;
  }
}

// Clamped while still a long, so a value too big for int cannot wrap into the range: -3 gives 0
// and 40 gives 11.
int clamp_osc_item(long item) { return static_cast<int>(std::clamp<long>(item, 0, osc_channel_count)); }

osc_choice_t decide_osc_choice(int item, int sender_trace, int holder_trace, std::uint8_t lambda_type) {
  // Tested first, so without a sensor the lambda item is refused even in the selector that already
  // shows it.
  if (item == osc_lambda_channel && lambda_type == 0) return osc_choice_t::refuse_lambda;
  // Must come before the next test, which would otherwise take the selector's own trace for
  // another one's. Item 0 skips both, as several selectors may show nothing.
  if (item != 0 && holder_trace == sender_trace) return osc_choice_t::unchanged;
  if (item != 0 && holder_trace >= 0) return osc_choice_t::refuse_shown;
  return osc_choice_t::take;
}

// For items 3, 3, 10, 40 with lambda_type 0 the result is 3, 0, 0, 11: the second 3 is held by
// trace 0, 10 is refused and 40 is clamped.
std::array<int, 4> saved_traces(const std::array<std::int32_t, 4>& items, std::uint8_t lambda_type) {
  std::array<int, 4> shown{};
  for (int n = 0; n < 4; ++n) {
    const int item = clamp_osc_item(items[static_cast<std::size_t>(n)]);
    int holder = -1;
    for (int k = 0; k < 4; ++k)
      if (item != 0 && shown[static_cast<std::size_t>(k)] == item) holder = k;
    if (decide_osc_choice(item, n, holder, lambda_type) == osc_choice_t::take) shown[static_cast<std::size_t>(n)] = item;
  }
  return shown;
}

std::vector<double> axis_ticks(double low, double high) {
  std::vector<double> out;
  const double step = (high - low) * 0.2;
  // The slack is relative to the range, so it also holds for a top end at
  // or below zero.
  const double limit = high + std::abs(high - low) * 1e-6;
  // Negated so that a NaN step ends here too, along with equal, reversed or infinite ends.
  if (!(step > 0) || !std::isfinite(step)) return {low};
  // Counted, not summed, so rounding cannot add or drop a tick.
  for (int i = 0; i <= 5; ++i) {
    // For -10 to 90 the step is 20 and the ticks are -10, 10, 30, 50, 70, 90.
    const double v = low + step * i;
    if (v > limit) break;
    out.push_back(v);
  }
  return out;
}

}  // namespace readings
