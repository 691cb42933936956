#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(CodePage, CharsetsToCodePages) {
  const struct {
    int charset;
    unsigned code_page;
  } cases[] = {
      {0, 1252},   {1, 1252},   {2, 1252},   {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256},
      {186, 1257}, {163, 1258}, {204, 1251}, {222, 874},  {238, 1250}, {128, 932},  {255, 437},
      {99, 1252},
  };
  for (const auto& c : cases) EXPECT_EQ(code_page_of_charset(c.charset), c.code_page) << c.charset;
}

TEST(CodePage, BytesToUtf8) {
  const struct {
    unsigned code_page;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {1252, "\xB0" "C", "\xC2\xB0" "C"},                 // degree sign
      {1250, "\xB0", "\xC2\xB0"},                           // the same byte in Central European
      {1252, "\x80", "\xE2\x82\xAC"},                       // euro sign
      {1250, "\x9A\xB3\xB9", "\xC5\xA1\xC5\x82\xC4\x85"},   // s caron, l stroke, a ogonek
      {1251, "\xC0\xFF", "\xD0\x90\xD1\x8F"},               // Cyrillic A, ya
      {1253, "\xC1\xE1", "\xCE\x91\xCE\xB1"},               // Greek alpha
      {1257, "\xE0", "\xC4\x85"},                           // a ogonek in Baltic
      {874, "\xA1\xB0", "\xE0\xB8\x81\xE0\xB8\x90"},        // Thai: the degree byte is a letter here
      {1252, "line\nbreak\ttab", "line\nbreak\ttab"},       // ASCII passes as it is
      {1252, "a\x81" "b", "a\xEF\xBF\xBD" "b"},             // undefined byte
      {1252, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(code_page_to_utf8(c.bytes, c.code_page), c.utf8) << c.code_page;
}

TEST(CodePage, Utf8ToBytes) {
  const struct {
    unsigned code_page;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {1250, "\xC5\xA1\xC5\x82", "\x9A\xB3"},
      {1251, "\xD0\x90", "\xC0"},
      {1252, "\xC2\xB0" "C", "\xB0" "C"},
      {1252, "\xD0\x90x", "?x"},                  // Cyrillic has no place in Western
      {1252, "a\xFF" "b", "a?b"},                 // malformed byte
      {1252, "a\xE2\x82" "b", "a?b"},             // cut-off sequence keeps what follows
      {1252, "a\xE2\x82", "a?"},                  // cut off at the end
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_code_page(c.utf8, c.code_page), c.bytes) << c.code_page;
}

TEST(CodePage, RoundTripOfEveryDefinedByte) {
  for (unsigned cp : {1250u, 1251u, 1252u, 1253u, 1257u, 874u}) {
    for (int b = 0x20; b < 0x100; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::string utf8 = code_page_to_utf8(byte, cp);
      if (utf8 == "\xEF\xBF\xBD") continue;  // not defined in this code page
      EXPECT_EQ(utf8_to_code_page(utf8, cp), byte) << cp << " byte " << b;
    }
  }
}

TEST(CodePage, LongTextCrossesTheConversionBuffer) {
  std::string bytes, utf8;
  for (int i = 0; i < 3000; ++i) {
    bytes += "\xA1";
    utf8 += "\xE0\xB8\x81";
  }
  EXPECT_EQ(code_page_to_utf8(bytes, 874), utf8);
  EXPECT_EQ(utf8_to_code_page(utf8, 874), bytes);
}

TEST(CodePage, UnknownCodePageIsLatin1) {
  EXPECT_EQ(code_page_to_utf8("\xE9", 99999), "\xC3\xA9");
  EXPECT_EQ(utf8_to_code_page("\xC3\xA9\xD0\x90", 99999), "\xE9?");
}
