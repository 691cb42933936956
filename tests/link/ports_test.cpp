/*
 * Checks how serial ports are discovered and how a COM number becomes a device path, without
 * touching the machine's real ports. The fixture builds a small copy of the kernel's tty folder
 * under /tmp and points the scans at it. Three passes, over the kernel's ttys, the FTDI adapters
 * and the environment variable, mark one shared table indexed by COM number, and a collecting step
 * turns the marks into an ascending list. Table, list, folder root and variable are program-wide,
 * so the fixture saves or clears them around each test.
 */
#include "link/ports.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* overrides_variable = "TALVOR_PORTS";

// Each test starts from an empty table, a fake tty folder and no
// TALVOR_PORTS, and leaves the program-wide state as it found it.
class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string before the variable is unset, as the pointer from getenv need not
    // outlive that. An empty optional means the variable was not set at all, which TearDown tells
    // apart from set but empty.
    if (const char* v = std::getenv(overrides_variable)) saved_env_ = v;
    ::unsetenv(overrides_variable);
    // Read before the assertion below: TearDown runs even when SetUp fails fatally, and puts this
    // value back.
    saved_root_ = drv::sysfs_tty_root();

    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char tmpl[] = "/tmp/ports_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    tty_ = base_ / "tty";
    fs::create_directories(tty_);
    const fs::path usb = base_ / "devices" / "usb1";
    // The type file holds 4 for a port with a UART and 0 for one without, which is how ttyS1 comes
    // to be skipped.
    add_tty("ttyS0", base_ / "devices" / "uart0", "4\n");
    add_tty("ttyS1", base_ / "devices" / "uart1", "0\n");
    add_tty("ttyS31", base_ / "devices" / "uart31", "4\n");
    add_tty("ttyS40", base_ / "devices" / "uart40", "4\n");  // beyond COM32
    add_usb_tty("ttyUSB10", usb / "1-1", "0403");
    add_usb_tty("ttyUSB2", usb / "1-2", "0403");
    add_usb_tty("ttyUSB0", usb / "1-3", "10c4");
    add_usb_tty("ttyUSB40", usb / "1-5", "0403");  // FTDI without a COM number
    add_usb_tty("ttyUSB31", usb / "1-6", "0403");
    add_usb_tty("ttyACM0", usb / "1-4", "2341");
    // A virtual console: a folder with no device link, so there is no hardware behind it.
    fs::create_directories(tty_ / "tty1");
    drv::set_sysfs_tty_root(tty_.string());

    drv::clear_port_table();
    drv::found_ports.clear();
  }
  void TearDown() override {
    drv::clear_port_table();
    drv::found_ports.clear();
    drv::set_sysfs_tty_root(saved_root_);
    if (saved_env_)
      ::setenv(overrides_variable, saved_env_->c_str(), 1);
    else
      ::unsetenv(overrides_variable);
    std::error_code ec;
    // The overload with an error code does not throw when the folder cannot be removed.
    fs::remove_all(base_, ec);
  }

  // Lays out one tty as sysfs does: a folder with a device link and a type file. The device folder
  // is made first so the link has a target.
  void add_tty(const std::string& name, const fs::path& device, const std::string& type) {
    fs::create_directories(device);
    fs::create_directories(tty_ / name);
    fs::create_directory_symlink(device, tty_ / name / "device");
    std::ofstream(tty_ / name / "type") << type;
  }
  // The device link leads to the port's folder, two levels below the USB device that holds
  // idVendor. For ttyUSB2 that is usb1/1-2/1.0/ttyUSB2, with the vendor in usb1/1-2.
  void add_usb_tty(const std::string& name, const fs::path& usb_device, const std::string& vendor) {
    const fs::path port = usb_device / "1.0" / name;
    fs::create_directories(port);
    std::ofstream(usb_device / "idVendor") << vendor << '\n';
    fs::create_directories(tty_ / name);
    fs::create_directory_symlink(port, tty_ / name / "device");
  }

  static void set_overrides(const char* text) { ::setenv(overrides_variable, text, 1); }

  // Entries that differ from all zero, as (COM, present, is_ftdi, ftdi_index).
  static std::vector<std::array<unsigned, 4>> marked() {
    // The walk starts at 0, which is no valid COM number, so a mark wrongly placed there shows up
    // too.
    std::vector<std::array<unsigned, 4>> out;
    for (unsigned n = 0; n < drv::com_port_count; ++n) {
      const auto& e = drv::com_ports[n];
      if (e.present || e.is_ftdi || e.ftdi_index)
        out.push_back({n, e.present, e.is_ftdi, e.ftdi_index});
    }
    return out;
  }

  fs::path base_;
  fs::path tty_;
  std::string saved_root_;
  std::optional<std::string> saved_env_;
};

