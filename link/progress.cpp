/*
 * Forwards progress to one registered bar, which is not owned here; while none is set, starting
 * and stepping do nothing.
 */
#include "link/progress.h"

namespace drv {

namespace {
progress_bar_t* progress_bar = nullptr;
}

void set_progress_bar(progress_bar_t* bar) { progress_bar = bar; }

void progress_start(int minimum, int maximum) {
  if (!progress_bar) return;
  progress_bar->set_range(minimum, maximum);
  progress_bar->set_position(minimum);
}

void progress_step() {
  if (progress_bar) progress_bar->step_it();
}

}  // namespace drv
