// The link's fixed pauses are part of the protocol: the controller needs them.
#pragma once

namespace drv {

// Sleeps at least `ms` milliseconds on the monotonic clock.
void pause_ms(unsigned ms);

}  // namespace drv
