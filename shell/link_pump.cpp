/*
 * Pumps window events from inside long waits, limited by the time since the loop was last free. A
 * handler's start resets that time, and its end adds a closing pump if a wait had pumped.
 */
#include "shell/link_pump.h"

#include <utility>

link_pump_t::link_pump_t(std::function<void()> pump, std::chrono::milliseconds every,
                         std::function<clock_type::time_point()> now)
    : pump_(std::move(pump)), every_(every), now_(std::move(now)), last_free_(now_()) {}

void link_pump_t::handler_started() {
  if (!pumping_) last_free_ = now_();
}

void link_pump_t::on_wait() {
  if (pumping_ || now_() - last_free_ < every_) return;
  // Set before pumping, so handler_ended still does its closing pump if this one throws.
  long_operation_ = true;
  pump_once();
}

bool link_pump_t::handler_ended() {
  if (pumping_ || !long_operation_) return false;
  long_operation_ = false;
  pump_once();
  return true;
}

void link_pump_t::pump_once() {
  pumping_ = true;
  ++pumps_;
  try {
    pump_();
  } catch (...) {
    // Left set, the flag would make every later on_wait return at once.
    pumping_ = false;
    last_free_ = now_();
    throw;
  }
  pumping_ = false;
  last_free_ = now_();
}
