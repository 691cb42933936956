/*
 * Pins down the built-in text table: its size, its order, the id ranges it fills and the exact
 * bytes of selected texts. The tests only read the shared builtin_texts object, so they can run in
 * any order. The counts are literal, so adding or removing a text means changing the total here
 * and the count of its area as well.
 */
#include "lang/builtin_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(BuiltinTexts, HoldsTheWholeTableInIdOrder) {
  const text_map_t& t = builtin_texts.texts;
  ASSERT_EQ(t.size(), 624u);
  EXPECT_EQ(t.begin()->first, first_builtin_text_id);
  EXPECT_EQ(t.begin()->second, "disconnect");
  EXPECT_EQ(t.rbegin()->first, last_builtin_text_id);
  EXPECT_EQ(t.rbegin()->second, "3D OBD map");
  EXPECT_EQ(builtin_texts.default_text, " ");

  const auto entries = builtin_text_entries();
  // is_sorted accepts equal neighbours, so a repeated id passes here. It shows up in the size
  // comparison below, because the map keeps one entry per id.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const builtin_text_t& a, const builtin_text_t& b) { return a.id < b.id; }));
  EXPECT_EQ(entries.size(), t.size());  // no id given twice
}

// An inclusive id range and the number of texts in it. Ranges may have gaps: 100003 to 100010
// spans 8 ids but holds 6 texts.
struct block_t {
  text_id_t first, last;
  std::size_t count;
};

TEST(BuiltinTexts, EveryAreaHasItsTexts) {
  // The areas of the user interface and how many texts each one owns.
  const block_t blocks[] = {
      {100003, 100010, 6},  {100101, 100137, 27}, {100201, 100263, 20}, {100280, 100291, 12},
      {100304, 100324, 16}, {100401, 100500, 45}, {100551, 100589, 39}, {100611, 100670, 21},
      {100701, 100730, 30}, {100901, 100920, 15}, {101001, 101006, 6},  {101101, 101107, 7},
      {101200, 101299, 20}, {102000, 102019, 20}, {102020, 102022, 3},  {102023, 102024, 2}, {102030, 102030, 1}, {102100, 102114, 15}, {102213, 102213, 1},
      {102300, 102302, 3},  {102400, 102473, 36}, {102500, 102541, 35}, {102600, 102641, 39},
      {102700, 102710, 11}, {102800, 102801, 2},  {103000, 103013, 13}, {103100, 103137, 38},
      {103138, 103142, 5},  {103144, 103179, 36}, {103180, 103199, 20}, {104000, 104000, 1},
      {105000, 105048, 47}, {110000, 110008, 9},  {120000, 120000, 1},  {130000, 130009, 10},
      {150000, 150010, 11}, {160000, 160000, 1},
  };
  std::size_t total = 0;
  for (const block_t& b : blocks) {
    // lower_bound finds the first id not below b.first and upper_bound the first id beyond b.last,
    // so texts at both ends are counted.
    const auto from = builtin_texts.texts.lower_bound(b.first);
    const auto to = builtin_texts.texts.upper_bound(b.last);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(from, to)), b.count) << b.first << ".." << b.last;
    total += b.count;
  }
  EXPECT_EQ(total, builtin_texts.texts.size());  // nothing outside the areas
}

// Blanks at the end and inside a text count. A literal such as "\xB0" "C" is split because C is a
// hex digit and would otherwise become part of the escape.
TEST(BuiltinTexts, BytesAreExactlyAsWritten) {
  const struct {
    text_id_t id;
    std::string text;
  } cases[] = {
      {100004, "advanced"},
      {100136, "advanced "},
      {100701, "ND       - Not Defined Error"},
      {100718, "ND        - Not Defined Error"},
      {102638, ""},
      {100288, "\xB0" "C"},
      {103134, "ignition timing [\xB0]"},
      {101295, "Incorrect injector size.\n Injector too small"},
      {102302, "work time: P-petrol, G-LPG/CNG/propane\nh-hours m-minutes\n xP/xG [%]"},
      {102011, "Need software update. Download from www !!! "},
      {105001, "Graphically  "},
      {105003, "Offset from differential press.   "},
      {100613, "erase errors"},
      {100614, "erase errors"},
      {120000, "Connecting..."},
  };
  for (const auto& c : cases) {
    const auto it = builtin_texts.texts.find(c.id);
    ASSERT_NE(it, builtin_texts.texts.end()) << c.id;
    EXPECT_EQ(it->second, c.text) << c.id;
  }
}

TEST(BuiltinTexts, OnlyPrintableAsciiLineBreakAndDegreeSign) {
  std::size_t with_line_break = 0, with_degree = 0;
  for (const auto& [id, text] : builtin_texts.texts) {
    for (char ch : text) {
      // Where char is signed, 0xB0 would be negative and would match none of the ranges below,
      // hence the cast.
      const auto c = static_cast<unsigned char>(ch);
      const bool allowed = (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') || c == 0x0A || c == 0xB0;
      EXPECT_TRUE(allowed) << id << " holds byte " << static_cast<int>(c);
    }
    // Adds at most one per text, however many breaks it holds: 102302 has two and counts once.
    with_line_break += text.find('\n') != std::string::npos;
    with_degree += text.find('\xB0') != std::string::npos;
  }
  EXPECT_EQ(with_line_break, 23u);
  EXPECT_EQ(with_degree, 12u);
}
