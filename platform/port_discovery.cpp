/*
 * Finds the serial ttys that sysfs lists, reads the USB vendor id behind one, and translates
 * between device names and COM numbers. Both directions of the translation walk the same family
 * table, so they stay each other's inverse as long as the blocks in it do not overlap. The
 * override parser works on text alone, apart from the function that fetches that text from the
 * environment. Nothing is cached: every call reads sysfs or the environment again.
 */
#include "platform/port_discovery.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Sysfs attributes are short; a bounded read keeps a stray large file harmless.
std::optional<std::string> read_small_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(64, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
  // badbit means a real read error. gcount then gives the true length.
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// A name prefix and the COM number of its index 0. The later entries start one block further on
// each: 1, 33, 65.
struct device_family_t {
  std::string_view prefix;
  unsigned first_com;
};

constexpr std::array<device_family_t, 3> device_families{{
    {"ttyS", 1},
    {"ttyUSB", 1 + com_block_size},
    {"ttyACM", 1 + 2 * com_block_size},
}};

constexpr std::string_view dev_folder = "/dev/";

// A kernel tty index: decimal without leading zeros, below the block size.
std::optional<unsigned> parse_tty_index(std::string_view digits) {
  // Two digits are enough for every index below the block size, and the cap keeps the sum below
  // from overflowing.
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  // "ttyS01" is refused, since it would otherwise share COM2 with "ttyS1".
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  unsigned v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  if (v >= com_block_size) return std::nullopt;
  return v;
}

// A ttyS with UART type 0 is a placeholder the 8250 driver registers anyway.
bool is_empty_uart(const fs::path& tty_dir, std::string_view name) {
  if (name.substr(0, 4) != "ttyS") return false;
  auto text = read_small_file(tty_dir / "type");
  // A missing or unparsable type counts as a real port: only a clear 0 hides the device.
  if (!text) return false;
  std::string_view t = trim(*text);
  int type = -1;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), type);
  return ec == std::errc() && end == t.data() + t.size() && type == 0;
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && is_digit(a[ie])) ++ie;
      while (je < b.size() && is_digit(b[je])) ++je;
      // Leading zeros are skipped but the last digit is kept, so "000" compares as "0". Without
      // zeros the longer run is the larger number, and runs of equal length compare correctly as
      // text; no conversion means no overflow on long runs.
      std::size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      std::string_view da = a.substr(is, ie - is), db = b.substr(js, je - js);
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ie;
      j = je;
      continue;
    }
    auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // One name is used up here, so the shorter remainder sorts first: "ttyS" before "ttyS0".
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  // Equal by value ("ttyS01" and "ttyS1"): plain order keeps the sort strict.
  return a < b;
}

std::optional<std::vector<std::string>> list_serial_devices(const std::string& sysfs_root) {
  std::error_code ec;
  fs::directory_iterator it(sysfs_root, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    const fs::path dir = it->path();
    std::string name = dir.filename().string();
    std::error_code ec2;
    // exists follows the link, so a dangling `device` is skipped like a missing one. The separate
    // error code keeps a failure on one entry from ending the whole listing.
    if (!fs::exists(dir / "device", ec2)) continue;
    if (is_empty_uart(dir, name)) continue;
    names.push_back(std::move(name));
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops as if the
  // folder were done. This check keeps a partial list from being returned as complete.
  if (ec) return std::nullopt;
  std::sort(names.begin(), names.end(),
            [](const std::string& x, const std::string& y) { return natural_less(x, y); });
  return names;
}

std::optional<std::uint16_t> usb_vendor_id(const std::string& sysfs_root, const std::string& name) {
  std::error_code ec;
  // The real path is needed because `device` is a symbolic link: the parents of the link itself
  // lead back through the class folder, not up the device tree.
  fs::path p = fs::canonical(fs::path(sysfs_root) / name / "device", ec);
  if (ec) return std::nullopt;
  for (;;) {
    const fs::path id_file = p / "idVendor";
    std::error_code ec2;
    if (fs::is_regular_file(id_file, ec2)) {
      auto text = read_small_file(id_file);
      if (!text) return std::nullopt;
      std::string_view t = trim(*text);
      unsigned v = 0;
      // The file holds bare hexadecimal digits: "0403" and a line break gives 0x0403 after
      // trimming.
      auto [end, rc] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
      if (rc != std::errc() || end != t.data() + t.size() || t.empty() || v > 0xFFFF)
        return std::nullopt;
      return static_cast<std::uint16_t>(v);
    }
    fs::path parent = p.parent_path();
    // The root is its own parent, which ends the climb for a tty with no USB device above it.
    if (parent == p || parent.empty()) return std::nullopt;
    p = std::move(parent);
  }
}

unsigned com_number_of_device(std::string_view name) {
  if (name.substr(0, dev_folder.size()) == dev_folder) name.remove_prefix(dev_folder.size());
  for (const auto& f : device_families) {
    if (name.substr(0, f.prefix.size()) != f.prefix) continue;
    // An index outside the block falls through to the final 0: "ttyUSB3" gives 33 + 3 = 36,
    // "ttyS32" gives 0.
    if (auto idx = parse_tty_index(name.substr(f.prefix.size()))) return f.first_com + *idx;
  }
  return 0;
}

std::string device_of_com_number(unsigned com) {
  for (const auto& f : device_families) {
    // COM70 lies in the block starting at 65, so it becomes /dev/ttyACM5.
    if (com >= f.first_com && com < f.first_com + com_block_size)
      return std::string(dev_folder) + std::string(f.prefix) + std::to_string(com - f.first_com);
  }
  return {};
}

std::vector<port_override_t> parse_port_overrides(std::string_view text) {
  std::vector<port_override_t> out;
  while (true) {
    const std::size_t semi = text.find(';');
    const std::string_view entry = text.substr(0, semi);
    // The first '=' splits the entry, so a device path may itself contain one.
    const std::size_t eq = entry.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view name = trim(entry.substr(0, eq));
      const std::string_view device = trim(entry.substr(eq + 1));
      const bool com_prefix = name.size() > 3 && lower(name[0]) == 'c' && lower(name[1]) == 'o' &&
                              lower(name[2]) == 'm';
      if (com_prefix && !device.empty()) {
        unsigned n = 0;
        bool ok = true;
        for (char c : name.substr(3)) {
          if (!is_digit(c)) {
            ok = false;
            break;
          }
          n = n * 10 + static_cast<unsigned>(c - '0');
          if (n > max_com_number) {  // also stops overflow on long digit runs
            ok = false;
            break;
          }
        }
        // COM0 is dropped here, while "COM005" passes as 5. Duplicates are kept, in text order.
        if (ok && n >= min_com_number) out.push_back({n, std::string(device)});
      }
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

std::optional<std::string> port_overrides_text() {
  const char* v = std::getenv(port_overrides_variable);
  if (v == nullptr || *v == '\0') return std::nullopt;
  // Copied because a later change of the environment may invalidate the pointer from getenv.
  return std::string(v);
}

}  // namespace platform
