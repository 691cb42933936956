// What Linux tells about serial ports: the kernel's tty list in sysfs, the USB
// vendor behind a tty, the fixed COM-number-to-device mapping and the
// TALVOR_PORTS override list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* default_sysfs_tty_root = "/sys/class/tty";
inline constexpr const char* port_overrides_variable = "TALVOR_PORTS";
inline constexpr std::uint16_t ftdi_vendor_id = 0x0403;

// COM numbers a name may carry; the port table has one entry per number.
inline constexpr unsigned min_com_number = 1;
inline constexpr unsigned max_com_number = 256;

// Each device family owns a block of 32 COM numbers.
inline constexpr unsigned com_block_size = 32;

// Less-than that compares digit runs by value, so ttyUSB2 sorts before ttyUSB10.
bool natural_less(std::string_view a, std::string_view b);

// Names of the ttys under `sysfs_root` with hardware behind them (a `device`
// link that resolves); a ttyS whose UART `type` is 0 has none. Sorted with
// natural_less. nullopt when the folder cannot be read.
std::optional<std::vector<std::string>> list_serial_devices(const std::string& sysfs_root);

// Vendor id of the nearest USB device above the tty's `device` (the first
// ancestor of its real path holding an `idVendor` file); nullopt when there
// is none or it does not parse.
std::optional<std::uint16_t> usb_vendor_id(const std::string& sysfs_root, const std::string& name);

// COM1-32 = ttyS0-31, COM33-64 = ttyUSB0-31, COM65-96 = ttyACM0-31.
// Accepts the kernel name with or without "/dev/"; 0 when it has no number.
unsigned com_number_of_device(std::string_view name);
// The device path of a COM number under that mapping; empty when none.
std::string device_of_com_number(unsigned com);

struct port_override_t {
  unsigned com = 0;
  std::string device;
};

// Parses "COM5=/dev/pts/3;COM9=/tmp/ecu0": entries split by ';', the name is
// "com" in any case followed by decimal digits giving 1..256, the device is
// non-empty; blanks around name and device are dropped. Malformed entries are
// skipped. Entries are returned in text order (a later one overrides).
std::vector<port_override_t> parse_port_overrides(std::string_view text);

// The TALVOR_PORTS value, read now; nullopt when unset or empty.
std::optional<std::string> port_overrides_text();

}  // namespace platform
