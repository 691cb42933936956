/*
 * Runs the adaptation as a state machine that clicks and ticks push forward. Each change goes
 * through set_state, which runs the old state's leave action and then the new state's entry action
 * by way of update; source loss and init set the state directly. Ticks collect injection times:
 * first a mean on petrol, then means on gas that are brought towards it by stepping enrichment and
 * offset while cylinders go over to gas. Results land in view, which the page draws, and commands
 * go out through link.
 */
#include "adaptation/adaptation_wizard.h"

#include <cmath>
#include <utility>

namespace a = adaptation;

adaptation_wizard_t::adaptation_wizard_t(page_part_t& p, adaptation_link_t& l, adaptation_hooks_t h)
    : part(p), link(l), hooks(std::move(h)) {}

// Sets the state without its leave or entry action, so nothing is sent to the controller and the
// view stays as it is.
void adaptation_wizard_t::init() {
  part.update_depth = 0;
  state_ = a::idle;
}

// Two updates are needed because both actions switch on state_: the first must see the old state
// and the second the new one. leaving_to_failure is set before the first, since leave_action reads
// it to decide whether to go back to petrol.
void adaptation_wizard_t::set_state(int next) {
  part.dirty |= adapt_dirty::leave_state;
  leaving_to_failure = a::failure(next);
  update();
  state_ = next;
  part.dirty |= adapt_dirty::enter_state;
  update();
}

// The blocks stand in the order in which they trigger each other: source_lost raises
// image_replaced and enter_state, and image_replaced raises nozzle_range. Moving a block above the
// one that raises its bit would leave that bit unhandled in this pass.
void adaptation_wizard_t::update() {
  run_update(part, [&] {
    std::uint32_t& mask = part.change_mask;
    std::uint32_t& dirty = part.dirty;
    // A run still going when its data source goes stops where it is: the
    // link is closed by then, so nothing can be sent. (The window ends a
    // run as STOP does before it closes the port itself.)
    if (mask & change_bit::source_lost) {
      state_ = a::idle;
      // Only the entry action is requested; a leave action from a gas state would try to send.
      dirty |= adapt_dirty::enter_state;
      mask |= change_bit::image_replaced;
      nozzle_samples.clear();
      view.nozzle_shown = false;
      mask &= ~change_bit::source_lost;
    }
    if (mask & change_bit::source_new) {
      mask |= change_bit::image_replaced;
      // Samples from the former source must not be averaged with those of the new one.
      nozzle_samples.clear();
      mask &= ~change_bit::source_new;
    }
    if (mask & change_bit::language_changed) {
      view.text_state = state_;
      mask &= ~change_bit::language_changed;
    }
    if (mask & change_bit::image_replaced) {
      dirty |= adapt_dirty::nozzle_range;
      mask &= ~change_bit::image_replaced;
    }
    if (dirty & adapt_dirty::nozzle_range) {
      view.nozzle_range = a::nozzle_range(link.natural_gas());
      // The shown value may change its word with the range: -1.0 is digit 194, too small, on
      // -1.35..0.45 but 309, normal, on -1.525..0.175.
      if (view.nozzle_shown) view.nozzle_verdict = a::nozzle_verdict(view.nozzle_value, view.nozzle_range);
      dirty &= ~adapt_dirty::nozzle_range;
    }
    if (dirty & adapt_dirty::leave_state) {
      leave_action();
      dirty &= ~adapt_dirty::leave_state;
    }
    if (dirty & adapt_dirty::enter_state) {
      view.text_state = state_;
      view.progress = a::progress(state_);
      entry_action();
      dirty &= ~adapt_dirty::enter_state;
    }
  });
}

void adaptation_wizard_t::zero_labels() {
  view.petrol_ms = 0;
  view.gas_ms = 0;
}

void adaptation_wizard_t::idle_buttons() {
  view.start_shown = true;
  view.next_shown = false;
  view.stop_shown = false;
}

// Besides asking for petrol it withdraws the emulation requests of all eight cylinders, so the
// pattern set by send_cylinders does not outlast the run.
void adaptation_wizard_t::back_to_petrol() {
  link.request_petrol(true);
  for (unsigned c = 1; c <= 8; ++c) link.set_emulation_request(c, false);
  // The live block may not show the last word sent yet: send it regardless.
  link.send_emulation_request(true);
}

