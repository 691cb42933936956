/*
 * Turns UTF-8 language sources into "<id>=<text>" lines in a Windows code page. lang_file_target
 * maps a file name to its code page and language, lang_file_header words the opening comment from
 * that, and convert_lang_source puts the header before the converted lines. One iconv descriptor
 * serves a whole conversion, so it is reset before each text. The first bad line ends the run: the
 * caller gets nullopt and an error with the source name and line, never a partial result.
 */
#include "lang/lang_source.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

#include "lang/builtin_texts.h"
#include "lang/languages.h"
#include "platform/code_page.h"

namespace {

struct code_point_t {
  char32_t value;
  std::size_t length;
};

// The character at the start of `s`, or nullopt where the bytes are no
// well-formed UTF-8 sequence.
std::optional<code_point_t> decode_utf8(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) return code_point_t{lead, 1};
  // C0 and C1 could only start an overlong form of an ASCII character, and leads from F5 up would
  // pass U+10FFFF, so the ranges leave them out.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233,
    // U+00E9.
    value = (value << 6) | (c & 0x3F);
  }
  // Drops overlong forms, surrogates and values past Unicode's end: E0 80 80 decodes to 0, below
  // the 0x800 that three bytes must reach.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return code_point_t{value, length};
}

std::string describe(const code_point_t& c, std::string_view bytes) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c.value));
  return std::string(number) + " \"" + std::string(bytes.substr(0, c.length)) + "\"";
}

class converter_t {
 public:
  explicit converter_t(unsigned code_page)
      : code_page_(code_page), cd_(iconv_open(("CP" + std::to_string(code_page)).c_str(), "UTF-8")) {}
  ~converter_t() {
    if (ok()) iconv_close(cd_);
  }
  converter_t(const converter_t&) = delete;
  converter_t& operator=(const converter_t&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The text in the code page, or nullopt with `fault` naming the character
  // that stopped it. The result must read back as the same UTF-8, so no
  // converter can quietly put a look-alike in a character's place.
  std::optional<std::string> convert(std::string_view text, std::string& fault) {
    // Puts the shared descriptor back in its initial state, so that no text depends on what the
    // one before it left behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* o = out.data();
    std::size_t o_left = out.size();
    // The second call has no input: it writes out what the converter may still hold back, such as
    // a letter waiting for a combining mark. Without it the end of a text could be lost.
    if (iconv(cd_, &in, &in_left, &o, &o_left) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &o, &o_left) == static_cast<std::size_t>(-1)) {
      // iconv leaves its input pointer at the sequence it stopped on, so a character that decodes
      // there is well formed but missing from the code page.
      const std::string_view rest = text.substr(static_cast<std::size_t>(in - text.data()));
      if (const auto c = decode_utf8(rest))
        fault = "character " + describe(*c, rest) + " has no place in Windows-" + std::to_string(code_page_);
      else
        fault = "malformed UTF-8 at byte " + std::to_string(text.size() - rest.size() + 1) + " of the text";
      return std::nullopt;
    }
    out.resize(out.size() - o_left);
    if (platform::code_page_to_utf8(out, code_page_) != text) {
      fault = "the text does not read back the same from Windows-" + std::to_string(code_page_);
      return std::nullopt;
    }
    return out;
  }

 private:
  unsigned code_page_;
  iconv_t cd_;
};

// The English name a language file's header gives; the menu caption is the
// fall-back (one of them is misspelt in the program's own texts).
std::string english_name(const known_language_t& l) {
  static const std::pair<const char*, const char*> names[] = {
      {"czech.txt", "Czech"},    {"chorw.txt", "Croatian"}, {"greece.txt", "Greek"},   {"ital.txt", "Italian"},
      {"spain.txt", "Spanish"},  {"ger.txt", "German"},     {"lit.txt", "Lithuanian"}, {"pol.txt", "Polish"},
      {"port.txt", "Portuguese"}, {"rus.txt", "Russian"},   {"svk.txt", "Slovak"},     {"ukr.txt", "Ukrainian"},
      {"thai.txt", "Thai"},
  };
  for (const auto& [key, name] : names)
    if (std::string_view(key) == l.key) return name;
  const auto caption = builtin_texts.texts.find(l.caption_id);
  return caption == builtin_texts.texts.end() ? std::string(l.key) : caption->second;
}

}  // namespace

