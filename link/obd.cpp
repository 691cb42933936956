#include "link/obd.h"

#include "link/blocks.h"

namespace drv {

namespace {
constexpr unsigned obd_on_offset = 0x21D;
constexpr unsigned obd_status_offset = 0x08;
}  // namespace

bool get_obd_on() { return (param_image[obd_on_offset] & 0x01) != 0; }

std::uint8_t get_obd_state() {
  if (!get_obd_on()) return obd_no_link_state;
  return obd_data[obd_status_offset] & 0x07;
}

}  // namespace drv
