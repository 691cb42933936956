#include "app/place_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/texts.h"
#include "lang/text_ids.h"

namespace {

struct place_text_t {
  std::string_view place;
  text_id_t group;  // 0: the label says enough
  text_id_t label;
};

// The page's group and label of each place that has them.
constexpr std::array place_texts = {
    place_text_t{"rpm_type", 0, txt::par_rpm_type},
    place_text_t{"rpm_signal", 0, txt::par_rpm_signal},
    place_text_t{"turbo", 0, txt::par_turbo},
    place_text_t{"injector_count", 0, txt::par_cylinders},
    place_text_t{"fuel_type", 0, txt::par_fuel_type},
    place_text_t{"injector_type", 0, txt::par_gas_injector},
    place_text_t{"min_inj", txt::par_gas_injector, txt::par_min_inj},
    place_text_t{"peak", txt::par_gas_injector, txt::par_peak},
    place_text_t{"hold", txt::par_gas_injector, txt::par_hold},
    place_text_t{"switch_rpm", txt::par_switch_to_gas, txt::par_switch_rpm},
    place_text_t{"switch_temp", txt::par_switch_to_gas, txt::par_switch_temp},
    place_text_t{"cylinder_time", txt::par_switch_to_gas, txt::par_cylinder_time},
    place_text_t{"on_delay", txt::par_switch_to_gas, txt::par_switch_delay},
    place_text_t{"fill_delay", 0, txt::par_gas_fill_time},
    place_text_t{"off_pressure", txt::par_back_to_petrol, txt::par_min_pressure},
    place_text_t{"off_delay", txt::par_back_to_petrol, txt::par_back_delay},
    place_text_t{"min_rpm_on", txt::par_back_to_petrol, txt::par_min_rpm},
    place_text_t{"min_rpm", txt::par_back_to_petrol, txt::par_min_rpm},
    place_text_t{"return_after_min_rpm", 0, txt::par_return_after_min_rpm},
    place_text_t{"max_rpm_on", txt::par_back_to_petrol, txt::par_max_rpm},
    place_text_t{"max_rpm", txt::par_back_to_petrol, txt::par_max_rpm},
    place_text_t{"gas_start", 0, txt::par_gas_start},
    place_text_t{"gas_temp_sensor", 0, txt::par_gas_temp_sensor},
    place_text_t{"reducer_temp_sensor", 0, txt::par_reducer_temp_sensor},
    place_text_t{"pressure_sensor", 0, txt::par_gas_pressure_sensor},
    place_text_t{"map_sensor_type", 0, txt::par_vacuum_sensor},
    place_text_t{"lambda_type", 0, txt::par_lambda},
    place_text_t{"level_sensor_negative", txt::par_level_setup, txt::par_level_negative},
    place_text_t{"indicator_powered", txt::par_level_setup, txt::par_valve_powered},
    place_text_t{"ref_time", txt::par_level_setup, txt::par_ref_time},
    place_text_t{"switch_brightness", 0, txt::par_brightness},
    place_text_t{"silent_mode", 0, txt::par_silent},
    place_text_t{"beep_when_gas_on", 0, txt::par_beep_gas_on},
    place_text_t{"beeps_when_empty", 0, txt::par_empty_tank_beep},
    place_text_t{"errors_beep", 0, txt::par_error_beep},
    place_text_t{"switch_filter", 0, txt::par_switch_filter},
    place_text_t{"ext_relay", 0, txt::par_relay_driver},
    place_text_t{"accel_rich_on", 0, txt::par_acc_enrich_on},
    place_text_t{"accel_rich", 0, txt::par_acc_enrich_on},
    place_text_t{"extra_inj", 0, txt::par_extra_inj_sensitivity},
    place_text_t{"inj_heat", 0, txt::par_injector_heating},
    place_text_t{"adv_heat_t", txt::par_injector_heating, txt::par_heat_time},
    place_text_t{"adv_heat_normal", txt::par_injector_heating, txt::par_heat_normal_pulse},
    place_text_t{"adv_heat_low", txt::par_injector_heating, txt::par_heat_low_pulse},
    place_text_t{"heat_power", txt::par_injector_heating, txt::par_heating_mode},
    place_text_t{"filter_step", 0, txt::par_filter_step},
    place_text_t{"mazda_min_inj", txt::par_mazda, txt::par_mazda_min_inj},
    place_text_t{"mazda_max_inj", txt::par_mazda, txt::par_mazda_max_inj},
    place_text_t{"mazda_min_rpm", txt::par_mazda, txt::par_mazda_min_rpm},
    place_text_t{"work_pressure", 0, txt::map_work_pressure},
    place_text_t{"reducer_temp_curve", 0, txt::par_reducer_temp_corr},
    place_text_t{"gas_temp_curve", 0, txt::par_gas_temp_corr},
    place_text_t{"adv_map", 0, txt::menu_advanced_map},
    place_text_t{"map", 0, txt::menu_mapping},
    place_text_t{"main_enrichment", 0, txt::map_main_enrichment},
    place_text_t{"rpm_axis", 0, txt::map_axis_rpm},
    place_text_t{"inj_time_axis", 0, txt::map_axis_inj_time},
    place_text_t{"manifold_vector", 0, txt::adv_map_manifold},
    place_text_t{"difp_vector", 0, txt::adv_map_diff_p},
    place_text_t{"inj_time_vector", 0, txt::adv_map_inj_time},
    place_text_t{"gas_pres_vector", 0, txt::adv_map_gas_pressure},
};

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// A place without a page text goes by its table name, words apart.
std::string place_line(std::string_view place) {
  const auto it = std::find_if(place_texts.begin(), place_texts.end(),
                               [&](const place_text_t& t) { return t.place == place; });
  if (it == place_texts.end()) {
    std::string name(place);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
  }
  const std::string label = trimmed(text_utf8(it->label));
  return it->group ? trimmed(text_utf8(it->group)) + ": " + label : label;
}

}  // namespace

std::string place_lines(const std::vector<std::string_view>& places, std::size_t most) {
  std::vector<std::string> lines;
  for (const std::string_view p : places) {
    std::string line = place_line(p);
    // Two places on one label (a switch and its value) are one line.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size() && i < most; ++i) text += "\n- " + lines[i];
  if (lines.size() > most) text += "\n(+" + std::to_string(lines.size() - most) + ")";
  return text;
}