// Up to petrol_samples a run has asked for nothing but petrol, so a failure there has nothing to
// take back. From wait_for_gas on, each state must call back_to_petrol when it leaves to a
// failure; a new gas state needs the same.
void adaptation_wizard_t::leave_action() {
  switch (state_) {
    case a::idle: zero_labels(); break;
    case a::warm_up: break;
    case a::load_engine: view.next_shown = false; break;
    case a::petrol_samples:
      // petrol_mean is the target for every later gas measurement, so an aborted series must not
      // replace it.
      if (!leaving_to_failure) {
        // Only 60 samples lead on; a mean of none keeps the last one.
        if (const auto m = a::mean(step_samples)) petrol_mean = *m;
        view.petrol_ms = petrol_mean;
      }
      break;
    case a::pressure_settle:
      link.set_work_pressure(a::work_pressure_for(link.diff_pressure()));
      if (hooks.mapping_reload) hooks.mapping_reload();
      if (leaving_to_failure) back_to_petrol();
      break;
    case a::wait_for_gas:
    case a::enrichment_cyl1:
    case a::enrichment_cyl2:
    case a::offset:
      if (leaving_to_failure) back_to_petrol();
      break;
    default:
      if (state_ >= a::first_added_cylinder && state_ <= a::last_added_cylinder) {
        if (leaving_to_failure) back_to_petrol();
      } else {
        zero_labels();
      }
      break;
  }
}

// Sets all eight requests before the single send, so the whole pattern goes out together.
void adaptation_wizard_t::send_cylinders(int state) {
  for (unsigned c = 1; c <= 8; ++c) link.set_emulation_request(c, a::cylinder_on_petrol(state, c));
  link.send_emulation_request(false);
}

void adaptation_wizard_t::entry_action() {
  switch (state_) {
    case a::idle:
      zero_labels();
      idle_buttons();
      break;
    case a::warm_up: break;
    case a::load_engine:
      link.request_petrol(false);
      view.next_shown = true;
      view.start_shown = false;
      view.stop_shown = true;
      break;
    case a::petrol_samples: step_samples.clear(); break;
    case a::wait_for_gas:
      // Known starting values are written before gas is requested, so the first running on gas
      // already uses them. send_cylinders then leaves cylinder 1 alone on gas.
      link.set_main_offset(a::start_offset_ms);
      link.set_main_enrichment(a::start_enrichment);
      if (hooks.mapping_reload) hooks.mapping_reload();
      link.set_cylinder_time(a::start_cylinder_time_s);
      link.request_gas();
      if (hooks.params_reload) hooks.params_reload();
      send_cylinders(state_);
      break;
    case a::pressure_settle: wait_start = now(); break;
    case a::enrichment_cyl1: step_samples.clear(); break;
    case a::enrichment_cyl2:
      step_samples.clear();
      // Cylinders 2 to 8 are on petrol since wait_for_gas, so releasing cylinder 2 gives the
      // pattern cylinder_on_petrol describes for this state.
      link.set_emulation_request(2, false);
      link.send_emulation_request(false);
      break;
    case a::offset: step_samples.clear(); break;
    default:
      // The other states that arrive here are outcomes: START comes back, but the means stay
      // readable until the next run leaves the outcome.
      if (state_ >= a::first_added_cylinder && state_ <= a::last_added_cylinder)
        send_cylinders(state_);
      else
        idle_buttons();
      break;
  }
}

// The nozzle bar is fed in every state, run or no run. After it at most one step function runs, so
// a state entered during this tick does its first work on the next. warm_up and load_engine have
// no step here, as they wait for a click.
void adaptation_wizard_t::tick(std::uint32_t frame_bits) {
  if (!(frame_bits & (frame_bit::live | frame_bit::replay))) return;
  nozzle_tick();
  if (state_ == a::petrol_samples) {
    step_petrol_samples();
  } else if (state_ == a::wait_for_gas) {
    step_wait_for_gas();
  } else if (state_ == a::pressure_settle) {
    step_pressure_settle();
  } else if (const a::measure_rule_t* rule = a::measure_rule(state_)) {
    step_measure_on_gas(*rule);
  } else if (state_ >= a::first_added_cylinder && state_ <= a::last_added_cylinder) {
    step_add_cylinder();
  }
}

