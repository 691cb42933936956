/*
 * Tests how serial ports are found and how they are numbered as COM ports. The first group builds
 * a small imitation of the sysfs tree in a temporary folder and passes its path to the discovery
 * functions, so the machine's own hardware plays no part. The rest works on names and text alone:
 * the sort order, the mapping between COM numbers and device names, and the list of overrides
 * taken from an environment variable.
 */
#include "platform/port_discovery.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace platform;

// A temporary copy of the parts of /sys/class/tty and /sys/devices that the
// discovery reads.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/port_discovery_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    tty_ = base_ / "class" / "tty";
    fs::create_directories(tty_);
    const fs::path usb = base_ / "devices" / "pci0" / "usb1";

    // Onboard UARTs: a real one and an empty placeholder; a third without a type file.
    add_tty("ttyS0", base_ / "devices" / "isa" / "uart0", "4\n");
    // Type 0 marks a port without a chip behind it and must be left out, while the missing type
    // file of the next one must not exclude it.
    add_tty("ttyS1", base_ / "devices" / "isa" / "uart1", "0\n");
    add_tty("ttyS2", base_ / "devices" / "isa" / "uart2", std::nullopt);
    // USB adapters: two FTDI, one of another vendor, one CDC-ACM.
    add_usb_tty("ttyUSB10", usb / "1-1", "0403\n");
    add_usb_tty("ttyUSB2", usb / "1-2", "0403\n");
    add_usb_tty("ttyUSB0", usb / "1-3", "067b\n");
    add_usb_tty("ttyACM0", usb / "1-4", "2341\n");
    // Virtual terminals have no hardware behind them.
    fs::create_directories(tty_ / "tty0");
    fs::create_directories(tty_ / "console");
    // A device link that leads nowhere.
    fs::create_directories(tty_ / "ttyUSB5");
    // The target is never created. A link can be made all the same, and the entry must be skipped
    // without an error.
    fs::create_directory_symlink(base_ / "gone", tty_ / "ttyUSB5" / "device");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  static void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  // Without a type no file is written at all, which is a different case from a file holding 0.
  void add_tty(const std::string& name, const fs::path& device, std::optional<std::string> type) {
    fs::create_directories(device);
    fs::create_directories(tty_ / name);
    fs::create_directory_symlink(device, tty_ / name / "device");
    if (type) write_file(tty_ / name / "type", *type);
  }

  // Laid out like the kernel: the class entry is a relative link into the
  // device tree, and `device` points two levels up to the port under the
  // USB interface.
  void add_usb_tty(const std::string& name, const fs::path& usb_device, const std::string& vendor) {
    write_file(usb_device / "idVendor", vendor);
    // For ttyUSB2 this is usb1/1-2/1-2:1.0/ttyUSB2, two levels below the folder with idVendor, so
    // the vendor can only be found by climbing up from the port.
    const fs::path port = usb_device / (usb_device.filename().string() + ":1.0") / name;
    const fs::path tty_dir = port / "tty" / name;
    fs::create_directories(tty_dir);
    fs::create_directory_symlink("../..", tty_dir / "device");
    // A relative link is resolved from the folder that holds it, hence the path is taken relative
    // to tty_. Both folders must exist by now for the result to match the real layout.
    fs::create_directory_symlink(fs::relative(tty_dir, tty_), tty_ / name);
  }

  fs::path base_;
  fs::path tty_;
};

TEST_F(FakeSysfs, ListsTtysWithHardwareInNaturalOrder) {
  const auto names = list_serial_devices(tty_.string());
  ASSERT_TRUE(names.has_value());
  // Missing from the list are ttyS1 with type 0, ttyUSB5 with its dead link, and tty0 and console
  // without a device. ttyUSB10 comes last because 10 is compared as a number.
  const std::vector<std::string> expected{"ttyACM0", "ttyS0", "ttyS2",
                                          "ttyUSB0", "ttyUSB2", "ttyUSB10"};
  EXPECT_EQ(*names, expected);
}

TEST_F(FakeSysfs, MissingFolderIsNotAList) {
  // A folder that cannot be read gives nullopt, which callers can tell from an empty list.
  EXPECT_FALSE(list_serial_devices((base_ / "nothing").string()).has_value());
}

TEST_F(FakeSysfs, UsbVendorIsFoundAboveTheTtyDevice) {
  const std::string root = tty_.string();
  // The file's text is hexadecimal and ends in a newline: "0403" is 0x0403, not 403.
  EXPECT_EQ(usb_vendor_id(root, "ttyUSB2"), std::optional<std::uint16_t>(0x0403));
  EXPECT_EQ(usb_vendor_id(root, "ttyUSB10"), std::optional<std::uint16_t>(0x0403));
  EXPECT_EQ(usb_vendor_id(root, "ttyUSB0"), std::optional<std::uint16_t>(0x067B));
  EXPECT_EQ(usb_vendor_id(root, "ttyACM0"), std::optional<std::uint16_t>(0x2341));
  // No vendor comes back in four different ways: a device outside USB, an entry without a device,
  // a dead link and a name that does not exist.
  EXPECT_EQ(usb_vendor_id(root, "ttyS0"), std::nullopt);
  EXPECT_EQ(usb_vendor_id(root, "tty0"), std::nullopt);
  EXPECT_EQ(usb_vendor_id(root, "ttyUSB5"), std::nullopt);
  EXPECT_EQ(usb_vendor_id(root, "ttyUSB99"), std::nullopt);
}

