// Writing a whole buffer to an open file descriptor.
#pragma once

#include <string_view>

namespace platform {

// Writes all of `data` to `fd` (through short writes and interrupts), then
// closes `fd` in any case. False when a write or the close failed: a full
// disk or a network folder may only report at close.
bool write_and_close(int fd, std::string_view data);

}  // namespace platform
