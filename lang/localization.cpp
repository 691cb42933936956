#include "lang/localization.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <ostream>
#include <system_error>

#include "platform/code_page.h"

namespace {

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

// The whole file, or the reason it could not be had.
std::optional<std::string> read_whole_file(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return "Cannot open file \"" + path + "\". " + std::generic_category().message(err);
  }
  bytes.clear();
  char buffer[8192];
  std::optional<std::string> error;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      error = "Cannot read file \"" + path + "\". " + std::generic_category().message(err);
      break;
    }
  }
  ::close(fd);
  return error;
}

// A file goes into the language only when it was read whole, so a failed
// read never leaves part of a file in force.
std::optional<std::string> load_file(const std::string& folder, const std::string& name, const char* what,
                                     text_map_t& texts) {
  std::string bytes;
  if (auto error = read_whole_file(join_path(folder, name), bytes)) return what + name + "\n" + *error;
  text_map_t read;
  localization_t::read_lang_file(bytes, read);
  for (auto& [id, text] : read) texts.insert_or_assign(id, std::move(text));
  return std::nullopt;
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
  if (auto error = load_file(folder, lang.file_name, "Lang file : ", lang.texts)) return error;
  if (!lang.obd_file_name.empty())
    if (auto error = load_file(folder, lang.obd_file_name, "OBD lang file : ", lang.texts)) return error;
  lang.loaded = 1;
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
    if (id > std::numeric_limits<text_id_t>::max()) return false;
  }
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i < line.size()) ++i;  // the separator, whatever it is
  std::string text(line.substr(i));
  replace_all(text, "\\n", '\n');
  replace_all(text, "\\t", '\t');
  texts.insert_or_assign(static_cast<text_id_t>(id), std::move(text));
  return true;
}

bool write_lang_file(std::ostream& out, const text_map_t& texts, std::string_view header) {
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
      if (c == '\n')
        out << "\\n";
      else
        out << c;
    }
    out << '\n';
  }
  return static_cast<bool>(out);
}
