// What the OBD 3D window can be asked to rebuild, kept in its
// broadcast_state().dirty. The pages ask through hooks of this type, so the
// bits are numbered here only.
#pragma once

#include <cstdint>

namespace obd_map3d_dirty {
enum request_t : std::uint32_t {
  rpm_axis = 0x1,
  pressure_axis = 0x2,
};
}  // namespace obd_map3d_dirty
