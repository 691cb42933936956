// What the mapping 3D window can be asked to rebuild, kept in its
// broadcast_state().dirty. The pages ask through hooks of this type, so the
// bits are numbered here only.
#pragma once

#include <cstdint>

namespace mapping3d_dirty {
enum request_t : std::uint32_t {
  values = 0x1,     // the correction map's values
  axes = 0x2,       // the injection-time and rpm axes
  load_axis = 0x4,  // the load axis, after the turbo setting changed
};
}  // namespace mapping3d_dirty