using marks = std::vector<std::array<unsigned, 4>>;

// ttyS0 to ttyS31 are COM1 to COM32, ttyUSB0 to ttyUSB31 are COM33 to COM64, and ttyACM0 starts at
// COM65. So ttyUSB10 is 33 + 10 = 43. This pass sets only the present mark, even for FTDI
// adapters.
TEST_F(Ports, KernelPassMarksEveryMappedDeviceWithHardware) {
  EXPECT_TRUE(drv::scan_registry_ports());
  // ttyS1 has no UART; ttyS40, ttyUSB40 and tty1 have no COM number.
  EXPECT_EQ(marked(), (marks{{1, 1, 0, 0}, {32, 1, 0, 0}, {33, 1, 0, 0}, {35, 1, 0, 0},
                             {43, 1, 0, 0}, {64, 1, 0, 0}, {65, 1, 0, 0}}));
}

// Indexes count from 1. Plain text order would put ttyUSB10 before ttyUSB2 and swap their indexes.
// ttyUSB0 has another vendor and stays unmarked.
TEST_F(Ports, FtdiPassNumbersAdaptersInNaturalNameOrder) {
  EXPECT_TRUE(drv::scan_ftdi_ports());
  // FTDI in name order: ttyUSB2, ttyUSB10, ttyUSB31, ttyUSB40 (which has no COM number).
  EXPECT_EQ(marked(), (marks{{35, 1, 1, 1}, {43, 1, 1, 2}, {64, 1, 1, 3}}));
}

TEST_F(Ports, PassesOverAMissingFolderFailAndMarkNothing) {
  drv::set_sysfs_tty_root((base_ / "absent").string());
  EXPECT_FALSE(drv::scan_registry_ports());
  EXPECT_FALSE(drv::scan_ftdi_ports());
  EXPECT_TRUE(marked().empty());
}

