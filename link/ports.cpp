/*
 * Marks COM numbers in a shared table from the kernel's tty devices and the override list, then
 * flattens the table into a byte list. The scans only set fields, so their results add up;
 * clear_port_table() has to run first for a fresh picture and collect_found_ports() last.
 * com_device_path() works without the table and reads the overrides anew on each call.
 */
#include "link/ports.h"

#include "platform/port_discovery.h"

namespace drv {

std::array<com_port_info_t, com_port_count> com_ports{};
std::vector<std::uint8_t> found_ports;

namespace {

std::string& tty_root() {
  static std::string root = platform::default_sysfs_tty_root;
  return root;
}

// Every pass writes through here so that no entry outside the table is touched.
com_port_info_t* entry(unsigned com) {
  // Numbers outside the platform's range give null, and the scans skip those devices.
  if (com < platform::min_com_number || com > platform::max_com_number) return nullptr;
  return &com_ports[com];
}

}  // namespace

void set_sysfs_tty_root(std::string path) { tty_root() = std::move(path); }

const std::string& sysfs_tty_root() { return tty_root(); }

void clear_port_table() {
  for (unsigned n = 1; n < com_port_count; ++n) com_ports[n] = com_port_info_t{};
}

bool scan_ftdi_ports() {
  const auto devices = platform::list_serial_devices(tty_root());
  if (!devices) return false;
  // The index counts every FTDI adapter in name order, like the adapter
  // numbering of the vendor's driver, whether or not it has a COM number.
  unsigned index = 0;
  for (const auto& name : *devices) {
    const auto vendor = platform::usb_vendor_id(tty_root(), name);
    if (!vendor || *vendor != platform::ftdi_vendor_id) continue;
    // Counted before the COM number is looked up, so an adapter without one leaves a gap: if the
    // second of three has none, the others get 1 and 3.
    ++index;
    if (auto* e = entry(platform::com_number_of_device(name))) {
      e->present = 1;
      e->is_ftdi = 1;
      e->ftdi_index = static_cast<std::uint16_t>(index);
    }
  }
  return true;
}

bool scan_registry_ports() {
  const auto devices = platform::list_serial_devices(tty_root());
  if (!devices) return false;
  for (const auto& name : *devices)
    if (auto* e = entry(platform::com_number_of_device(name))) e->present = 1;
  return true;
}

bool scan_dos_devices() {
  const auto text = platform::port_overrides_text();
  if (!text) return false;
  for (const auto& o : platform::parse_port_overrides(*text))
    if (auto* e = entry(o.com)) e->present = 1;
  return true;
}

unsigned collect_found_ports() {
  found_ports.clear();
  // Stops at 255 because the list holds bytes; 256 would be stored as 0.
  for (unsigned n = 1; n <= 255; ++n)
    if (com_ports[n].present) found_ports.push_back(static_cast<std::uint8_t>(n));
  return static_cast<unsigned>(found_ports.size());
}

std::string com_device_path(unsigned com) {
  if (const auto text = platform::port_overrides_text()) {
    std::string device;
    // There is no early exit, so a later match replaces an earlier one; if the last one is empty,
    // the fixed mapping applies.
    for (const auto& o : platform::parse_port_overrides(*text))
      if (o.com == com) device = o.device;
    if (!device.empty()) return device;
  }
  return platform::device_of_com_number(com);
}

}  // namespace drv
