/*
 * Reads and writes string, integer and boolean settings in a text file of sections and key=value
 * lines. Nothing is cached: a read loads the whole file, finds the section, then scans it for the
 * key. A write checks names and values, loads the file, edits its lines in memory and puts the
 * result over the old file in one step. Lines that are not being set keep their text, comments
 * included. Reader and writer share parse_line, so both settle on the same line.
 */
#include "platform/ini_file.h"

#include "platform/file_write.h"
#include "platform/number_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct document_t {
  std::vector<std::string> lines;
  std::string eol = "\n";
  bool last_line_terminated = true;
};

enum class line_kind_t { other, section, key };

// Both views point into the line handed to parse_line, so they hold only until that line is
// changed or freed.
struct parsed_line_t {
  line_kind_t kind = line_kind_t::other;
  std::string_view name;   // section or key name
  std::string_view value;  // key value, trimmed
};

// Splits at the first '=', so "a = b=c" is key a with value "b=c". Text after a header's ']' is
// ignored; a header without ']' or a line without '=' counts as other.
parsed_line_t parse_line(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() == ';') return {};
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close == std::string_view::npos) return {};
    return {line_kind_t::section, trim(t.substr(1, close - 1)), {}};
  }
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return {};
  return {line_kind_t::key, trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// nullopt when the file exists but cannot be read; an empty document when
// it does not exist.
std::optional<document_t> load(const std::string& path) {
  document_t doc;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Only a missing file counts as empty. Treating an unreadable one the same way would let the
    // next write replace its contents with just the new values.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) return doc;
    return std::nullopt;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets the fail bit of buf, not the bad bit of in, so it loads as a document
  // without lines.
  if (in.bad()) return std::nullopt;
  const std::string text = buf.str();
  const auto first_nl = text.find('\n');
  // The first line decides for the whole file, so mixed line endings come out uniform when stored.
  // Testing first_nl > 0 covers a file that starts with a line feed.
  if (first_nl != std::string::npos && first_nl > 0 && text[first_nl - 1] == '\r') doc.eol = "\r\n";
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    const bool terminated = nl != std::string::npos;
    if (!terminated) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    doc.lines.push_back(std::move(line));
    doc.last_line_terminated = terminated;
    pos = nl + 1;
  }
  return doc;
}

// Index of the section's header line, or npos.
std::size_t find_section(const document_t& doc, std::string_view section) {
  // The first match wins, so a repeated section of the same name further down is neither read nor
  // changed.
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const parsed_line_t p = parse_line(doc.lines[i]);
    if (p.kind == line_kind_t::section && same_name(p.name, section)) return i;
  }
  return std::string::npos;
}

// Writes beside the file and renames over it, so that a crash or a full
// disk leaves either the old file or the new one, never half of it.
bool store(const std::string& path, const document_t& doc) {
  std::string text;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    text += doc.lines[i];
    if (i + 1 < doc.lines.size() || doc.last_line_terminated) text += doc.eol;
  }
  return replace_file(path, {text});
}

bool has_line_break(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// Refuses what parse_line would not give back unchanged: outer blanks are trimmed away, ']' ends a
// section name and '=' ends a key.
void check_name(std::string_view name, std::string_view forbidden, const char* what) {
  if (name.empty() || trim(name).size() != name.size() || has_line_break(name) ||
      name.find_first_of(forbidden) != std::string_view::npos) {
    throw std::invalid_argument(std::string("ini ") + what + " name cannot be written: \"" +
                                std::string(name) + "\"");
  }
}

bool is_quote(char c) { return c == '"' || c == '\''; }

void check_value(std::string_view section, std::string_view key, std::string_view value) {
  check_name(section, "]", "section");
  // A key beginning like a comment or a section header would not read back.
  check_name(key, "=", "key");
  if (key.front() == ';' || key.front() == '[') {
    throw std::invalid_argument("ini key name cannot be written: \"" + std::string(key) + "\"");
  }
  if (has_line_break(value)) throw std::invalid_argument("ini value cannot hold a line break");
}

// Sets the key in the document, adding the section and key where missing.
void set_value(document_t& doc, std::string_view section, std::string_view key, std::string_view value) {
  std::string stored(value);
  const bool quoted_already =
      value.size() >= 2 && is_quote(value.front()) && value.back() == value.front();
  // Reading trims blanks and strips one pair of matching quotes, so such values get an extra pair:
  // 'a' with its quotes is stored as "'a'" and reads back as 'a'.
  if (trim(value).size() != value.size() || quoted_already) stored = "\"" + stored + "\"";
  const std::string line = std::string(key) + "=" + stored;

  std::size_t header = find_section(doc, section);
  if (header == std::string::npos) {
    std::string header_line = "[";
    header_line.append(section).append("]");
    doc.lines.push_back(std::move(header_line));
    doc.lines.push_back(line);
    doc.last_line_terminated = true;
    return;
  }
  // A new key goes after the section's last non-blank line, so blank lines before the next header
  // stay there. With [A], x=1, a blank and [B], last_content is 1 and the key is inserted at index
  // 2.
  std::size_t last_content = header;
  for (std::size_t i = header + 1; i < doc.lines.size(); ++i) {
    const parsed_line_t p = parse_line(doc.lines[i]);
    if (p.kind == line_kind_t::section) break;
    if (p.kind == line_kind_t::key && same_name(p.name, key)) {
      // Keep the key as the file spells it.
      doc.lines[i] = std::string(p.name) + "=" + stored;
      return;
    }
    if (!trim(doc.lines[i]).empty()) last_content = i;
  }
  const auto at = static_cast<std::ptrdiff_t>(last_content + 1);
  doc.lines.insert(doc.lines.begin() + at, line);
  // True when the new line ended up last; it then gets a line ending even if the former last line
  // had none.
  if (last_content + 1 == doc.lines.size() - 1) doc.last_line_terminated = true;
}

}  // namespace

