// What the adaptation page can be asked to refresh: the wizard's own request
// bits, kept in the page's page_part_t::dirty. Other parts ask through hooks
// of this type, so the bits are numbered here only.
#pragma once

#include <cstdint>

namespace adapt_dirty {
enum request_t : std::uint32_t {
  leave_state = 0x1,
  enter_state = 0x2,
  nozzle_range = 0x4,
};
}  // namespace adapt_dirty
