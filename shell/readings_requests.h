// What the readings page can be asked to refresh: its own request bits, kept
// in its page_part_t::dirty. Other parts ask through hooks of this type, so
// the bits are numbered here only.
#pragma once

#include <cstdint>

namespace readings_dirty {
enum request_t : std::uint32_t {
  lambda = 0x1,   // lambda set-up
  legends = 0x2,  // legends and axes
};
}  // namespace readings_dirty
