// What the advanced page can be asked to refresh: its own request bits, kept
// in its page_part_t::dirty and served in this order. Other parts ask for
// them by these names, so the bits are numbered here only.
#pragma once

#include <cstdint>

namespace adv::adv_dirty {
enum request_t : std::uint32_t {
  switch_over = 1u << 0,
  emission = 1u << 1,
  injectors = 1u << 2,
  curve_switches = 1u << 3,
  curve_cells = 1u << 4,
  vector_switches = 1u << 5,
  vector_view = 1u << 6,
  vector_cells = 1u << 7,
};
}  // namespace adv::adv_dirty