// A language's own file name settles the answer at once, even after an earlier OBD match. An OBD
// name is followed through the table, and the first language naming it gives the label. nullopt
// means an unknown name, the English key, or languages that share an OBD file but differ in code
// page.
std::optional<lang_file_target_t> lang_file_target(std::string_view file_name) {
  std::optional<lang_file_target_t> found;
  for (const known_language_t& l : known_languages) {
    const bool main = file_name == l.key;
    if (!main && file_name != l.obd_file_name) continue;
    if (main && file_name == english_language_key) return std::nullopt;
    lang_file_target_t t;
    t.code_page = platform::code_page_of_charset(l.charset);
    t.language = english_name(l);
    t.obd = !main;
    if (main) return t;
    // An OBD file serves every language that names it: they must agree.
    if (found && found->code_page != t.code_page) return std::nullopt;
    if (!found) found = t;
  }
  return found;
}

std::string lang_file_header(const lang_file_target_t& target) {
  const std::string what = target.obd ? " texts of OBD trouble codes, Windows-" : " texts of TALVOR, Windows-";
  return target.language + what + std::to_string(target.code_page) +
         ".\n"
         "Written by the build from its UTF-8 source; edit that, not this file.\n"
         "<id>=<text>: \\n is a line break, \\t a tab. A text of one blank counts as missing.";
}

std::optional<std::string> convert_lang_source(std::string_view utf8, unsigned code_page,
                                               std::string_view header, std::string_view source_name,
                                               std::string& error) {
  converter_t converter(code_page);
  if (!converter.ok()) {
    error = std::string(source_name) + ": the C library cannot write Windows-" + std::to_string(code_page);
    return std::nullopt;
  }
  std::string out;
  // Each header line gets a hash mark, the same one the loop below skips in a source. A final line
  // break adds no empty comment line.
  while (!header.empty()) {
    const auto lf = header.find('\n');
    out += "# ";
    out += header.substr(0, lf);
    out += '\n';
    header = lf == std::string_view::npos ? std::string_view{} : header.substr(lf + 1);
  }

  std::set<text_id_t> seen;
  std::size_t line_number = 0;
  while (!utf8.empty()) {
    const auto lf = utf8.find('\n');
    std::string_view line = utf8.substr(0, lf);
    utf8 = lf == std::string_view::npos ? std::string_view{} : utf8.substr(lf + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and comment lines are not copied to the output, but they have been counted, so the
    // line number in an error matches the source.
    if (line.empty() || line.front() == '#') continue;

    const std::string where = std::string(source_name) + ":" + std::to_string(line_number) + ": ";
    std::size_t i = 0;
    std::uint64_t id = 0;
    // The loop stops once the id passes 32 bits, so the 64-bit sum cannot overflow however many
    // digits follow: it reaches at most 4294967295 * 10 + 9.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && id <= 0xFFFFFFFFu; ++i)
      id = id * 10 + static_cast<unsigned>(line[i] - '0');
    if (i == 0 || i >= line.size() || line[i] != '=' || id > 0xFFFFFFFFu) {
      error = where + "not an \"<id>=<text>\" line";
      return std::nullopt;
    }
    const std::string_view text = line.substr(i + 1);
    const std::string at_id = where + "id " + std::to_string(id) + ": ";
    // Compared as numbers, so 7 and 007 clash, though the output keeps an id as it was written.
    if (!seen.insert(static_cast<text_id_t>(id)).second) {
      error = at_id + "given twice";
      return std::nullopt;
    }
    if (text.find_first_of("\r\x1A") != std::string_view::npos) {
      error = at_id + "a carriage return or byte 0x1A would end the text";
      return std::nullopt;
    }
    std::string fault;
    const auto bytes = converter.convert(text, fault);
    if (!bytes) {
      error = at_id + fault;
      return std::nullopt;
    }
    out += line.substr(0, i + 1);
    out += *bytes;
    out += '\n';
  }
  return out;
}
