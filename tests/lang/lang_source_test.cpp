/*
 * Covers the step from UTF-8 language sources to files in a Windows code page. lang_file_target
 * gives the code page for a file name, lang_file_header makes a heading from that target, and
 * convert_lang_source writes the converted entries below such a heading. Conversion is all or
 * nothing: a single bad line gives no file and a message with its position.
 */
#include "lang/lang_source.h"

#include <gtest/gtest.h>

#include <string>

// Comments and empty lines of the source are dropped, entries keep their order, and every output
// line ends in a bare LF even if the source had CR LF or no final line end.
TEST(LangSource, ConvertsTextsToTheCodePage) {
  const struct {
    const char* name;
    unsigned code_page;
    std::string source;
    std::string file;
  } cases[] = {
      {"Central European", 1250, "# group\n\n100003=roz\xC5\x82\xC4\x85" "cz\n",
       "100003=roz\xB3\xB9" "cz\n"},
      {"Cyrillic", 1251, "100003=\xD0\x90\xD0\xB1\n", "100003=\xC0\xE1\n"},
      {"Greek", 1253, "100003=\xCE\x91\xCE\xB1\n", "100003=\xC1\xE1\n"},
      {"Baltic", 1257, "100003=\xC4\x85\n", "100003=\xE0\n"},
      {"Thai", 874, "100003=\xE0\xB8\x81 \n", "100003=\xA1 \n"},
      {"Western, degree sign", 1252, "100004=50 \xC2\xB0" "C\n", "100004=50 \xB0" "C\n"},
      {"escapes stay as written, source order kept", 1252, "100005=a\\nb\\tc\n100004=x",
       "100005=a\\nb\\tc\n100004=x\n"},
      {"CR LF source", 1252, "100003=a\r\n100004=\r\n", "100003=a\n100004=\n"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto file = convert_lang_source(c.source, c.code_page, "head line\nsecond", "x.txt", error);
    ASSERT_TRUE(file.has_value()) << c.name << ": " << error;
    EXPECT_EQ(*file, "# head line\n# second\n" + c.file) << c.name;
  }
}

TEST(LangSource, RefusesWhatItCannotWriteFaithfully) {
  const struct {
    const char* name;
    unsigned code_page;
    std::string source;
    std::string message;  // the whole error
  } cases[] = {
      {"Cyrillic in Central European", 1250, "# c\n100003=ok\n100004=a\xD0\x96" "b\n",
       "pol.txt:3: id 100004: character U+0416 \"\xD0\x96\" has no place in Windows-1250"},
      {"Greek in Western", 1252, "100005=\xCE\xB1",
       "pol.txt:1: id 100005: character U+03B1 \"\xCE\xB1\" has no place in Windows-1252"},
      {"Thai degree sign", 874, "100288=\xC2\xB0" "C\n",
       "pol.txt:1: id 100288: character U+00B0 \"\xC2\xB0\" has no place in Windows-874"},
      {"malformed UTF-8", 1250, "100003=ab\xFF\n", "pol.txt:1: id 100003: malformed UTF-8 at byte 3 of the text"},
      {"id given twice", 1250, "100003=a\n100003=b\n", "pol.txt:2: id 100003: given twice"},
      {"blank before separator", 1250, "100003 =a\n", "pol.txt:1: not an \"<id>=<text>\" line"},
      {"no id", 1250, "=a\n", "pol.txt:1: not an \"<id>=<text>\" line"},
      {"id beyond 32 bits", 1250, "4294967296=a\n", "pol.txt:1: not an \"<id>=<text>\" line"},
      {"lone CR", 1250, "100003=a\rb\n",
       "pol.txt:1: id 100003: a carriage return or byte 0x1A would end the text"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(convert_lang_source(c.source, c.code_page, "", "pol.txt", error).has_value()) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
  }
}

// These code pages have to agree with the charset each language is registered under, or its bytes
// would be decoded wrongly later. For example, rus.txt has charset 204, which maps to 1251.
TEST(LangSource, TargetsOfLangFileNames) {
  const struct {
    const char* name;
    unsigned code_page;  // 0: not a converted file
    const char* language;
    bool obd;
  } cases[] = {
      {"pol.txt", 1250, "Polish", false},     {"rus.txt", 1251, "Russian", false},
      {"greece.txt", 1253, "Greek", false},   {"lit.txt", 1257, "Lithuanian", false},
      {"thai.txt", 874, "Thai", false},       {"ger.txt", 1252, "German", false},
      {"ukr.txt", 1250, "Ukrainian", false},  {"obd.russ.txt", 1251, "Russian", true},
      {"port.txt", 1252, "Portuguese", false}, {"svk.txt", 1250, "Slovak", false},
      {"ang.txt", 0, "", false},              // written from the built-in texts
      {"obd.ang.txt", 0, "", false},          // shared across code pages
      {"other.txt", 0, "", false},
  };
  for (const auto& c : cases) {
    const auto t = lang_file_target(c.name);
    ASSERT_EQ(t.has_value(), c.code_page != 0) << c.name;
    // Rows with code page 0 expect no target, so there is nothing to dereference.
    if (!t) continue;
    EXPECT_EQ(t->code_page, c.code_page) << c.name;
    EXPECT_EQ(t->language, c.language) << c.name;
    EXPECT_EQ(t->obd, c.obd) << c.name;
  }
  // The first line with its LF takes 50 characters; the last two show that a second line follows.
  EXPECT_EQ(lang_file_header(*lang_file_target("obd.russ.txt")).substr(0, 52),
            "Russian texts of OBD trouble codes, Windows-1251.\nWr");
}
