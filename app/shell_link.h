// What the window hands the controller link and takes from it each tick.
#pragma once

#include <optional>

#include "link/progress.h"
#include "link/write_confirm.h"
#include "shell/timer_loop.h"

class QProgressBar;
class link_pump_t;

// The live-data exchange and the replay steps of the timer loop.
class shell_tick_link_t final : public tick_link_t {
 public:
  bool is_online() override;
  bool poll_readings() override;
  void request_readings() override;
  std::uint32_t trip_count() override;
  bool restore(std::uint32_t index, bool viz_only) override;
  std::uint32_t write_count() override;
  bool writes_unconfirmed() override;
  void confirm_writes() override;

  // What the tick's confirmation found, for the window to report.
  std::optional<drv::write_check_t> check;
};

// ProgressBar1 as the link's progress bar.
class shell_progress_bar_t final : public drv::progress_bar_t {
 public:
  explicit shell_progress_bar_t(QProgressBar* bar) : bar_(bar) {}
  void set_range(int minimum, int maximum) override;
  void set_position(int position) override;
  void step_it() override;

 private:
  void show_value(int value);
  QProgressBar* bar_;
};

// Lets the window paint and answer the window manager while the link waits
// (timers stay queued until the handler returns). User input that comes in
// meanwhile reaches the window while link_busy() is true, for it to drop:
// a key must not act once its moment has passed. A long operation shows the
// wait cursor until end_link_operation.
void install_window_pump();
void remove_window_pump();
// The installed pump, or nullptr.
link_pump_t* window_pump();
// True while the window's events run inside a link operation: nothing that
// talks to the link may run now.
bool link_busy();
// The outermost handler has returned: the input that came in during its long
// operation is let through the pump to be dropped, and the wait cursor goes.
// True when the handler was a long operation.
bool end_link_operation();
// Whether `e` is input of the fitter's: keys, mouse, wheel, touch.
bool is_user_input(const QEvent& e);
