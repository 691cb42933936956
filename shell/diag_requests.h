// What the diagnostic page can be asked to refresh: its own request bits,
// kept in its page_part_t::dirty. Other parts ask through hooks of this type,
// so the bits are numbered here only.
#pragma once

#include <cstdint>

namespace diag_dirty {
enum request_t : std::uint32_t {
  injectors = 0x1,    // injector count changed
  errors = 0x2,       // rebuild the error-memory grid
  obd_colours = 0x4,  // OBD settings and colours
  obd_codes = 0x8,    // rebuild the trouble-code grid
};
}  // namespace diag_dirty
