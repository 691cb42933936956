// What the status panel can be asked to refresh: its own request bits, kept
// in its page_part_t::dirty. Other parts ask through hooks of this type, so
// the bits are numbered here only.
#pragma once

#include <cstdint>

namespace status_dirty {
enum request_t : std::uint32_t {
  lambda = 0x1,
  cylinders = 0x2,
  obd = 0x4,
};
}  // namespace status_dirty
