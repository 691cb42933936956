/*
 * Distributes changes and ticks to the parts first, then to the windows, by storing state in the
 * targets and calling their methods. A broadcast consumes the caller's mask or tick bits.
 */
#include "shell/part_contract.h"

#include "platform/on_exit.h"

std::function<void(std::uint32_t)> part_hook(page_part_t& part) {
  // Holds a reference, so the part must outlive the hook.
  return [&part](std::uint32_t bits) {
    part.dirty |= bits;
    part.update();
  };
}

void window_request(broadcast_window_t* w, std::uint32_t bits) {
  if (!w) return;
  w->broadcast_state().dirty |= bits;
  w->update();
}

void init_all(const broadcast_targets_t& targets) {
  for (page_part_t* p : targets.parts) p->init();
}

void update_all(std::uint32_t& change_mask, const broadcast_targets_t& targets) {
  on_exit_t clear{[&] { change_mask = 0; }};
  for (page_part_t* p : targets.parts) {
    // Assigned rather than ORed, so bits left from before do not reach this update.
    p->change_mask = change_mask;
    p->update();
  }
  for (broadcast_window_t* w : targets.windows) {
    w->broadcast_state().change_mask = change_mask;
    w->update();
  }
}

void tick_all(std::uint32_t& change_mask, tick_status_t& status, std::uint8_t trip_flags,
              const broadcast_targets_t& targets) {
  on_exit_t clear{[&] {
    status.frame_bits = 0;
    status.tick_bits = 0;
  }};
  if ((status.frame_bits & frame_bit::replay) && !(trip_flags & trip_flag::viz_only)) {
    // Broadcast ahead of the ticks, so parts and windows have updated for the new image when they
    // tick.
    change_mask |= change_bit::image_replaced;
    update_all(change_mask, targets);
  }
  for (page_part_t* p : targets.parts) p->tick();
  for (broadcast_window_t* w : targets.windows) {
    // Copied after the parts have ticked, so a window also gets what they changed in the status.
    w->broadcast_state().tick_status = status;
    w->tick();
  }
}