std::optional<std::int32_t> parse_ini_integer(std::string_view text) {
  text = trim(text);
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  if (base == 16) {
    // Hexadecimal is a 32-bit pattern: "$FFFFFFFF" is -1.
    std::uint32_t v = 0;
    // from_chars takes no sign for an unsigned type and reports overflow, so "$-1" and values
    // beyond 32 bits give nullopt; comparing end refuses trailing characters, as in "$1G".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<std::int32_t>(v);
  }
  return parse_int(text);
}

std::optional<std::string> ini_file_t::read_string(std::string_view section,
                                                   std::string_view key) const {
  const auto doc = load(path_);
  if (!doc) return std::nullopt;
  std::size_t i = find_section(*doc, section);
  if (i == std::string::npos) return std::nullopt;
  for (++i; i < doc->lines.size(); ++i) {
    const parsed_line_t p = parse_line(doc->lines[i]);
    if (p.kind == line_kind_t::section) break;
    if (p.kind == line_kind_t::key && same_name(p.name, key)) {
      std::string_view v = p.value;
      // Undoes the quoting of set_value; a lone quote is kept, since one character cannot be a
      // pair.
      if (v.size() >= 2 && is_quote(v.front()) && v.back() == v.front()) v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
  }
  return std::nullopt;
}

std::string ini_file_t::read_string(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
  auto v = read_string(section, key);
  return v ? std::move(*v) : std::string(fallback);
}

std::int32_t ini_file_t::read_integer(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
  const auto text = read_string(section, key);
  if (!text) return fallback;
  return parse_ini_integer(*text).value_or(fallback);
}

// The fallback travels as 1 or 0, so a missing key or text that is no integer gives it back; a
// nonzero number is true.
bool ini_file_t::read_bool(std::string_view section, std::string_view key, bool fallback) const {
  return read_integer(section, key, fallback ? 1 : 0) != 0;
}

void ini_file_t::write_string(std::string_view section, std::string_view key,
                              std::string_view value) {
  const ini_value_t one{section, key, std::string(value)};
  write_strings({&one, 1});
}

void ini_file_t::write_strings(std::span<const ini_value_t> values) {
  // All values are checked before the file is touched, so one bad name or value throws with
  // nothing written.
  for (const ini_value_t& v : values) check_value(v.section, v.key, v.value);
  auto doc = load(path_);
  if (!doc) throw ini_write_error("Unable to write to " + path_);
  // Comparing lines is enough, as set_value alters last_line_terminated only when it also adds a
  // line. A differently spelled line such as "x = 1" becomes "x=1" and counts as a change.
  const std::vector<std::string> before = doc->lines;
  for (const ini_value_t& v : values) set_value(*doc, v.section, v.key, v.value);
  // A file that already holds every value is left as it is: a rewrite would
  // wait for the disk and change nothing that reads back.
  if (doc->lines == before) return;
  if (!store(path_, *doc)) throw ini_write_error("Unable to write to " + path_);
}

void ini_file_t::write_integer(std::string_view section, std::string_view key,
                               std::int32_t value) {
  write_string(section, key, std::to_string(value));
}

void ini_file_t::write_bool(std::string_view section, std::string_view key, bool value) {
  write_string(section, key, value ? "1" : "0");
}

}  // namespace platform
