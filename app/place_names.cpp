/*
 * Turns the keys of controller settings into readable paths such as page > sheet > group >
 * caption, so that a message can tell the user where to find each setting. A constant table maps
 * each key to text ids; one helper cleans the texts, another drops a part that repeats its
 * neighbour, and the rest are joined into a line. A key without a row still gets a line, made from
 * the key itself. The list function builds on the single line, merges equal lines and cuts the
 * list at a limit. Nothing is cached, so each call looks its texts up again.
 */
#include "app/place_names.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <utility>

#include "app/texts.h"
#include "lang/text_ids.h"

namespace {

// One row of the table. The ids run from the widest part to the narrowest, and place_line() puts
// them out in that order. Since 0 stands for no text, a text whose id was 0 could not be shown
// through this table.
struct place_text_t {
  // The key is compared exactly, including case and underscores. The rows are built from string
  // literals, so the views stay valid for the whole run of the program.
  std::string_view place;
  // Each of these may be 0 on its own, and the path simply gets shorter. The row "gas_start" has
  // no group, so its path goes from page to sheet to caption; the row "unshown" has none of the
  // three and shows its caption alone.
  text_id_t page, sheet, group;  // 0: none
  // With 0 here the path ends at the group, or at the page where there is no group either, as for
  // "map".
  text_id_t caption;             // 0: the group says enough
  // Read only when caption is set as well; a row with just this id would show neither text. The
  // order of the two ids is the order on the line, caption first.
  text_id_t other;               // a choice of two captions, the second
  // Adds an off/on part at the end of the path. This keeps a switch apart from the values it
  // governs: "reducer_temp_curve" and "reducer_temp_on" have the same page, sheet and group, and
  // only this part makes their lines differ.
  bool switched;                 // the place is the on/off switch beside them
};

// Where the fitter finds each place (drv::all_places): the page, its sheet,
// the group and the control's caption, as the pages show them.
constexpr place_text_t place_texts[] = {
    {"rpm_type", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_rpm_type, 0, false},
    {"rpm_signal", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_rpm_signal, 0, false},
    {"rpm_signal_voltage", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_rpm_signal, 0, false},
    {"turbo", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_turbo, 0, false},
    {"injector_count", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_cylinders, 0, false},
    {"fuel_type", txt::menu_parameters, txt::par_tab_parameters, txt::par_car_setup, txt::par_fuel_type, 0, false},
    {"injector_type", txt::menu_parameters, txt::par_tab_parameters, txt::par_gas_injector, 0, 0, false},
    {"min_inj", txt::menu_parameters, txt::par_tab_parameters, txt::par_gas_injector, txt::par_min_inj, 0, false},
    {"peak", txt::menu_parameters, txt::par_tab_parameters, txt::par_gas_injector, txt::par_peak, 0, false},
    {"hold", txt::menu_parameters, txt::par_tab_parameters, txt::par_gas_injector, txt::par_hold, 0, false},
    {"switch_rpm", txt::menu_parameters, txt::par_tab_parameters, txt::par_switch_to_gas, txt::par_switch_rpm, 0, false},
    {"switch_temp", txt::menu_parameters, txt::par_tab_parameters, txt::par_switch_to_gas, txt::par_switch_temp, 0, false},
    {"cylinder_time", txt::menu_parameters, txt::par_tab_parameters, txt::par_switch_to_gas, txt::par_cylinder_time, 0, false},
    {"on_delay", txt::menu_parameters, txt::par_tab_parameters, txt::par_switch_to_gas, txt::par_switch_delay, 0, false},
    {"fill_delay", txt::menu_parameters, txt::par_tab_parameters, txt::par_switch_to_gas, txt::par_gas_fill_time, 0, false},
    {"off_pressure", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_min_pressure, 0, false},
    {"off_delay", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_back_delay, 0, false},
    {"min_rpm_on", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_min_rpm, 0, false},
    {"min_rpm", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_min_rpm, 0, false},
    {"return_after_min_rpm", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_return_after_min_rpm, 0, false},
    {"return_after_min_rpm_time", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_return_after_min_rpm, 0, false},
    {"max_rpm_on", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_max_rpm, 0, false},
    {"max_rpm", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_max_rpm, 0, false},
    {"max_inj_on", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_max_inj, 0, false},
    {"max_inj", txt::menu_parameters, txt::par_tab_parameters, txt::par_back_to_petrol, txt::par_max_inj, 0, false},
    {"gas_start", txt::menu_parameters, txt::par_tab_functions, 0, txt::par_gas_start, 0, false},
    {"gas_temp_sensor", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_gas_temp_sensor, 0, false},
    {"reducer_temp_sensor", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_reducer_temp_sensor, 0, false},
    {"pressure_sensor", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_gas_pressure_sensor, 0, false},
    {"map_sensor_type", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_vacuum_sensor, 0, false},
    {"lambda_type", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_lambda, 0, false},
    {"level_sensor", txt::menu_parameters, txt::par_tab_sensors, txt::par_sensors, txt::par_level_setup, 0, false},
    {"level_point", txt::menu_parameters, txt::par_tab_sensors, txt::par_level_setup, txt::readings_level, 0, false},
    {"level_sensor_negative", txt::menu_parameters, txt::par_tab_sensors, txt::par_level_setup, txt::par_level_negative, 0, false},
    {"indicator_powered", txt::menu_parameters, txt::par_tab_sensors, txt::par_level_setup, txt::par_valve_powered, 0, false},
    {"ref_time", txt::menu_parameters, txt::par_tab_sensors, txt::par_level_setup, txt::par_ref_time, 0, false},
    {"reducer_temp_curve", txt::menu_parameters, txt::par_tab_sensors, txt::par_reducer_temp_corr, 0, 0, false},
    {"gas_temp_curve", txt::menu_parameters, txt::par_tab_sensors, txt::par_gas_temp_corr, 0, 0, false},
    {"reducer_temp_on", txt::menu_parameters, txt::par_tab_sensors, txt::par_reducer_temp_corr, 0, 0, true},
    {"gas_temp_on", txt::menu_parameters, txt::par_tab_sensors, txt::par_gas_temp_corr, 0, 0, true},
    {"switch_brightness", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_brightness, 0, false},
    {"beep_time", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_volume, 0, false},
    {"silent_mode", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_silent, 0, false},
    {"beep_when_gas_on", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_beep_gas_on, 0, false},
    {"beep_when_sw_click", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_beep_switch_press, 0, false},
    {"beep_when_error", txt::menu_parameters, txt::par_tab_functions, txt::par_switch_extras, txt::par_beep_error, 0, false},
    {"valvetronic", txt::menu_parameters, txt::par_tab_functions, 0, txt::par_valvetronic, 0, false},
    {"inj_heat", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, 0, 0, true},
    {"heat_mode", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heating_mode, 0, false},
    {"adv_temp_heat", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heat_reducer_temp, 0, false},
    {"adv_heat_t", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heat_time, 0, false},
    {"adv_heat_normal", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heat_normal_pulse, 0, false},
    {"adv_heat_low", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heat_low_pulse, 0, false},
    {"heat_power", txt::menu_parameters, txt::par_tab_functions, txt::par_injector_heating, txt::par_heat_power, 0, false},
    {"adv7", txt::menu_parameters, txt::par_tab_functions, 0, txt::par_extras, 0, false},
    {"filter_step", txt::menu_parameters, txt::par_tab_functions, 0, txt::par_filter_step, 0, false},
    {"mazda_min_inj", txt::menu_parameters, txt::par_tab_functions, txt::par_mazda, txt::par_mazda_min_inj, 0, false},
    {"mazda_max_inj", txt::menu_parameters, txt::par_tab_functions, txt::par_mazda, txt::par_mazda_max_inj, 0, false},
    {"mazda_min_rpm", txt::menu_parameters, txt::par_tab_functions, txt::par_mazda, txt::par_mazda_min_rpm, 0, false},
    {"switch_filter", txt::menu_parameters, txt::par_tab_functions, txt::par_extras, txt::par_switch_filter, 0, false},
    {"rpm_cut_inj_cut", txt::menu_parameters, txt::par_tab_functions, txt::par_extras, txt::par_rpm_inj_cut, 0, false},
    {"beeps_when_empty", txt::menu_parameters, txt::par_tab_functions, txt::par_extras, txt::par_empty_tank_beep, 0, false},
    {"errors_beep", txt::menu_parameters, txt::par_tab_functions, txt::par_extras, txt::par_error_beep, 0, false},
    {"ext_relay", txt::menu_parameters, txt::par_tab_service, txt::par_relay_driver, txt::par_relay_mode, 0, false},
    {"service", txt::menu_parameters, txt::par_tab_service, txt::par_service, 0, 0, false},
    {"accel_rich_on", txt::menu_parameters, txt::par_tab_service, txt::par_extra_injection, txt::par_acc_enrich_off, txt::par_acc_enrich_on, false},
    {"accel_rich", txt::menu_parameters, txt::par_tab_service, txt::par_extra_injection, txt::par_acc_enrich_on, 0, false},
    {"extra_inj", txt::menu_parameters, txt::par_tab_service, txt::par_extra_injection, txt::par_extra_inj_sensitivity, 0, false},
    {"map", txt::menu_mapping, 0, 0, 0, 0, false},
    {"main_enrichment", txt::menu_mapping, 0, 0, txt::map_main_enrichment, 0, false},
    {"main_offset", txt::menu_mapping, 0, 0, txt::map_idle_correction, 0, false},
    {"work_pressure", txt::menu_mapping, 0, 0, txt::map_work_pressure, 0, false},
    {"adv_map", txt::menu_advanced_map, 0, 0, 0, 0, false},
    {"rpm_axis", txt::menu_advanced_map, 0, 0, txt::map_axis_rpm, 0, false},
    {"inj_time_axis", txt::menu_advanced_map, 0, 0, txt::map_axis_inj_time, 0, false},
    {"gas_auto_on", txt::menu_diagnostic, txt::page_ecu, 0, txt::errors_return_to_gas, 0, false},
    {"inj_offset", txt::menu_diagnostic, txt::page_ecu, 0, txt::diag_inj_offset, 0, false},
    {"injector_order", txt::menu_diagnostic, txt::page_ecu, 0, txt::diag_sequence, 0, false},
    {"obd_on", txt::menu_diagnostic, txt::page_obd, 0, txt::obd_connection, 0, false},
    {"obd_correction", txt::menu_diagnostic, txt::page_obd, 0, txt::obd_mixture_correction, 0, false},
    {"obd_invert", txt::menu_diagnostic, txt::page_obd, 0, txt::obd_standard, txt::obd_reversed, false},
    {"obd_hold", txt::menu_diagnostic, txt::page_obd, 0, txt::obd_sustain, 0, false},
    {"difp_enrich_curve", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_enrich_diff_p, 0, 0, false},
    {"difp_offset_curve", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_offset_diff_p, 0, 0, false},
    {"difp_min_inj_curve", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_min_inj_diff_p, 0, 0, false},
    {"difp_enrich_on", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_enrich_diff_p, 0, 0, true},
    {"difp_offset_on", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_offset_diff_p, 0, 0, true},
    {"difp_min_inj_on", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_min_inj_diff_p, 0, 0, true},
    {"inj_time_switch", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_switchover, txt::adv_min_petrol_inj, 0, false},
    {"sw_inj_time", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_switchover, txt::adv_min_petrol_inj, 0, false},
    {"emu_switch_on", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_switchover, txt::adv_sequence_on, 0, false},
    {"emu_switch_off", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_switchover, txt::adv_sequence_off, 0, false},
    {"emission", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_status, 0, false},
    {"emis_cor_l", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_min_corr, 0, false},
    {"emis_cor_h", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_max_corr, 0, false},
    {"emis_lambda_l", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_min_voltage, 0, false},
    {"emis_lambda_h", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_max_voltage, 0, false},
    {"emis_min_inj", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_min_inj, 0, false},
    {"emis_max_inj", txt::menu_advanced, txt::adv_tab_advanced, txt::adv_emission, txt::adv_emission_max_inj, 0, false},
    {"manifold_vector", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_manifold, 0, 0, false},
    {"manifold_vector_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_manifold, txt::adv_manifold_filter, 0, false},
    {"manifold_vector_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_manifold, txt::adv_manifold_offset, 0, false},
    {"manifold_vector_on_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_manifold, txt::adv_manifold_filter, 0, true},
    {"manifold_vector_on_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_manifold, txt::adv_manifold_offset, 0, true},
    {"difp_vector", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, 0, 0, false},
    {"difp_vector_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_diff_p_filter, 0, false},
    {"difp_vector_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_relief_pressure, 0, false},
    {"difp_vector_3", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_switch_on_delay, 0, false},
    {"difp_vector_on_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_diff_p_filter, 0, true},
    {"difp_vector_on_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_relief_pressure, 0, true},
    {"difp_vector_on_3", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_switch_on_delay, 0, true},
    {"blow_pressure", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_no_relief, txt::adv_high_relief, false},
    {"fast_cutoff", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_diff_p, txt::adv_cut_off_fast, txt::adv_cut_off_normal, false},
    {"inj_time_vector", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_inj_time, 0, 0, false},
    {"inj_time_vector_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_inj_time, txt::adv_mixture_enrichment, 0, false},
    {"inj_time_vector_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_inj_time, txt::adv_inj_time_offset, 0, false},
    {"inj_time_vector_on_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_inj_time, txt::adv_mixture_enrichment, 0, true},
    {"inj_time_vector_on_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_inj_time, txt::adv_inj_time_offset, 0, true},
    {"gas_pres_vector", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, 0, 0, false},
    {"gas_pres_vector_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_full_current, 0, false},
    {"gas_pres_vector_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_extra_inj_time, 0, false},
    {"gas_pres_vector_3", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_switch_on_delay, 0, false},
    {"gas_pres_vector_on_1", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_full_current, 0, true},
    {"gas_pres_vector_on_2", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_extra_inj_time, 0, true},
    {"gas_pres_vector_on_3", txt::menu_advanced, txt::adv_tab_injector, txt::adv_map_gas_pressure, txt::adv_switch_on_delay, 0, true},
    {"max_inj_time", txt::menu_advanced, txt::adv_tab_injector, txt::adv_injector_setting, txt::adv_max_inj_time, 0, false},
    {"gas_inj_delay", txt::menu_advanced, txt::adv_tab_injector, txt::adv_injector_setting, txt::adv_gas_inj_delay, 0, false},
    {"disturb_inj", txt::menu_advanced, txt::adv_tab_injector, txt::adv_injector_setting, txt::adv_injector_filter, 0, false},
    {"max_psys_corr", txt::menu_advanced, txt::adv_tab_injector, txt::adv_injector_setting, txt::adv_max_pressure_corr, 0, false},
    {"cur_sens", txt::menu_advanced, txt::adv_tab_injector, txt::adv_injector_setting, txt::adv_current_sensitivity, 0, false},
    {"unshown", 0, 0, 0, txt::box_place_unshown, 0, false},
};

// A caption as a line shows it: no blanks around, no colon after.
std::string bare(text_id_t id) {
  // Works on its own copy of the text. The loop below takes blanks and colons off the end in
  // whatever order they come, so "  Type : " first becomes "  Type". A colon inside or at the
  // front of the text stays.
  std::string s = text_utf8(id);
  while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.pop_back();
  // Only blanks are skipped at the front, so "  Type" gives 2 here and "Type" is returned.
  const auto first = s.find_first_not_of(' ');
  // A text that was empty, or held nothing but blanks and colons, has been emptied by now and the
  // search finds nothing. It has to be caught here, because substr() throws when its start lies
  // beyond the end. The empty result is then left out of the path by add.
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Compares two parts without regard to case, so that a sheet and a group that differ only in
// capitals count as a repeat. It works byte by byte: a letter that takes several bytes in UTF-8 is
// not folded as one letter, and two such parts may both stay on the line.
bool same_words(const std::string& a, const std::string& b) {
  // Both ends are passed, so texts of different length are unequal and the shorter one is not read
  // past its end. A part that merely begins with the other is therefore no repeat.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts are needed because bytes above 127 can be negative as char, and std::tolower is
    // undefined for negative values other than EOF.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A place without a page text goes by its key, words apart.
std::string place_line(std::string_view place) {
  // A plain search from the top: the first row with the key wins, and a second row with the same
  // key would never be reached.
  const auto it = std::find_if(std::begin(place_texts), std::end(place_texts),
                               [&](const place_text_t& t) { return t.place == place; });
  // This return must come before the row is used, as the end of the table cannot be dereferenced.
  // It also means that a setting added elsewhere without a row here still shows up in messages,
  // though untranslated.
  if (it == std::end(place_texts)) {
    std::string name(place);
    // Only underscores change; letters and digits stay as they are. A key "new_limit_2" without a
    // row would read "new limit 2".
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
  }
  // Holds the cleaned parts in path order. They are collected before joining because the test for
  // a repeat needs the last part kept, not the whole line so far.
  std::vector<std::string> parts;
  // A part that only repeats the one before (a sheet named as its page) is left out.
  const auto add = [&](std::string part) {
    // The test for an empty list must come before back(), which is undefined on an empty vector.
    // Only the last part kept is compared, so a text may come up again after a different one.
    // Dropping empty parts here also keeps two separators from standing side by side.
    if (!part.empty() && (parts.empty() || !same_words(parts.back(), part))) parts.push_back(std::move(part));
  };
  // An id of 0 is skipped before the lookup, so no text is asked for where the row has none.
  for (const text_id_t id : {it->page, it->sheet, it->group})
    if (id) add(bare(id));
  // A choice of two captions goes in as one part, joined by a slash, and so is compared with the
  // group as a whole. For "obd_invert" the path ends in the texts of obd_standard and obd_reversed
  // with a slash between them.
  if (it->caption) add(it->other ? bare(it->caption) + "/" + bare(it->other) : bare(it->caption));
  // Comes last, after any caption. "manifold_vector_on_1" thus gives the same path as
  // "manifold_vector_1" plus the off/on part, while "max_rpm_on", whose row is not marked as a
  // switch, gives exactly the line of "max_rpm".
  if (it->switched) add(bare(txt::toggle_off) + "/" + bare(txt::toggle_on));
  std::string line;
  // The line is empty only before the first part, since add lets no empty part in; this is what
  // keeps a separator from the front. Three parts A, B and C become "A > B > C".
  for (const std::string& p : parts) line += (line.empty() ? "" : " > ") + p;
  return line;
}

}  // namespace

// Tells whether the table has a row for the key. The line itself cannot show this, because
// place_line() returns readable text for unknown keys too. Note that "unshown" has a row and so
// counts as known.
bool place_has_line(std::string_view place) {
  return std::any_of(std::begin(place_texts), std::end(place_texts),
                     [&](const place_text_t& t) { return t.place == place; });
}

// Gives code outside this file the line of a single place, since place_line() itself is local to
// the unnamed namespace.
std::string place_line_of(std::string_view place) { return place_line(place); }

// Builds a list to be put after a message: every entry starts with a line break, so the result can
// follow a heading directly, and no places give an empty string. The lines keep the order in which
// they first appear, and at most the given number is shown, followed by a count of the rest.
std::string place_lines(const std::vector<std::string_view>& places, std::size_t most) {
  std::vector<std::string> lines;
  for (const std::string_view p : places) {
    // Lines are made for all places, even beyond the limit, because the count at the end needs the
    // number of different lines. Merging is done on the finished text, so "max_rpm_on" and
    // "max_rpm" take one entry between them.
    std::string line = place_line(p);
    // Two places on one control (a switch and its value) are one line.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
  }
  std::string text;
  // The limit applies after merging. Five places of which two share a line leave four lines; with
  // a limit of 3, three are listed here and one is left for the count.
  for (std::size_t i = 0; i < lines.size() && i < most; ++i) text += "\n- " + lines[i];
  // The test also guards the unsigned subtraction, which would wrap if there were fewer lines than
  // the limit. Four lines with a limit of 3 end in "(+1)"; a limit of 0 lists nothing and gives
  // only the count, "(+4)".
  if (lines.size() > most) text += "\n(+" + std::to_string(lines.size() - most) + ")";
  return text;
}
