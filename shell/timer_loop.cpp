/*
 * Counters and marks in the caller's status carry over from one tick to the next; apart from
 * write_count, the link is called on poll ticks only. There an answer is collected before the next
 * request goes out, with any confirmation between them. The live, replay and none bits are settled
 * afresh, so they describe this tick alone.
 */
#include "shell/timer_loop.h"

void timer_tick(tick_status_t& status, std::uint8_t trip_flags, std::uint32_t& trip_index,
                tick_link_t& link) {
  status.frame_bits &= ~(frame_bit::live | frame_bit::replay);
  status.tick_bits |= tick_bit::timer;
  ++status.tick_count;
  const bool poll_tick = status.tick_count % 4 == 0;
  if (poll_tick) {
    status.tick_bits |= tick_bit::poll;
    ++status.poll_count;
  } else {
    status.tick_bits &= ~tick_bit::poll;
  }

  const std::uint32_t writes = link.write_count();
  if (writes != status.writes_seen) {
    status.writes_seen = writes;
    status.writes_since_tick = status.tick_count;
  }

  if (poll_tick) {
    if (link.is_online()) {
      // The controller gets one poll period to answer each request.
      if (link.poll_readings()) status.frame_bits |= frame_bit::live;
      // A write noticed at tick 100 is confirmed at tick 152 at the earliest: 150 is no poll tick.
      if (!(trip_flags & trip_flag::loaded) &&
          status.tick_count - status.writes_since_tick >= confirm_quiet_ticks &&
          link.writes_unconfirmed()) {
        link.confirm_writes();
        // Its resends are no new writes of the fitter's; a read-back cut
        // short waits as long again.
        status.writes_seen = link.write_count();
        status.writes_since_tick = status.tick_count;
      }
      link.request_readings();
    }
    const std::uint8_t loaded_playing = trip_flag::loaded | trip_flag::playing;
    if ((trip_flags & loaded_playing) == loaded_playing) {
      const std::uint32_t count = link.trip_count();
      // Rewinding before the range check lets a looping recording replay sample 0 on this same
      // tick; an empty one restores nothing.
      if (count == trip_index && (trip_flags & trip_flag::loop)) trip_index = 0;
      if (trip_index < count) {
        const std::uint32_t i = trip_index++;
        if (link.restore(i, (trip_flags & trip_flag::viz_only) != 0))
          status.frame_bits |= frame_bit::replay;
      }
    }
  }

  if (status.frame_bits & (frame_bit::live | frame_bit::replay))
    status.frame_bits &= ~frame_bit::none;
  else
    status.frame_bits |= frame_bit::none;
}
