// Writing a whole buffer to an open file descriptor.
#pragma once

#include <string_view>

namespace platform {

// Whether the data must be on the disk before the close: a file that is
// renamed over an older one afterwards must not come out empty after a crash.
enum class sync_t { none, durable };

// Writes all of `data` to `fd` (through short writes and interrupts), then
// closes `fd` in any case. False when a write, the sync or the close failed:
// a full disk or a network folder may only report at close.
bool write_and_close(int fd, std::string_view data, sync_t sync = sync_t::none);

}  // namespace platform
