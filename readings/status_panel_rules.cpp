/*
 * Turns the panel's figures and flags into label texts, lamp patterns and a status word. The
 * functions keep no state and touch no widget, so the result depends on the arguments alone. The
 * link texts come from one table, which also supplies the "n/a" of an unsupported trim.
 */
#include "readings/status_panel_rules.h"

#include <cmath>
#include <cstdio>

#include "lang/text_ids.h"
#include "platform/float_format.h"

namespace status_panel {

namespace {

// The position is the meaning: obd_no_link, obd_off_text and not_available_text are indices into
// this table, so entries must not be reordered.
constexpr const char* link_states[] = {"0:CAN 250k/11b", "1:CAN 250k/29b", "2:CAN 500k/29b",
                                       "3:CAN 500k/11b", "4: CAN -/-",     "OBD -/-",
                                       "n/a"};

// NaN and infinity are shown as zero.
std::string fixed2(long double v) {
  if (!std::isfinite(static_cast<double>(v))) v = 0;
  return platform::format_float("#0.00", v);
}

// At least two digits, more when needed: 5 gives "05" and 0x105 gives "105".
std::string hex2(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(v));
  return buf;
}

}  // namespace

const char* link_state_text(unsigned index) {
  return index < std::size(link_states) ? link_states[index] : link_states[not_available_text];
}

std::string obd_line(std::uint8_t state, bool ok, bool fail, bool pid) {
  return std::string(link_state_text(state)) + " |cOK:" + (ok ? "1" : "0") + "|cFail:" + (fail ? "1" : "0") +
         "|Pid:" + (pid ? "1" : "0");
}

std::string obd_idle_text(bool obd_on, std::uint8_t state) {
  return obd_on ? link_state_text(state) : link_state_text(obd_off_text);
}

std::string trim_text(long double percent, bool supported) {
  return supported ? fixed2(percent) : link_state_text(not_available_text);
}

std::string identification(const letters_t& l, std::uint16_t hw, std::uint16_t sw) {
  return l.F + ":0x" + hex2(hw) + " " + l.S + ":0x" + hex2(sw);
}

std::string identification_unknown(const letters_t& l) { return l.F + ":0x-- " + l.S + ":0x--"; }

// Minutes are not padded: 12 hours and 5 minutes of petrol read "P[12h 5m]" with the default
// letters.
std::string work_time_text(const letters_t& l, const work_time_t& w) {
  const auto n = [](std::uint32_t v) { return std::to_string(v); };
  return l.P + "[" + n(w.petrol_hours) + l.h + " " + n(w.petrol_minutes) + l.m + "] " + l.G + "[" +
         n(w.gas_hours) + l.h + " " + n(w.gas_minutes) + l.m + "] " + fixed2(w.petrol_share) + "/" +
         fixed2(w.gas_share) + l.percent;
}

std::string work_time_unknown(const letters_t& l) {
  return l.P + "[--" + l.h + " --" + l.m + "] " + l.G + "[--" + l.h + " --" + l.m + "] --.--/--.--" + l.percent;
}

bool cylinder_shown(std::uint8_t injectors, unsigned k) { return injectors == 0 || injectors >= k; }
bool second_bank_shown(std::uint8_t injectors) { return injectors == 0 || injectors >= 5; }

// Step 3 lights lamps 1, 2 and 3 and leaves 0 and 4 dark; a step above 4 looks like 4.
std::array<bool, 5> level_leds(std::uint8_t step) {
  std::array<bool, 5> lit{};
  lit[0] = step == 0;
  for (unsigned k = 1; k < 5; ++k) lit[k] = step >= k;
  return lit;
}

// The order is the priority: an rpm problem hides the fuel state, and petrol wins over automatic
// and gas. With none of them set an error text remains, flashing only if the error flag is set.
status_word_t status_word(const fuel_state_t& s) {
  if (!(s.rpm_present && s.rpm_fault_free)) return {txt::panel_error_rpm, true};
  if (s.petrol) return {txt::panel_petrol, false};
  if (s.automatic) return {txt::panel_auto, false};
  if (s.gas) return {txt::panel_gas, false};
  return {s.pressure_error ? txt::panel_error_pressure : txt::panel_error, s.error};
}

bool is_stale(std::uint32_t tick_count, std::uint32_t last_live_tick) {
  // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 10 is 26 ticks, not yet
  // stale.
  return tick_count - last_live_tick >= stale_ticks;
}

}  // namespace status_panel
