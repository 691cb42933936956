// What a curve window can be asked to rebuild, kept in its
// broadcast_state().dirty. The pages whose grids show a curve ask through
// hooks of this type, so the bits are numbered here only.
#pragma once

#include <cstdint>

namespace map2d_dirty {
enum request_t : std::uint32_t {
  values = 0x1,  // the curve's values
  axis = 0x2,    // its axis points
};
}  // namespace map2d_dirty
