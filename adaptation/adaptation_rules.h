// The adaptation wizard's fixed figures and pure decisions: its states and
// their texts, the enrichment and offset steps with their limits, the
// nozzle bar's range, samples and verdict. No Qt, no controller link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace adaptation {

// States of the wizard. 8..13 add one cylinder each; 95..99 are outcomes.
inline constexpr int idle = 0;
inline constexpr int warm_up = 1;
inline constexpr int load_engine = 2;
inline constexpr int petrol_samples = 3;
inline constexpr int wait_for_gas = 4;
inline constexpr int pressure_settle = 5;
inline constexpr int enrichment_cyl1 = 6;
inline constexpr int enrichment_cyl2 = 7;
inline constexpr int first_added_cylinder = 8;
inline constexpr int last_added_cylinder = 13;
inline constexpr int offset = 14;
inline constexpr int too_small = 95;
inline constexpr int too_big = 96;
inline constexpr int wrong_fuel = 97;
inline constexpr int stopped = 98;
inline constexpr int done = 99;

// Slots of the kept step texts; a state's text is slot `state`.
inline constexpr int text_slots = 100;
// Text id of a state's step line; 0 for a state without one (slots 15..94
// and anything outside the 100 slots).
std::uint32_t text_id(int state);
// Every slot that holds a text: 0..14 and 95..99.
std::span<const int> text_states();

// A state the wizard rests in: START begins a run from it, STOP does nothing.
// Anything but 1..14 rests, unknown values included.
bool resting(int state);
// Position of the progress bar (0..15) for a state.
int progress(int state);
inline constexpr int progress_max = 15;
// Outcomes: leaving toward them is leaving toward a failure (done is none).
bool failure(int state);

// Reducer temperature above which START goes straight to loading the engine.
inline constexpr std::int16_t reducer_warm_c = 50;
// Samples of petrol injection time per measurement.
inline constexpr std::size_t samples_per_measure = 60;
// Seconds on gas before the first enrichment measurement.
inline constexpr double settle_seconds = 10.0;
// What entering state 4 writes.
inline constexpr double start_offset_ms = 0.8;
inline constexpr std::int32_t start_enrichment = 10;
inline constexpr double start_cylinder_time_s = 2.0;
// Working pressure set on leaving state 5: the measured difference less this,
// held to the range the mapping page's working-pressure box offers (a noisy
// reading must not put a value there that the page cannot show or set).
inline constexpr double work_pressure_margin_bar = 0.1;
inline constexpr double work_pressure_min_bar = 0.3;
inline constexpr double work_pressure_max_bar = 2.45;
double work_pressure_for(double diff_pressure_bar);

// One measuring state on gas: how far the gas mean may lie from the petrol
// mean, the step that brings it closer, and the limits past which the
// injectors are judged too small (above) or too big (below).
struct measure_rule_t {
  int state;
  bool offset;          // steps the main offset (ms), else the main enrichment (%)
  double tolerance_ms;  // |gas mean - petrol mean| below this: done here
  double step;
  double too_small_above;
  double too_big_below;
  int next;             // where a settled measurement leads
};
// The rule of a measuring state on gas (6, 7, 14); nullptr for others.
const measure_rule_t* measure_rule(int state);

// What one finished measurement decides.
struct measure_verdict_t {
  bool settled = false;  // within tolerance: go to rule.next
  double step = 0;       // else: the signed step to apply
};
measure_verdict_t judge(const measure_rule_t& rule, double gas_mean, double petrol_mean);
// After a step: the outcome state when the new value is past a limit.
std::optional<int> limit_outcome(const measure_rule_t& rule, double value_after_step);

// Mean of the samples; none for no samples.
std::optional<double> mean(std::span<const double> samples);

// Whether cylinder `cylinder` (1..8) runs on petrol emulation when entering
// state `state` (4, 7 and 8..13 put cylinders to gas one by one).
bool cylinder_on_petrol(int state, unsigned cylinder);

// The nozzle bar.
struct nozzle_range_t {
  float from, to;
};
nozzle_range_t nozzle_range(bool natural_gas);
inline constexpr std::size_t nozzle_window = 16;
inline constexpr std::size_t nozzle_keep_max = 64;
// Petrol times that count for the bar: strictly between these (ms).
inline constexpr double nozzle_petrol_min_ms = 1.0, nozzle_petrol_max_ms = 15.0;
// Weight of a sample: 1.0 up to 3 ms of petrol time, 0.3 from 15 ms, linear between.
inline constexpr double nozzle_weight_from_ms = 3.0, nozzle_weight_to_ms = 15.0;
inline constexpr double nozzle_weight_high = 1.0, nozzle_weight_low = 0.3;
// The weighted relative difference of one petrol and gas time; none when
// the petrol time is outside the counted range.
std::optional<double> nozzle_sample(double petrol_ms, double gas_ms);
// Adds a sample, keeping at most 64 (at 64 the oldest 48 go).
void add_nozzle_sample(std::vector<double>& samples, double sample);
// Mean of the latest 16 samples as the bar shows it; none below 16.
std::optional<float> nozzle_value(std::span<const double> samples);

// Sectors of the bar on its 0..1000 digit scale: too small, normal, too big.
inline constexpr int normal_from_digit = 250, normal_to_digit = 750;
// Index of the size word (0 too small, 1 normal, 2 too big) for a bar value;
// a value past either end of the range reads as that end's word.
int nozzle_verdict(double value, nozzle_range_t range);

}  // namespace adaptation
