// 8-bit Windows code pages and UTF-8, through the C library's iconv. Language
// files are kept in the code page of their language's character set; the
// windows want UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows font character-set numbers met in the language table.
inline constexpr int ansi_charset = 0;
inline constexpr int default_charset = 1;
inline constexpr int greek_charset = 161;
inline constexpr int baltic_charset = 186;
inline constexpr int russian_charset = 204;
inline constexpr int thai_charset = 222;
inline constexpr int easteurope_charset = 238;

// The code page of a Western Windows system, which DEFAULT_CHARSET means there.
inline constexpr unsigned western_code_page = 1252;

// The Windows code page whose bytes a font of this character set draws.
// ANSI, DEFAULT, SYMBOL and numbers without a code page give 1252.
unsigned code_page_of_charset(int charset);

// 8-bit text in `code_page` to UTF-8. A byte the code page leaves undefined
// becomes U+FFFD; a code page iconv does not know is read as Latin-1.
std::string code_page_to_utf8(std::string_view text, unsigned code_page);

// UTF-8 to `code_page`. A character the code page lacks, and a malformed
// sequence, become '?'; a code page iconv does not know is written as Latin-1.
std::string utf8_to_code_page(std::string_view text, unsigned code_page);

}  // namespace platform
