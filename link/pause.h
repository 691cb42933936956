// The link's fixed pauses are part of the protocol: the controller needs them.
#pragma once

namespace drv {

// Sleeps at least `ms` milliseconds on the monotonic clock. While a wait hook
// is installed it is called at the start and then after every slice of at
// most `wait_slice_ms`, so that the caller's window can keep answering during
// long transfers. Time spent in the hook counts toward the pause.
void pause_ms(unsigned ms);

using wait_hook_t = void (*)();

// The longest single sleep between two calls of the hook.
constexpr unsigned wait_slice_ms = 10;

// Installs `hook` (nullptr removes it) and returns the one it replaces. A
// pause inside the hook does not call the hook again.
wait_hook_t set_wait_hook(wait_hook_t hook);

}  // namespace drv
