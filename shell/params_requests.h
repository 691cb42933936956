// What the parameters page can be asked to refresh: its own request bits,
// kept in its page_part_t::dirty (A and B are cleared together). Other parts
// and windows ask through hooks of this type, so the bits are numbered here
// only.
#pragma once

#include <cstdint>

namespace params_dirty {
enum request_t : std::uint32_t {
  A0 = 1u << 0,   // reducer grid rows and mode
  A1 = 1u << 1,   // reducer correction on/off
  A2 = 1u << 2,   // gas grid rows and mode
  A3 = 1u << 3,   // gas correction on/off
  A4 = 1u << 4,   // correction rows of both grids
  A5 = 1u << 5,   // visibility of the detail groups
  A6 = 1u << 6,   // injector heating switch
  A7 = 1u << 7,   // filter switch
  B0 = 1u << 8,   // injector, switch-over and limits
  B1 = 1u << 9,   // sensors and level
  B2 = 1u << 10,  // brightness and beeper
  B3 = 1u << 11,  // extra injection and acceleration
};
}  // namespace params_dirty
