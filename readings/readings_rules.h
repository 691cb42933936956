// Window-free rules of the readings page: the oscilloscope's channels and
// groups, what each instrument shows for a set of readings, the channel
// selectors' refusals and the axis ticks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lang/text_ids.h"

namespace readings {

inline constexpr int osc_channel_count = 11;  // ids 1 .. 11; item 0 is "none"
inline constexpr int osc_lambda_channel = 10;

// Unit text ids used in the formats.
inline constexpr std::uint32_t unit_ms = txt::unit_ms, unit_bar = txt::unit_bar, unit_v = txt::unit_volt,
                               unit_deg = txt::unit_deg_c;

struct osc_channel_row_t {
  int id;
  std::uint32_t item_text;  // selector item
  std::uint32_t name_text;  // channel name in the scope's labels
  const char* group;        // empty for item 0
};
// Twelve rows, item 0 first.
std::span<const osc_channel_row_t> osc_channel_rows();

enum class axis_format_kind_t : std::uint8_t { fixed2, integer, signed_unit };

struct osc_group_row_t {
  const char* key;
  double low, high;
  std::uint32_t title_text;
  axis_format_kind_t format;
  std::uint32_t unit_text;  // 0: the label shows no unit
};
// The seven groups in creation order: INJ, RPM, PRE, TMP, VDC, LAM, GLV.
std::span<const osc_group_row_t> osc_group_rows();

// The axis and label formats of a group, with the unit's text in the
// current language.
struct osc_formats_t {
  std::string axis, label;
};
osc_formats_t osc_formats(const osc_group_row_t& g, const std::string& unit);

// One live frame's readings, as the link gives them.
struct live_values_t {
  long double inj_petrol1 = 0, inj_gas1 = 0;  // ms, cylinder 1
  std::uint32_t rpm = 0;
  long double gas_pressure = 0, manifold_pressure = 0, diff_pressure = 0;  // bar
  std::int16_t gas_temp = 0, reducer_temp = 0;                            // degrees C
  long double supply_voltage = 0, lambda_voltage = 0, level_voltage = 0;  // V
  std::uint8_t level = 0;                                                 // 0 .. 4
  long double ref_inj_petrol = 0, ref_inj_gas = 0;                        // ms
};
live_values_t read_live_values();  // from the link's getters

// The value each instrument is handed, as 32-bit floats.
struct instrument_values_t {
  float thermometer_reducer, thermometer_gas, bar_reducer, bar_gas;
  float rpm_thousands, level_voltage;
  std::array<bool, 5> level_leds;  // AbLEDOdPoz0 .. AbLEDOdPoz4
  float diff_pressure, inj_petrol, inj_gas, lambda;
};
instrument_values_t instrument_values(const live_values_t& v);

// LED 0 is lit on an empty tank, LED k (1 .. 4) from level k upwards.
std::array<bool, 5> level_leds(std::uint8_t level);

// What channel `id` (1 .. 11) reads from a frame; 0 for any other id.
long double channel_reading(int id, const live_values_t& v);

// A selector's item as settings.ini may give it, kept to 0 .. 11.
int clamp_osc_item(long item);

// The outcome of choosing item `item` in a selector that showed `old`.
// `holder` is the trace (0 .. 3) that shows channel `item` now, -1 none.
enum class osc_choice_t : std::uint8_t {
  take,            // unbind old, bind item
  unchanged,       // the selector already shows it
  refuse_shown,    // another selector shows it: back to old
  refuse_lambda,   // lambda reading without a lambda sensor: back to old
};
osc_choice_t decide_osc_choice(int item, int sender_trace, int holder_trace, std::uint8_t lambda_type);

// The traces the four selectors show for the items settings.ini gives them,
// each chosen in turn into selectors that showed nothing (a channel another
// selector took first, or a lambda reading without a lambda sensor, leaves
// its selector at nothing). Known before the page exists, so that they can
// be written back before it is built.
std::array<int, 4> saved_traces(const std::array<std::int32_t, 4>& items, std::uint8_t lambda_type);

// The values an axis is labelled at: low, low + step, ... with step a fifth
// of the range, while not above high (with a hair of slack). An empty or
// reversed range gives its low end only.
std::vector<double> axis_ticks(double low, double high);

}  // namespace readings
