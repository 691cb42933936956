#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

namespace platform {

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string iconv_name(unsigned code_page) { return "CP" + std::to_string(code_page); }

// Bytes of one UTF-8 sequence from its lead byte; a stray byte counts as one.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Bytes to step over at p: one sequence, but never into a byte that cannot
// continue it, so a broken sequence does not swallow the text after it.
std::size_t utf8_skip(const char* p, std::size_t left) {
  const std::size_t len = std::min(left, utf8_sequence_length(static_cast<unsigned char>(p[0])));
  std::size_t n = 1;
  while (n < len && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
  return n;
}

std::string latin1_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string utf8_to_latin1(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_skip(text.data() + i, text.size() - i);
    if (c < 0x80)
      out.push_back(text[i]);
    else if (n == 2 && c <= 0xC3)
      out.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
    else
      out.push_back('?');
    i += n;
  }
  return out;
}

class iconv_handle_t {
 public:
  iconv_handle_t(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~iconv_handle_t() {
    if (ok()) iconv_close(cd_);
  }
  iconv_handle_t(const iconv_handle_t&) = delete;
  iconv_handle_t& operator=(const iconv_handle_t&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Runs the whole text through `cd`. On a sequence it cannot convert it writes
// `replacement` and skips what `skip` says, so one bad byte never loses the rest.
template <typename Skip>
std::string convert(iconv_t cd, std::string_view text, std::string_view replacement, Skip skip) {
  std::string out;
  char buffer[1024];
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  auto flush = [&](char* end) { out.append(buffer, static_cast<std::size_t>(end - buffer)); };
  while (in_left > 0) {
    char* o = buffer;
    std::size_t o_left = sizeof buffer;
    const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    const int err = errno;
    flush(o);
    if (r != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end.
    out.append(replacement);
    const std::size_t n = err == EINVAL ? in_left : skip(in, in_left);
    in += n;
    in_left -= n;
  }
  // Stateful code pages may still hold a character back.
  char* o = buffer;
  std::size_t o_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, &o, &o_left);
  flush(o);
  return out;
}

}  // namespace

unsigned code_page_of_charset(int charset) {
  switch (charset) {
    case 77: return 10000;   // MAC
    case 128: return 932;    // SHIFTJIS
    case 129: return 949;    // HANGUL
    case 130: return 1361;   // JOHAB
    case 134: return 936;    // GB2312
    case 136: return 950;    // CHINESEBIG5
    case greek_charset: return 1253;
    case 162: return 1254;   // TURKISH
    case 163: return 1258;   // VIETNAMESE
    case 177: return 1255;   // HEBREW
    case 178: return 1256;   // ARABIC
    case baltic_charset: return 1257;
    case russian_charset: return 1251;
    case thai_charset: return 874;
    case easteurope_charset: return 1250;
    case 255: return 437;    // OEM
    default: return western_code_page;
  }
}

std::string code_page_to_utf8(std::string_view text, unsigned code_page) {
  if (is_ascii(text)) return std::string(text);
  const std::string from = code_page == 10000 ? std::string("MACINTOSH") : iconv_name(code_page);
  iconv_handle_t cd("UTF-8", from);
  if (!cd.ok()) return latin1_to_utf8(text);
  return convert(cd.get(), text, replacement_utf8, [](const char*, std::size_t) { return std::size_t{1}; });
}

std::string utf8_to_code_page(std::string_view text, unsigned code_page) {
  if (is_ascii(text)) return std::string(text);
  const std::string to = code_page == 10000 ? std::string("MACINTOSH") : iconv_name(code_page);
  iconv_handle_t cd(to, "UTF-8");
  if (!cd.ok()) return utf8_to_latin1(text);
  return convert(cd.get(), text, "?", utf8_skip);
}

}  // namespace platform
