// Zeroes the link's mirrors of the controller's blocks (and forgets the
// writes not yet read back), so that no test sees what another left behind.
#pragma once

#include "link/blocks.h"
#include "link/write_confirm.h"

inline void zero_mirrored_blocks() {
  drv::param_image.fill(0);
  drv::readings.fill(0);
  drv::obd_data.fill(0);
  drv::error_memory.fill(0);
  drv::mapping_table.fill(0);
  drv::mapping_grid.fill(0);
  drv::forget_unconfirmed_writes();
}
