/*
 * Loads language files into per-language text maps and answers lookups from them, falling back to
 * the built-in texts. load_language sends the main file and then the OBD file through load_file,
 * which reads the bytes, has read_lang_file cut them into lines and read_lang_line parse each, and
 * merges the result. Both lookups ask own_text first; text returns the stored bytes, while
 * text_utf8 converts them from the code page they are kept in. write_lang_file produces the format
 * the reader takes back.
 */
#include "lang/localization.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <ostream>
#include <system_error>

#include "platform/code_page.h"
#include "platform/file_read.h"

namespace {

// One shared constant object, so that find_language can return a reference for an unregistered key
// without adding a record.
const lang_data_t& empty_language() {
  static const lang_data_t empty;
  return empty;
}

// nullptr when the language's own text stands for the id.
const std::string* own_text(const lang_data_t& lang, text_id_t id) {
  const auto it = lang.texts.find(id);
  if (it == lang.texts.end() || it->second == builtin_texts.default_text) return nullptr;
  return &it->second;
}

const std::string& builtin_text(text_id_t id) {
  const auto it = builtin_texts.texts.find(id);
  return it == builtin_texts.texts.end() ? builtin_texts.default_text : it->second;
}

std::string join_path(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

enum class read_result_t { read, not_opened, read_failed };

// The whole file; `reason` says why it could not be had. Only a regular
// file is opened, without waiting on it: a FIFO in its place must not block
// the window.
read_result_t read_whole_file(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  const int fd = platform::open_regular_file(path);
  if (fd < 0) {
    // Saved at once, since building the message allocates and could change errno.
    const int err = errno;
    reason = "Cannot open file \"" + path + "\". " +
             (err == EINVAL ? std::string("Not a regular file") : std::generic_category().message(err));
    return read_result_t::not_opened;
  }
  char buffer[8192];
  read_result_t result = read_result_t::read;
  for (;;) {
    const ssize_t n = platform::read_up_to(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int err = errno;
      reason = "Cannot read file \"" + path + "\". " + std::generic_category().message(err);
      // Leaves the loop instead of returning, so that the descriptor is still closed below.
      result = read_result_t::read_failed;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // A short count is taken as the end of the file: 10000 bytes arrive as 8192 and 1808, while
    // exactly 8192 need a second read that gives 0.
    if (n < static_cast<ssize_t>(sizeof buffer)) break;
  }
  ::close(fd);
  return result;
}

// A file goes into the language only when it was read whole, so a failed
// read never leaves part of a file in force. A file that does not open
// reads as empty; `message` then tells which one.
read_result_t load_file(const std::string& folder, const std::string& name, const char* what,
                        text_map_t& texts, std::string& message) {
  std::string bytes;
  std::string reason;
  const read_result_t result = read_whole_file(join_path(folder, name), bytes, reason);
  if (result != read_result_t::read) {
    if (!message.empty()) message += "\n";
    message += what + name + "\n" + reason;
    return result;
  }
  text_map_t read;
  localization_t::read_lang_file(bytes, read);
  // Ids the file does not give keep their earlier text; this is how the OBD file, loaded second,
  // adds to the main one.
  for (auto& [id, text] : read) texts.insert_or_assign(id, std::move(text));
  return result;
}

void replace_all(std::string& text, std::string_view from, char to) {
  std::string::size_type pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), 1, to);
    pos += 1;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const std::string& lang_data_t::text(text_id_t id) const {
  if (const std::string* own = own_text(*this, id)) return *own;
  return builtin_text(id);
}

std::string lang_data_t::text_utf8(text_id_t id) const {
  if (const std::string* own = own_text(*this, id)) return platform::code_page_to_utf8(*own, code_page());
  // Reached only when the language has no text of its own for the id. The call for c.word returns
  // from the first line, as own_text has just found it; the unit may be own or built-in, so each
  // part is converted from its own code page before joining: "Czas" and "ms" give "Czas [ms]".
  for (const composed_text_t& c : composed_texts())
    if (c.whole == id && own_text(*this, c.word)) return text_utf8(c.word) + " [" + text_utf8(c.unit) + "]";
  return platform::code_page_to_utf8(builtin_text(id), platform::western_code_page);
}

unsigned lang_data_t::code_page() const { return platform::code_page_of_charset(charset); }

void localization_t::set_lang_folder(const std::string& lang_folder) { folder = lang_folder; }

void localization_t::add_language(const std::string& key, const std::string& obd_file_name,
                                  const std::string& font_name, std::uint8_t charset) {
  lang_data_t& lang = languages[key];
  lang.folder = folder;
  lang.file_name = key;
  lang.obd_file_name = obd_file_name;
  lang.font_name = font_name;
  lang.charset = charset;
  lang.loaded = 0;
}

std::optional<std::string> localization_t::load_language(const std::string& key) {
  auto [it, added] = languages.try_emplace(key);
  lang_data_t& lang = it->second;
  if (added) {
    lang.folder = folder;
    lang.file_name = key;
  }
  // A missing file reads as empty and the other one is still read; a file
  // that opened and then failed ends the load, leaving it not loaded.
  std::string message;
  if (load_file(folder, lang.file_name, "Lang file : ", lang.texts, message) == read_result_t::read_failed)
    return message;
  // A language without an OBD file skips this step; join_path would otherwise give just "lang/"
  // for the folder "lang".
  if (!lang.obd_file_name.empty() &&
      load_file(folder, lang.obd_file_name, "OBD lang file : ", lang.texts, message) ==
          read_result_t::read_failed)
    return message;
  lang.loaded = 1;
  if (!message.empty()) return message;
  return std::nullopt;
}

const lang_data_t& localization_t::find_language(const std::string& key) const {
  const auto it = languages.find(key);
  return it == languages.end() ? empty_language() : it->second;
}

void localization_t::read_lang_file(std::string_view content, text_map_t& texts) {
  if (const auto eof = content.find('\x1A'); eof != std::string_view::npos) content = content.substr(0, eof);
  while (!content.empty()) {
    const auto lf = content.find('\n');
    std::string_view line = content.substr(0, lf);
    if (lf == std::string_view::npos) {
      // The last line has no LF, so a CR at its end stays in the text: "1=a\r\n2=b\r" gives "a"
      // and "b\r".
      content = {};
    } else {
      content.remove_prefix(lf + 1);
      // Only a CR right before the LF belongs to the line end.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    read_lang_line(line, texts);
  }
}

bool localization_t::read_lang_line(std::string_view line, text_map_t& texts) {
  if (line.empty() || line.front() == '#') return false;
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i == line.size() || line[i] < '0' || line[i] > '9') return false;
  std::uint64_t id = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    id = id * 10 + static_cast<unsigned>(line[i] - '0');
    // Checked after every digit, so a long run of digits cannot wrap the 64-bit value: 4294967295
    // is taken, 4294967296 skips the line.
    if (id > std::numeric_limits<text_id_t>::max()) return false;
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  // Blanks after the separator belong to the text: "12 = abc" stores " abc". A bare "12" stores an
  // empty text, which own_text then returns in place of the built-in one.
  if (i < line.size()) ++i;  // the separator, whatever it is
  std::string text(line.substr(i));
  replace_all(text, "\\n", '\n');
  replace_all(text, "\\t", '\t');
  texts.insert_or_assign(static_cast<text_id_t>(id), std::move(text));
  return true;
}

bool write_lang_file(std::ostream& out, const text_map_t& texts, std::string_view header) {
  // Runs over every text before the first output. The reader has no escape for a backslash itself,
  // so a backslash followed by "n" would come back as a line feed.
  for (const auto& [id, text] : texts)
    if (text.find_first_of("\\\r\x1A") != std::string::npos) return false;
  while (!header.empty()) {
    const auto lf = header.find('\n');
    out << "# " << header.substr(0, lf) << '\n';
    header = lf == std::string_view::npos ? std::string_view{} : header.substr(lf + 1);
  }
  for (const auto& [id, text] : texts) {
    out << id << '=';
    for (char c : text) {
      // A tab goes out as it is, because the reader keeps whatever follows the separator.
      if (c == '\n')
        out << "\\n";
      else
        out << c;
    }
    out << '\n';
  }
  return static_cast<bool>(out);
}