// The prefix is matched in either case. The last row holds numbers out of range, names without a
// number, a wrong prefix and an entry without a device; the pass still succeeds, since the
// variable has text.
TEST_F(Ports, DeviceListPassMarksOnlyWellFormedNumbersInRange) {
  struct {
    const char* text;
    marks expected;
  } const cases[] = {
      {"COM7=/dev/pts/1", {{7, 1, 0, 0}}},
      {"com12=/dev/pts/2", {{12, 1, 0, 0}}},
      {"com0=/a;com257=/b;comx=/c;COMBINED=/d;port3=/e;COM4", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    drv::clear_port_table();
    set_overrides(c.text);
    EXPECT_TRUE(drv::scan_dos_devices());
    EXPECT_EQ(marked(), c.expected);
  }
}

TEST_F(Ports, DeviceListPassFailsWhenTheVariableIsUnsetOrEmpty) {
  EXPECT_FALSE(drv::scan_dos_devices());
  set_overrides("");
  EXPECT_FALSE(drv::scan_dos_devices());
  EXPECT_TRUE(marked().empty());
}

// The list holds bytes, so 255 is the largest number it can carry, while the table has an entry
// for 256.
TEST_F(Ports, Port256IsMarkedButNeverListed) {
  set_overrides("COM256=/dev/pts/9;COM255=/dev/pts/8");
  drv::scan_dos_devices();
  EXPECT_EQ(drv::com_ports[256].present, 1);
  EXPECT_EQ(drv::collect_found_ports(), 1u);
  EXPECT_EQ(drv::found_ports, std::vector<std::uint8_t>{255});
}

TEST_F(Ports, NoPortsCollectsAnEmptyList) {
  // Left over from an earlier discovery; collecting must replace the list, not append to it.
  drv::found_ports = {3, 4};
  drv::set_sysfs_tty_root((base_ / "absent").string());
  drv::clear_port_table();
  drv::scan_ftdi_ports();
  drv::scan_registry_ports();
  drv::scan_dos_devices();
  EXPECT_EQ(drv::collect_found_ports(), 0u);
  EXPECT_TRUE(drv::found_ports.empty());
}

// The kernel pass finds seven ports and the variable adds COM5 and COM200, which makes nine; COM35
// is found by all three passes and listed once.
TEST_F(Ports, FullDiscoveryClearsOldMarksAndListsAscending) {
  drv::com_ports[2] = {1, 1, 7};
  drv::com_ports[256] = {1, 0, 0};
  drv::com_ports[0] = {};
  set_overrides("COM200=/tmp/ecu0;COM5=/dev/pts/3;COM35=/dev/pts/4");

  drv::clear_port_table();
  EXPECT_TRUE(drv::scan_ftdi_ports());
  EXPECT_TRUE(drv::scan_registry_ports());
  EXPECT_TRUE(drv::scan_dos_devices());
  EXPECT_EQ(drv::collect_found_ports(), 9u);
  EXPECT_EQ(drv::found_ports, (std::vector<std::uint8_t>{1, 5, 32, 33, 35, 43, 64, 65, 200}));
  // A port found by several passes keeps its adapter mark.
  EXPECT_EQ(drv::com_ports[35].is_ftdi, 1);
  EXPECT_EQ(drv::com_ports[35].ftdi_index, 1);
  EXPECT_EQ(drv::com_ports[2].present, 0);
  EXPECT_EQ(drv::com_ports[2].ftdi_index, 0);
}

TEST_F(Ports, DevicePathPrefersTheOverrideReadAtEachCall) {
  struct {
    unsigned com;
    const char* device;
  } const defaults[] = {{1, "/dev/ttyS0"},   {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"},
                        {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"},
                        {0, ""},             {97, ""},             {256, ""},
                        {257, ""}};
  for (const auto& c : defaults) EXPECT_EQ(drv::com_device_path(c.com), c.device) << c.com;

  // COM5 is given twice in different case and the later entry wins. COM0 stays without a path even
  // when an entry names it.
  set_overrides("com5=/dev/pts/3;COM9=/tmp/ecu0;COM5=/dev/pts/7;COM200=/tmp/ecu1;COM0=/x");
  EXPECT_EQ(drv::com_device_path(5), "/dev/pts/7");
  EXPECT_EQ(drv::com_device_path(9), "/tmp/ecu0");
  EXPECT_EQ(drv::com_device_path(200), "/tmp/ecu1");
  EXPECT_EQ(drv::com_device_path(6), "/dev/ttyS5");
  EXPECT_EQ(drv::com_device_path(0), "");

  // The new text takes effect at the next call, and COM5, no longer named, falls back to its
  // default.
  set_overrides("COM9=/tmp/ecu2");
  EXPECT_EQ(drv::com_device_path(9), "/tmp/ecu2");
  EXPECT_EQ(drv::com_device_path(5), "/dev/ttyS4");
  ::unsetenv(overrides_variable);
  EXPECT_EQ(drv::com_device_path(9), "/dev/ttyS8");
}

}  // namespace