void adaptation_wizard_t::nozzle_tick() {
  // Off gas the samples are dropped, so the bar needs 16 new ones before it returns.
  if (!link.is_gas_mode()) {
    view.nozzle_shown = false;
    nozzle_samples.clear();
    return;
  }
  const double tp = link.inj_time(1, true);
  if (const auto s = a::nozzle_sample(tp, link.inj_time(1, false))) a::add_nozzle_sample(nozzle_samples, *s);
  if (const auto v = a::nozzle_value(nozzle_samples)) {
    view.nozzle_shown = true;
    view.nozzle_value = *v;
    view.nozzle_verdict = a::nozzle_verdict(*v, view.nozzle_range);
  }
}

void adaptation_wizard_t::step_petrol_samples() {
  if (!link.is_petrol_mode()) {
    set_state(a::wrong_fuel);
    return;
  }
  step_samples.push_back(link.inj_time(1, true));
  if (step_samples.size() >= a::samples_per_measure) {
    // Entering the next state runs the leave action, which stores the mean of all 60 samples.
    set_state(a::wait_for_gas);
    return;
  }
  view.petrol_ms = *a::mean(step_samples);
}

// Waits without a time limit; STOP or the loss of the source are the other ways out.
void adaptation_wizard_t::step_wait_for_gas() {
  if (link.is_gas_mode()) set_state(a::pressure_settle);
}

void adaptation_wizard_t::step_pressure_settle() {
  if (!link.is_gas_mode()) {
    set_state(a::wrong_fuel);
    return;
  }
  const std::chrono::duration<double> waited = now() - wait_start;
  if (waited.count() > a::settle_seconds) set_state(a::enrichment_cyl1);
}

void adaptation_wizard_t::step_measure_on_gas(const a::measure_rule_t& rule) {
  if (!link.is_gas_mode()) {
    set_state(a::wrong_fuel);
    return;
  }
  step_samples.push_back(link.inj_time(1, true));
  view.gas_ms = *a::mean(step_samples);
  if (step_samples.size() < a::samples_per_measure) return;
  gas_mean = view.gas_ms;
  // Samples taken before the step must not count towards the measurement that checks it.
  step_samples.clear();
  const a::measure_verdict_t v = a::judge(rule, gas_mean, petrol_mean);
  if (v.settled) {
    set_state(rule.next);
    return;
  }
  double after = 0;
  if (rule.offset) {
    link.set_main_offset(link.main_offset() + v.step);
    if (hooks.mapping_reload) hooks.mapping_reload();
    // Read back from the link, so the limit is checked against the value it reports and not the
    // one asked for.
    after = link.main_offset();
  } else {
    link.add_main_enrichment(static_cast<std::int32_t>(v.step));
    if (hooks.mapping_reload) hooks.mapping_reload();
    after = link.main_enrichment();
  }
  if (const auto outcome = a::limit_outcome(rule, after)) set_state(*outcome);
}

void adaptation_wizard_t::step_add_cylinder() {
  if (!link.is_gas_mode()) {
    set_state(a::wrong_fuel);
    return;
  }
  // One more cylinder per tick; from state 13, with all eight on gas, the next number is offset.
  set_state(state_ + 1);
}

void adaptation_wizard_t::start_click(std::uint8_t trip_flags) {
  const std::uint8_t replaying = trip_flag::loaded | trip_flag::playing;
  // Both replay bits must be set to refuse; a recording that is loaded but not playing does not
  // block START.
  if (!link.is_online() || (trip_flags & replaying) == replaying) {
    if (hooks.no_connection) hooks.no_connection();
    return;
  }
  const bool warm = link.reducer_temp() > a::reducer_warm_c;
  // A run can begin from an outcome as well as from idle. warm_up is not left by itself: START has
  // to be pressed again once the reducer is above 50, and exactly 50 still counts as cold.
  if (a::resting(state_))
    set_state(warm ? a::load_engine : a::warm_up);
  else if (state_ == a::warm_up && warm)
    set_state(a::load_engine);
}

void adaptation_wizard_t::stop_click() {
  // stopped counts as a failure, so a state on gas goes back to petrol on its way out.
  if (!a::resting(state_)) set_state(a::stopped);
}

void adaptation_wizard_t::next_click() {
  if (state_ != a::load_engine) return;
  // The petrol mean is the reference for the whole run, so sampling starts only if the engine is
  // on petrol at this moment.
  set_state(link.is_petrol_mode() ? a::petrol_samples : a::wrong_fuel);
}
