/*
 * Computes a child's two streams, the first from the parent's width and the second from its
 * height, then gives flagged channels the smaller of the two results on both axes. Named streams
 * live in a map, where get makes an entry on first use and find throws if there is none.
 */
#include "layout/stream_pair.h"

#include <algorithm>
#include <stdexcept>

size_stream_pair_t::size_stream_pair_t(unsigned channels)
    : std::pair<size_stream_t, size_stream_t>(size_stream_t(channels), size_stream_t(channels)),
      min_flags_(channels, 0) {}

// The index is not checked: i must lie from 0 to one below the channel count given at
// construction.
size_stream_pair_t& size_stream_pair_t::set_min_flag(std::int32_t i, std::uint8_t value) {
  min_flags_[static_cast<std::size_t>(i)] = value;
  return *this;
}

void size_stream_pair_t::compute(long double width, long double height) {
  first.compute(width);
  second.compute(height);
  std::vector<long double>& ho = first.out();
  std::vector<long double>& vo = second.out();
  // A stream copied in with another channel count must not take the loop
  // past either stream's end.
  const std::size_t n = std::min({min_flags_.size(), ho.size(), vo.size()});
  for (std::size_t i = n; i-- > 0;) {
    if (!min_flags_[i]) continue;
    // A flagged channel given as 16 on both axes, at twice the design width but the same height,
    // has 32 and 16 here and ends as 16 in both.
    const long double m = ho[i] > vo[i] ? vo[i] : ho[i];
    ho[i] = m;
    vo[i] = m;
  }
}

switch_size_stream_pair_t& child_anonymous_resizer_t::get(const std::string& name, unsigned channels,
                                                          std::uint8_t enabled) {
  // For a name already present, try_emplace keeps the entry and ignores channels and enabled.
  return try_emplace(name, channels, enabled).first->second;
}

switch_size_stream_pair_t& child_anonymous_resizer_t::find(const std::string& name) {
  const auto it = std::map<std::string, switch_size_stream_pair_t>::find(name);
  if (it == end()) throw std::out_of_range("no layout stream named " + name);
  return it->second;
}

const switch_size_stream_pair_t& child_anonymous_resizer_t::find(const std::string& name) const {
  const auto it = std::map<std::string, switch_size_stream_pair_t>::find(name);
  if (it == end()) throw std::out_of_range("no layout stream named " + name);
  return it->second;
}
