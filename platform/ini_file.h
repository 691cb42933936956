// A small ini (profile) file reader and writer. Section and key names are
// kept verbatim, blanks included ("Simple.Main Form", "Show Welcome Tab"),
// and compared without regard to ASCII case, as Windows profile files are.
// Every read looks at the file as it is on disk, and every write updates the
// file at once, keeping its other lines, comments and line endings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// "Unable to write to <file>": a write that did not reach the disk.
class ini_write_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One key's value to be written.
struct ini_value_t {
  std::string_view section;
  std::string_view key;
  std::string value;
};

class ini_file_t {
 public:
  explicit ini_file_t(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The key's value with blanks at either end removed and one pair of
  // enclosing quotes dropped; nullopt when the file, section or key is missing.
  std::optional<std::string> read_string(std::string_view section, std::string_view key) const;
  std::string read_string(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
  // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything
  // else, or a value outside 32 bits, gives `fallback`.
  std::int32_t read_integer(std::string_view section, std::string_view key,
                            std::int32_t fallback) const;
  // An integer that is not 0.
  bool read_bool(std::string_view section, std::string_view key, bool fallback) const;

  // Sets the key, adding the section and key where missing, and rewrites the
  // file (unless it holds that value already). A value with blanks at either end is written in quotes so that it
  // reads back unchanged. Throws ini_write_error when the file cannot be
  // written, and std::invalid_argument for names or values that an ini line
  // cannot hold (line breaks, '=' or ']' in names, blanks at a name's ends).
  void write_string(std::string_view section, std::string_view key, std::string_view value);
  void write_integer(std::string_view section, std::string_view key, std::int32_t value);
  void write_bool(std::string_view section, std::string_view key, bool value);
  // Several keys in one rewrite of the file, in their order, as the single
  // writes would leave it; none when the file holds them all already. All or nothing: a name or value that cannot be
  // written throws before the file is touched.
  void write_strings(std::span<const ini_value_t> values);

  // Every write is already on disk; kept for callers that finish with it.
  void flush() {}

 private:
  std::string path_;
};

// Parses the integer text of an ini value as read_integer does.
std::optional<std::int32_t> parse_ini_integer(std::string_view text);

}  // namespace platform
