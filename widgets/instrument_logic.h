// Window-free rules of the instrument controls (ab_controls.h): limits,
// sector digits, scale ticks, num-spin entry and stepping, auto-repeat and
// flash timing. The widgets only paint and route input through these.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace instr {

// Num-spin limits: a value below `min_v` becomes `min_v`, above `max_v`
// becomes `max_v`. Limits given the wrong way round are sorted first; NaN
// becomes the lower limit so that a bad entry can never leave the range.
double clamp_to_limits(double v, double min_v, double max_v);

// Where `v` sits between `from` and `to`, 0 .. 1, clamped: the needle or bar
// stops at the ends. A degenerate or non-finite range and NaN give 0.
double range_fraction(double v, double from, double to);

// Digits of the 0 .. 1000 sector scale: round((v - from) / (to - from) * 1000),
// half away from zero; values outside the range give digits outside 0 .. 1000.
// No digit for a degenerate range or a non-finite value.
std::optional<int> sector_digit(double v, double from, double to);

// One coloured sector of a scale, in digits of the 0 .. 1000 scale, both ends
// inclusive.
struct digit_span_t {
  int from = 0;
  int to = 0;
};

// 1-based index of the first sector holding `digit`, 0 when none does.
int sector_of_digit(int digit, std::span<const digit_span_t> sectors);

// Scale of a dial or bar: major ticks carry a label, minor ticks lie between.
struct scale_tick_t {
  double value = 0;
  double fraction = 0;  // position along the scale, 0 .. 1
  bool major = false;
};

struct scale_t {
  std::vector<scale_tick_t> ticks;
  double step = 0;    // distance between major ticks
  int decimals = 0;   // digits after the point that label every major tick
};

// Ticks at "round" steps (1, 2, 2.5, 5 times a power of ten) with at most
// `max_major` intervals between from and to. A tick within half a percent of
// the span outside the range still counts, so 0.001 .. 3 gets its 0 label.
scale_t make_scale(double from, double to, int max_major);

// Label text of a scale value with `decimals` digits after the point.
std::string scale_label(double value, int decimals);

// What a num-spin operation asks its widget to announce.
struct spin_events_t {
  bool value_changed = false;  // the shown text changed
  bool change = false;         // an arrow step, or Escape restored the text
};

// Value, limits, step and format of a num-spin and the text it shows.
class num_spin_model_t {
 public:
  num_spin_model_t();

  double value() const { return value_; }
  double min_value() const { return min_; }
  double max_value() const { return max_; }
  double increment() const { return increment_; }
  const std::string& format() const { return format_; }
  const std::string& text() const { return text_; }
  // The value the program set lies outside the limits (as shown: a value
  // that the format shows like a limit counts as that limit).
  bool out_of_range() const { return out_of_range_; }

  // The program's value. One the limits cannot hold is kept and shown as it
  // is, marked out of range, rather than as the nearer limit, which would be
  // a plausible figure the controller does not hold. value_changed when the
  // text changed.
  spin_events_t set_value(double v);
  // New limits judge the value like set_value (before any value was set,
  // they clamp the initial one).
  spin_events_t set_limits(double min_v, double max_v);
  spin_events_t set_min_value(double v) { return set_limits(v, max_); }
  spin_events_t set_max_value(double v) { return set_limits(min_, v); }
  void set_increment(double inc) { increment_ = inc; }
  // Re-formats the shown text; the value did not change, so no event.
  void set_format(std::string_view format);

  // One arrow step up (+1) or down (-1) from the value as shown, clamped to
  // the limits: a change, and value_changed when the text moved. A value out
  // of range on the side the step goes toward stays: nothing is announced.
  spin_events_t step(int direction);
  // A typed entry taking effect (Enter, focus loss), read as the program reads
  // every number (platform::parse_float) and clamped to the limits. Text that
  // is no number is dropped: the shown text stays and nothing is announced.
  spin_events_t commit_text(std::string_view typed);
  // Escape: an unfinished entry (typed text that differs from the shown one)
  // is thrown away, which counts as a change; otherwise nothing happens.
  spin_events_t escape(std::string_view typed) const;

 private:
  std::string format_value(double v) const;
  // The fitter's value: clamped to the limits.
  spin_events_t take(double v);
  spin_events_t show(double v, bool out_of_range);

  double value_ = 0;
  bool out_of_range_ = false;
  bool from_program_ = false;  // a value was set; until then limits clamp
  double min_ = 0;
  double max_ = 100;
  double increment_ = 1;
  std::string format_ = "#0.##";
  std::string text_;
};

// What a num-spin's edit may hold while the user types or pastes: '.' and ','
// both become `separator`; digits, one separator and a sign in front stay.
// Nothing when the text holds anything else: the keystroke is refused.
std::optional<std::string> spin_entry_text(std::string_view typed, char separator);

// Arrow auto-repeat: one step at once, the next after the first delay, then
// one per repeat interval while the arrow stays pressed.
struct auto_repeat_t {
  static constexpr int first_delay_ms = 500;
  static constexpr int repeat_ms = 100;

  // Starts holding; returns the delay to the next step.
  int press() {
    held = true;
    return first_delay_ms;
  }
  // A delay ran out while held; returns the delay to the next step.
  int fire() const { return repeat_ms; }
  void release() { held = false; }
  bool held = false;
};

// Flashing runs at 8 Hz: lit for the first half of every 125 ms period.
constexpr int flash_period_ms = 125;
bool flash_phase_lit(std::int64_t elapsed_ms);
// Milliseconds from `elapsed_ms` to the next change of the flash phase.
int flash_ms_to_next_edge(std::int64_t elapsed_ms);

// Whether a lamp shows its lit colour right now.
inline bool lamp_shows_lit(bool lit, bool flashing, bool phase_lit) {
  return lit && (!flashing || phase_lit);
}

// Slider keys and what they do to the value.
enum class slider_key_t { left, right, up, down, page_up, page_down, home, end };
double slider_key_value(slider_key_t key, double value, double from, double to,
                        double small_step, double page_step);

// Value under a point of the slider's track, `fraction` 0 .. 1 of its length.
double slider_value_at(double fraction, double from, double to);

}  // namespace instr
