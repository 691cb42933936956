// How the parameters page turns what the fitter chose in a control into the
// value its setter takes, and the small decisions of the temperature grids.
// Window-free; the handlers apply these to the controls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Combo items to controller values. The rpm lists carry a 10 rpm offset:
// item 0 of the switch-to-gas list ("500") is 510.
std::uint32_t rpm_sw_value(int item);      // 100 item + 510
int temp_sw_value(int item);               // item + 15 (°C)
std::uint32_t min_rpm_value(int item);     // 100 item + 410 (item 0 is "off")
std::uint32_t max_rpm_value(int item);     // 100 item + 1910 (item 0 is "off")
std::int32_t switch_filter_value(int item);  // 0 for "not active", else 1400 + 100 item

// Seconds on the spin to the nearest hundredth the controller keeps (0.29,
// 0.28999... as a double, is 29).
std::int32_t fill_delay_hundredths(double seconds);
// A whole percent typed into the brightness / beeper edit to the stored
// value. The beeper writes with 33 although it shows with 30.
int brightness_from_percent(long double percent);  // trunc(p 0.01 255)
int beep_from_percent(long double percent);        // trunc(p 0.01 33)
// The hold the controller can keep (it counts in steps of 100/29 %, the box
// in steps of 1 %) that a figure asked of the box comes to: the nearest,
// except that a figure other than the one shown `now` never comes back to
// it: a step up from 58 goes to 62, the next the controller holds.
long double hold_asked(long double now, long double asked);
// Minutes on the service spin to the nearest signed second.
std::int64_t service_seconds(double minutes);

// The +/- buttons of the extra injection and the acceleration enrichment:
// the names of the pair, their bounds and step, the parameter they move.
struct step_button_row_t {
  const char* plus;
  const char* minus;
  long double lo, hi, step;
  long double (*get)();
  double (*set)(double);
};
extern const step_button_row_t step_button_rows[2];
// One press: a step toward `direction`, held to the bounds. A value already
// at or beyond the bound the press moves toward stays as it is: the word may
// hold a figure outside the buttons' range (the extra injection shares its
// word with the signal filter), and a press never moves a value the other way.
long double button_step(const step_button_row_t& row, long double current, int direction);

// A detail group's button pressed: it closes its own group when open, else
// closes the groups sharing its place and opens its own.
std::uint16_t toggle_groups(std::uint16_t shown, std::uint16_t own, std::uint16_t set);

// Index into a combo's list as the handlers take it: -1 (nothing chosen) and
// anything past the list are no choice at all.
bool is_list_choice(int item, int count);

// Temperature grids.
// A key released on a grid: +1 for the two plus keys, -1 for the two minus
// keys, five times that with Shift; 0 for every other key.
int temp_key_change(std::uint16_t vk, bool shift);
// ADD/SUB BY %: the new correction of a cell holding g, the percent taken of
// its distance from the lowest correction (-25), rounded half up.
std::int32_t temp_percent_value(std::int32_t g, std::int32_t percent);
// Leaving axis-edit mode: each typed point is read as its nearest whole
// number (halves up; the point before it when unreadable), raised to the point before it, and
// written through `write`, which returns what was stored (the setter's own
// clamp); the stored value is the next point's predecessor. `first_prev` is
// point 0. Returns the stored points 1..6.
std::array<std::int32_t, 6> axis_writeback(const std::array<std::string, 6>& texts, std::int32_t first_prev,
                                           const std::function<std::int32_t(unsigned, std::int32_t)>& write);
// The same where the fitter changed something: a point whose text reads as
// `shown` (the grid's text for it when the mode began; `now`, the stored
// points 1..6) is left alone, unless the point before it was written in this
// pass and now lies above it; then it is raised to that point. Points left
// alone are not written. Returns the stored points 1..6.
std::array<std::int32_t, 6> axis_writeback(const std::array<std::string, 6>& texts,
                                           const std::array<std::string, 6>& shown,
                                           const std::array<std::int32_t, 6>& now, std::int32_t first_prev,
                                           const std::function<std::int32_t(unsigned, std::int32_t)>& write);