TEST(NaturalOrder, DigitRunsCompareByValue) {
  // "ttyS01" and "ttyS1" have equal values, so the tie is broken by putting the extra zero first.
  // Both directions are listed, since a sort needs exactly one of two different names to be less.
  struct {
    const char* a;
    const char* b;
    bool less;
  } const cases[] = {
      {"ttyUSB2", "ttyUSB10", true}, {"ttyUSB10", "ttyUSB2", false}, {"ttyS9", "ttyS10", true},
      {"ttyACM31", "ttyS0", true},   {"ttyS0", "ttyUSB0", true},     {"ttyS1", "ttyS1", false},
      {"ttyS", "ttyS0", true},       {"ttyS01", "ttyS1", true},      {"ttyS1", "ttyS01", false},
  };
  for (const auto& c : cases) EXPECT_EQ(natural_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// There are three blocks of 32: COM 1 to 32 are ttyS, 33 to 64 ttyUSB and 65 to 96 ttyACM. COM34
// is thus ttyUSB with 34 - 33 = 1.
TEST(ComMapping, BlockEndsMapBothWays) {
  struct {
    unsigned com;
    const char* device;
  } const cases[] = {
      {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},   {33, "/dev/ttyUSB0"},
      {34, "/dev/ttyUSB1"}, {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"},
      {96, "/dev/ttyACM31"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device_of_com_number(c.com), c.device);
    EXPECT_EQ(com_number_of_device(c.device), c.com);
    EXPECT_EQ(com_number_of_device(std::string(c.device).substr(5)), c.com);  // without /dev/
  }
}

TEST(ComMapping, NumbersAndNamesOutsideTheBlocksHaveNoCounterpart) {
  for (unsigned com : {0u, 97u, 255u, 256u, 257u, 100000u})
    EXPECT_EQ(device_of_com_number(com), "") << com;
  // Number 32 is one past each block: ttyS32 would otherwise collide with COM33, which is ttyUSB0.
  // "ttyS01" is refused so that a number has one spelling only, and /tmp/ttyS0 shows that no
  // folder but /dev/ is stripped.
  for (const char* name : {"ttyS32", "ttyUSB32", "ttyACM32", "ttyS01", "ttyS", "ttyS-1", "ttyUSB1x",
                           "ttyAMA0", "tty0", "pts/3", "/dev/pts/3", "/tmp/ttyS0", "", "ttyS123"})
    EXPECT_EQ(com_number_of_device(name), 0u) << name;
}

TEST(PortOverrides, ParsesWellFormedEntriesAndSkipsTheRest) {
  using list = std::vector<std::pair<unsigned, std::string>>;
  // Entries are split at semicolons and then at the first equals sign, so "COM4=/a=b" names the
  // device "/a=b". Numbers run from 1 to 256, and the twenty-digit one must be dropped, not
  // wrapped into range. A repeated number is kept twice, in the order given.
  struct {
    const char* text;
    list expected;
  } const cases[] = {
      {"COM5=/dev/pts/3;COM9=/tmp/ecu0", {{5, "/dev/pts/3"}, {9, "/tmp/ecu0"}}},
      {"com7=/a;Com12=/b;cOM256=/c", {{7, "/a"}, {12, "/b"}, {256, "/c"}}},
      {" COM3 = /dev/x ;", {{3, "/dev/x"}}},
      {"COM1=/a;COM1=/b", {{1, "/a"}, {1, "/b"}}},
      {"COM4=/a=b", {{4, "/a=b"}}},
      {"COM05=/a", {{5, "/a"}}},
      {"COM0=/a;COM257=/b;COMx=/c;COMBINED=/d;COM=/e;COM3=;COM3;x=/f;LPT1=/g;COM-1=/h;"
       "COM99999999999999999999=/i;;COM2 2=/j;XCOM3=/k",
       {}},
      {"COM8=/ok;garbage;COM300=/no;COM9=/fine", {{8, "/ok"}, {9, "/fine"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    list got;
    for (const auto& o : parse_port_overrides(c.text)) got.emplace_back(o.com, o.device);
    EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
  }
}

// Puts TALVOR_PORTS back as it was when the test ends.
class EnvGuard {
 public:
  EnvGuard() {
    // saved_ stays empty when the variable is unset, so the destructor can remove it again rather
    // than leave it set to an empty text.
    if (const char* v = std::getenv(port_overrides_variable)) saved_ = v;
  }
  ~EnvGuard() {
    if (saved_)
      ::setenv(port_overrides_variable, saved_->c_str(), 1);
    else
      ::unsetenv(port_overrides_variable);
  }

 private:
  std::optional<std::string> saved_;
};

TEST(PortOverrides, VariableUnsetOrEmptyGivesNothing) {
  // Has to come before the first change, or the caller's value would be lost.
  EnvGuard guard;
  ::unsetenv(port_overrides_variable);
  EXPECT_EQ(port_overrides_text(), std::nullopt);
  ::setenv(port_overrides_variable, "", 1);
  // An empty variable counts as unset.
  EXPECT_EQ(port_overrides_text(), std::nullopt);
  ::setenv(port_overrides_variable, "COM5=/dev/pts/3", 1);
  EXPECT_EQ(port_overrides_text(), std::optional<std::string>("COM5=/dev/pts/3"));
}

}  // namespace
