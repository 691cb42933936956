// Long link operations report progress through the bar the main window hands
// over once at start-up. The link knows only this small interface.
#pragma once

namespace drv {

struct progress_bar_t {
  virtual ~progress_bar_t() = default;
  virtual void set_range(int minimum, int maximum) = 0;
  virtual void set_position(int position) = 0;
  virtual void step_it() = 0;  // advances by the bar's step (1)
};

void set_progress_bar(progress_bar_t* bar);
void progress_start(int minimum, int maximum);
void progress_step();

}  // namespace drv
