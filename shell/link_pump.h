// Keeps the window answering while a handler waits on the controller link.
// Everything runs on the window thread, so the link's long waits (block reads,
// bulk writes) would freeze the window; the link calls a wait hook instead,
// and this pump lets the event loop paint and answer the window manager now
// and then, without user input and without timers. Anything that still comes
// in while it pumps must not talk to the link: `pumping` tells it so.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

class link_pump_t {
 public:
  using clock_type = std::chrono::steady_clock;

  // `pump` processes the pending window events once; it runs at most once
  // every `every`, counted from the last pump or from the start of the
  // handler, so that short exchanges (a live poll, one setter) never pump.
  link_pump_t(std::function<void()> pump, std::chrono::milliseconds every,
              std::function<clock_type::time_point()> now = clock_type::now);

  // A handler starts from the event loop: the loop was free until now.
  void handler_started();
  // The link's wait hook.
  void on_wait();
  // The outermost handler has returned. When it pumped, the window events
  // that came in after its last pump are let through the pump once more (so
  // that whatever drops them while the link is busy drops them too), and
  // true is returned: the long operation is over.
  bool handler_ended();
  // True while the pump runs: the caller sits inside a link operation.
  bool pumping() const { return pumping_; }
  // The running handler has pumped: it is a long operation.
  bool long_operation() const { return long_operation_; }
  std::uint64_t pumps() const { return pumps_; }

 private:
  std::function<void()> pump_;
  std::chrono::milliseconds every_;
  std::function<clock_type::time_point()> now_;
  clock_type::time_point last_free_;
  void pump_once();

  bool pumping_ = false;
  bool long_operation_ = false;
  std::uint64_t pumps_ = 0;
};
