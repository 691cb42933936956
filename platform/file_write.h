// Writing files: a whole buffer to an open descriptor, and a whole file put
// in place of an older one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Whether the data must be on the disk before the close: a file that is
// renamed over an older one afterwards must not come out empty after a crash.
enum class sync_t { none, durable };

// Writes all of `data` to `fd` (through short writes and interrupts), then
// closes `fd` in any case. False when a write, the sync or the close failed:
// a full disk or a network folder may only report at close.
[[nodiscard]] bool write_and_close(int fd, std::string_view data, sync_t sync = sync_t::none);

// Makes `path` hold the pieces, one after the other. They are written and
// synced to a new file beside it, which takes its place only when whole, so
// a failed write leaves the old file as it was and nothing beside it. A
// replaced file keeps its permissions and, where this process may set them,
// its owner and group; a new one gets 0666 less the umask. False on failure.
[[nodiscard]] bool replace_file(const std::string& path, std::initializer_list<std::string_view> pieces);

}  // namespace platform
