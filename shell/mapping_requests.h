// What the mapping page can be asked to refresh: its own request bits, kept
// in its page_part_t::dirty. Other parts ask through hooks of this type, so
// the bits are numbered here only.
#pragma once

#include <cstdint>

namespace mapping_dirty {
enum request_t : std::uint32_t {
  map_2d_changed = 1u << 0,     // refill the 16-cell row
  adv_map_changed = 1u << 1,    // refill the 16 x 8 grid
  axis_mode_changed = 1u << 2,  // apply the axis-edit mode
  repaint_2d = 1u << 3,         // grid and both graphs
  repaint_adv_grid = 1u << 4,   // the 16 x 8 grid
  repaint_all = 1u << 5,        // both of the above
  settings_changed = 1u << 6,   // the three setting spins
};
}  // namespace mapping_dirty
