// COM-port table: which COM numbers exist and which are FTDI USB adapters.
// Filled by three passes (FTDI adapters, the kernel's serial devices, the
// TALVOR_PORTS list) and collected into an ascending list for auto-detection.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drv {

struct com_port_info_t {
  std::uint8_t present = 0;
  std::uint8_t is_ftdi = 0;
  std::uint16_t ftdi_index = 0;  // adapter index + 1; 0 when not an FTDI adapter
};

// Indexed directly by COM number 0..256; entry 0 is never used.
inline constexpr unsigned com_port_count = 257;
extern std::array<com_port_info_t, com_port_count> com_ports;

// COM numbers of the last collection, ascending; one byte each, so 1..255.
extern std::vector<std::uint8_t> found_ports;

// Zeroes entries 1..256.
void clear_port_table();
// Marks the COM ports of FTDI USB adapters (present, is_ftdi, index + 1).
// False when the tty folder cannot be read.
bool scan_ftdi_ports();
// Marks every serial device the kernel has hardware for. False when the tty
// folder does not exist.
bool scan_registry_ports();
// Marks the COM numbers named in TALVOR_PORTS. False when it is unset or empty.
bool scan_dos_devices();
// Rebuilds found_ports from the table; returns its length.
unsigned collect_found_ports();

// Device path for a COM number: the TALVOR_PORTS entry (read now, the last
// one for that number wins), else the fixed mapping (COM1-32 /dev/ttyS0-31,
// COM33-64 /dev/ttyUSB0-31, COM65-96 /dev/ttyACM0-31); empty when none.
std::string com_device_path(unsigned com);

// Where the passes look for the kernel's ttys; /sys/class/tty unless set.
void set_sysfs_tty_root(std::string path);
const std::string& sysfs_tty_root();

}  // namespace drv
