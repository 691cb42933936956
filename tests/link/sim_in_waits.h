// The simulator answers on the thread that waits for it: every pause of the
// link first lets it take what was sent and send what is due. A test of the
// program's logic then depends on no thread being scheduled within the
// controller's reply window, however loaded the machine. The window stays the
// controller's own, and a reply a fault makes late or spoils stays so.
#pragma once

#include <memory>

#include "link/pause.h"
#include "tools/ecu_sim/simulator.h"

namespace sim_in_waits_detail {

// The fixture's simulator, whichever it holds at the time.
inline const std::unique_ptr<ecu_sim::simulator>* answering = nullptr;
// The hook installed before, such as the window's event pump, still called.
inline drv::wait_hook_t next_hook = nullptr;

inline void answer_then_wait() {
  if (answering && *answering) (*answering)->catch_up();
  if (next_hook) next_hook();
}

}  // namespace sim_in_waits_detail

// From now on the simulator `sim` holds, if any, answers within the link's
// pauses; it may be replaced meanwhile.
inline void answer_in_waits(const std::unique_ptr<ecu_sim::simulator>& sim) {
  namespace d = sim_in_waits_detail;
  d::answering = &sim;
  const drv::wait_hook_t previous = drv::set_wait_hook(d::answer_then_wait);
  if (previous != d::answer_then_wait) d::next_hook = previous;
}

// Back to the hook before, unless someone replaced ours meanwhile.
inline void stop_answering_in_waits() {
  namespace d = sim_in_waits_detail;
  d::answering = nullptr;
  const drv::wait_hook_t current = drv::set_wait_hook(nullptr);
  drv::set_wait_hook(current == d::answer_then_wait ? d::next_hook : current);
  d::next_hook = nullptr;
}
