/*
 * Works out the wizard's decisions from plain numbers. The functions remember nothing between
 * calls: the caller owns the state number and the sample vectors. For a measurement on gas,
 * measure_rule gives the row for the state, judge compares the two means and names a step, and
 * limit_outcome checks the value once the step is applied. The nozzle bar has its own path, from
 * nozzle_sample through the kept samples to a mean and a verdict.
 */
#include "adaptation/adaptation_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "lang/text_ids.h"
#include "link/numeric.h"

namespace adaptation {

namespace {

constexpr std::uint32_t first_text_id = txt::adapt_step_press_start;

constexpr int slots_with_text[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 95, 96, 97, 98, 99};

// From the starting enrichment of 10, cylinder 1 can take 29 steps up to 39; the 30th gives 40 and
// ends as too_small. Downward, the 20th step gives -10 and ends as too_big.
constexpr measure_rule_t rules[] = {
    {enrichment_cyl1, false, 0.2, 1.0, 39.0, -9.0, enrichment_cyl2},
    {enrichment_cyl2, false, 0.2, 1.0, 39.0, -9.0, first_added_cylinder},
    {offset, true, 0.15, 0.1, 1.8, -0.2, done},
};

}  // namespace

// Ids follow the state numbers, so done takes first_text_id + 99 and the text ids must keep the
// same spacing, gap included.
std::uint32_t text_id(int state) {
  for (const int s : slots_with_text)
    if (s == state) return first_text_id + static_cast<std::uint32_t>(state);
  return 0;
}

std::span<const int> text_states() { return slots_with_text; }

bool resting(int state) { return state < warm_up || state > offset; }

int progress(int state) { return state >= idle && state < too_small ? std::min(state, progress_max) : progress_max; }

bool failure(int state) { return state >= too_small && state <= stopped; }

// Points into a static table, so the rule stays valid while the wizard changes state.
const measure_rule_t* measure_rule(int state) {
  for (const measure_rule_t& r : rules)
    if (r.state == state) return &r;
  return nullptr;
}

measure_verdict_t judge(const measure_rule_t& rule, double gas_mean, double petrol_mean) {
  const double d = gas_mean - petrol_mean;
  // Strictly below: a difference equal to the tolerance still takes a step.
  if (std::fabs(d) < rule.tolerance_ms) return {true, 0};
  return {false, d >= 0 ? rule.step : -rule.step};
}

std::optional<int> limit_outcome(const measure_rule_t& rule, double value_after_step) {
  if (value_after_step > rule.too_small_above) return too_small;
  if (value_after_step < rule.too_big_below) return too_big;
  return std::nullopt;
}

std::optional<double> mean(std::span<const double> samples) {
  if (samples.empty()) return std::nullopt;
  return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

bool cylinder_on_petrol(int state, unsigned cylinder) {
  if (state == wait_for_gas) return cylinder != 1;
  if (state == enrichment_cyl1) return cylinder > 1;
  if (state == enrichment_cyl2) return cylinder > 2;
  // state - 5 is the last cylinder on gas: state 8 leaves 4 to 8 on petrol, and state 13 leaves
  // none.
  if (state >= first_added_cylinder && state <= last_added_cylinder)
    return static_cast<int>(cylinder) > state - 5;
  return false;
}

// 1.2 bar gives 1.1; 0.2 bar would give 0.1 and is raised to 0.3.
double work_pressure_for(double diff_pressure_bar) {
  return std::clamp(diff_pressure_bar - work_pressure_margin_bar, work_pressure_min_bar,
                    work_pressure_max_bar);
}

nozzle_range_t nozzle_range(bool natural_gas) {
  return natural_gas ? nozzle_range_t{-1.525f, 0.175f} : nozzle_range_t{-1.35f, 0.45f};
}

std::optional<double> nozzle_sample(double petrol_ms, double gas_ms) {
  // Written as a negation so that NaN is turned away too. It also keeps the divisor below above 1
  // ms.
  if (!(petrol_ms > nozzle_petrol_min_ms && petrol_ms < nozzle_petrol_max_ms)) return std::nullopt;
  linear_map_t weight;
  weight.set(nozzle_weight_from_ms, nozzle_weight_to_ms, nozzle_weight_high, nozzle_weight_low);
  // Petrol 9 ms lies halfway between 3 and 15, so the weight is 0.65; with gas at 9.9 ms the
  // sample is -0.1 * 0.65 = -0.065.
  const double w = static_cast<double>(weight.apply(petrol_ms, true, true));
  return (petrol_ms - gas_ms) / petrol_ms * w;
}

void add_nozzle_sample(std::vector<double>& samples, double sample) {
  samples.push_back(sample);
  // The trim leaves exactly one window of 16, so nozzle_value still has a result right after it.
  if (samples.size() >= nozzle_keep_max)
    samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(nozzle_window));
}

std::optional<float> nozzle_value(std::span<const double> samples) {
  if (samples.size() < nozzle_window) return std::nullopt;
  const auto last = samples.last(nozzle_window);
  // 0.0625 is 1/16 and has to change together with nozzle_window.
  return static_cast<float>(std::accumulate(last.begin(), last.end(), 0.0) * 0.0625);
}

int nozzle_verdict(double value, nozzle_range_t range) {
  const double span = static_cast<double>(range.to) - range.from;
  if (!(span > 0) || !std::isfinite(value)) return 0;
  // On the range -1.35..0.45 a value of -0.45 gives 0.9 / 1.8 * 1000 = 500, which is normal.
  const double digit = std::round((value - range.from) / span * 1000.0);
  if (digit > normal_to_digit) return 2;
  if (digit >= normal_from_digit) return 1;
  return 0;
}

}  // namespace adaptation
