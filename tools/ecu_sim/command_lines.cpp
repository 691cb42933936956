#include "tools/ecu_sim/command_lines.h"

#include <algorithm>

namespace ecu_sim {

void command_lines::append(const char* bytes, std::size_t n) {
  const char* end = bytes + n;
  while (bytes != end) {
    const char* nl = std::find(bytes, end, '\n');
    if (skipping_) {
      if (nl == end) return;
      skipping_ = false;
      bytes = nl + 1;
      continue;
    }
    const std::size_t take = static_cast<std::size_t>(nl - bytes) + (nl == end ? 0 : 1);
    const std::size_t line_part = static_cast<std::size_t>(nl - bytes);
    // Only the line being assembled can overflow: complete lines wait in
    // pending_ until next() takes them, so cut at max_line of the open one.
    const std::size_t open_start = pending_.rfind('\n') == std::string::npos
                                       ? 0
                                       : pending_.rfind('\n') + 1;
    if (pending_.size() - open_start + line_part > max_line) {
      pending_.erase(open_start);
      ++dropped_;
      if (nl == end) {
        skipping_ = true;
        return;
      }
      bytes = nl + 1;
      continue;
    }
    pending_.append(bytes, take);
    bytes += take;
  }
}

std::optional<std::string> command_lines::next() {
  const std::size_t nl = pending_.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  std::string line = pending_.substr(0, nl);
  pending_.erase(0, nl + 1);
  return line;
}

}  // namespace ecu_sim
