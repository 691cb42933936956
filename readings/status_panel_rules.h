// What the status panel shows, worked out without a window: the texts of its
// labels, which LEDs are lit, which cylinders are shown and the status word.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lang/text_ids.h"

namespace status_panel {

// Letters and units of the panel's texts, in the selected language.
struct letters_t {
  std::string F = "F", S = "S", P = "P", G = "G", h = "h", m = "m", percent = "%";
};

inline constexpr std::uint8_t obd_no_link = 4;
inline constexpr std::uint8_t obd_off_text = 5;
inline constexpr std::uint8_t not_available_text = 6;

// The seven link-state texts; an index past them (the state has three bits)
// reads "n/a".
const char* link_state_text(unsigned index);
// OBD on and linked: state, " " and the three flags.
std::string obd_line(std::uint8_t state, bool ok, bool fail, bool pid);
// The link label from the last update: "OBD -/-" while OBD is off.
std::string obd_idle_text(bool obd_on, std::uint8_t state);
// A fuel trim in percent, or "n/a" when the car does not report it.
std::string trim_text(long double percent, bool supported);

std::string identification(const letters_t& l, std::uint16_t hw, std::uint16_t sw);
std::string identification_unknown(const letters_t& l);

struct work_time_t {
  std::uint32_t petrol_hours, petrol_minutes, gas_hours, gas_minutes;
  long double petrol_share, gas_share;
};
std::string work_time_text(const letters_t& l, const work_time_t& w);
std::string work_time_unknown(const letters_t& l);

// Cylinder k (1..8) with n injectors; 0 shows all eight.
bool cylinder_shown(std::uint8_t injectors, unsigned k);
bool second_bank_shown(std::uint8_t injectors);

// Tank level step 0..4: the red lamp alone at 0, then one lamp more per step.
std::array<bool, 5> level_leds(std::uint8_t step);

struct fuel_state_t {
  bool petrol = false, automatic = false, gas = false, error = false;
  bool rpm_present = true, rpm_fault_free = true, pressure_error = false;
};
struct status_word_t {
  std::uint32_t text_id;
  bool flashing;
};
inline constexpr std::uint32_t text_no_connection = txt::panel_error_com;
status_word_t status_word(const fuel_state_t& s);

// Whether a controller that was online has gone quiet: no live answer for a
// second of timer ticks (20 ms each).
inline constexpr std::uint32_t stale_ticks = 50;
bool is_stale(std::uint32_t tick_count, std::uint32_t last_live_tick);

}  // namespace status_panel
