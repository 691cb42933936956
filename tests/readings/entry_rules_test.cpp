#include "readings/entry_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct key_case {
  const char16_t* text;
  int sel_start;
  int sel_length;
  char16_t key;
  bool sign;
  bool decimal;
  char16_t expected;
};

class KeyRule : public ::testing::TestWithParam<key_case> {};

TEST_P(KeyRule, PassesReplacesOrSwallows) {
  const key_case& c = GetParam();
  EXPECT_EQ(entry_key_rule(c.text, c.sel_start, c.sel_length, c.key, c.sign, c.decimal, u'.'), c.expected)
      << "key " << static_cast<int>(c.key) << " at " << c.sel_start << "+" << c.sel_length;
}

INSTANTIATE_TEST_SUITE_P(
    Entry, KeyRule,
    ::testing::Values(
        // Digits, Backspace, Delete and Enter always pass.
        key_case{u"12", 2, 0, u'7', false, false, u'7'}, key_case{u"12", 2, 0, 8, false, false, 8},
        key_case{u"12", 0, 0, 127, false, false, 127}, key_case{u"12", 2, 0, 13, false, false, 13},
        // A sign only at the front, only once, only when allowed.
        key_case{u"5", 0, 0, u'-', true, false, u'-'}, key_case{u"5", 1, 0, u'-', true, false, 0},
        key_case{u"-5", 0, 0, u'-', true, false, 0}, key_case{u"-5", 0, 2, u'-', true, false, u'-'},
        key_case{u"+5", 0, 0, u'-', true, true, 0}, key_case{u"5", 0, 0, u'+', true, true, u'+'},
        key_case{u"5", 0, 0, u'-', false, true, 0},
        // One decimal separator; '.' and ',' both become the separator.
        key_case{u"1.5", 3, 0, u',', true, true, 0}, key_case{u"1.5", 1, 1, u',', true, true, u'.'},
        key_case{u"15", 1, 0, u',', false, true, u'.'}, key_case{u"15", 1, 0, u'.', true, false, 0},
        key_case{u"15", 1, 0, u',', true, false, 0},
        // Everything else is swallowed, the clipboard shortcuts included.
        key_case{u"1", 1, 0, u'a', true, true, 0}, key_case{u"1", 1, 0, u' ', true, true, 0},
        key_case{u"1", 1, 0, 9, true, true, 0}, key_case{u"1", 1, 0, 27, true, true, 0},
        key_case{u"1", 1, 0, 22, true, true, 0}, key_case{u"1", 1, 0, 3, true, true, 0},
        key_case{u"1", 1, 0, 24, true, true, 0}, key_case{u"1", 1, 0, u'e', true, true, 0}));

TEST(KeyRuleSeparator, FollowsTheLocaleSeparator) {
  EXPECT_EQ(entry_key_rule(u"15", 1, 0, u'.', false, true, u','), u',');
  EXPECT_EQ(entry_key_rule(u"1,5", 3, 0, u'.', false, true, u','), 0);
  EXPECT_EQ(entry_key_rule(u"1.5", 3, 0, u'.', false, true, u','), u',');  // '.' is no separator there
}

TEST(ReadEntry, UnreadableTextsReadZero) {
  for (const char* t : {"", "-", "-.", "-,", "+", "+.", "+,", ".", "abc", "1..2"}) EXPECT_EQ(read_entry(t, '.'), 0) << t;
  EXPECT_EQ(read_entry(" 12.5 ", '.'), 12.5L);
  EXPECT_EQ(read_entry("+1e2", '.'), 100);
  EXPECT_EQ(read_entry("-0,25", ','), -0.25L);
}

struct enter_case {
  const char* text;
  const char* format;
  double min;
  double max;
  const char* expected;  // nullptr: refused
};

void PrintTo(const enter_case& c, std::ostream* os) {
  *os << '"' << c.text << "\" in \"" << c.format << "\" within " << c.min << ".." << c.max;
}

class EnterCheck : public ::testing::TestWithParam<enter_case> {};

TEST_P(EnterCheck, ClampsAndRewritesOrRefuses) {
  const enter_case& c = GetParam();
  const std::optional<std::string> expected = c.expected ? std::optional<std::string>(c.expected) : std::nullopt;
  EXPECT_EQ(enter_check_text(c.text, c.format, c.min, c.max, '.'), expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Entry, EnterCheck,
    ::testing::Values(enter_case{"500", "#0", 0, 100, "100"}, enter_case{"-", "#0", 0, 100, "0"},
                      enter_case{"", "#0", 0, 100, "0"}, enter_case{"5", "#0", 10, 100, "10"},
                      enter_case{"50", "#0", 100, 10, "10"},  // min above max: max wins
                      enter_case{"250", "+#0; -#0; 0", -100, 100, "+100"},
                      enter_case{"-", "+#0; -#0; 0", -100, 100, " 0"},
                      enter_case{"-5", "+#0; -#0; 0", -100, 100, " -5"},
                      enter_case{"1.234", "+#0.00; -#0.00; 0.00", -200, 200, "+1.23"},
                      enter_case{"10", "+#0.00; -#0.00; 0.00", -5, 5, "+5.00"},
                      enter_case{"-1.5", "+#0.00; -#0.00; 0.00", -5, 5, " -1.50"}));

// A text that is no number (as a paste leaves it) is refused, never read as
// 0 and clamped to an end; an empty text, a lone sign or mark reads 0.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, EnterCheck,
    ::testing::Values(enter_case{"abc", "#0", 10, 100, nullptr}, enter_case{"abc", "#0", -10, 100, nullptr},
                      enter_case{"12a", "#0", 0, 100, nullptr}, enter_case{"1..2", "0.00", 0, 100, nullptr},
                      enter_case{"1.2.3", "0.00", 0, 100, nullptr}, enter_case{"--5", "#0", -10, 10, nullptr},
                      enter_case{".", "0.00", 5, 100, "5.00"}, enter_case{"+", "#0", 5, 100, "5"}));

// An end written in the box's format never rounds beyond it: the figure
// nearest to it on the inside is written. A value typed inside the bounds
// that rounds beyond an end takes that figure too; a figure that is the end
// stays.
INSTANTIATE_TEST_SUITE_P(
    RoundedEnds, EnterCheck,
    ::testing::Values(enter_case{"75", "0.00", 12.7, 65.125, "65.12"}, enter_case{"75", "0.##", 12.7, 65.125, "65.12"},
                      enter_case{"65.126", "0.00", 0, 65.128, "65.12"}, enter_case{"65.124", "0.00", 0, 65.125, "65.12"},
                      enter_case{"65.125", "0.00", 0, 65.13, "65.13"}, enter_case{"100.6", "#0", 9, 100, "100"},
                      enter_case{"75", "#0", 0, 65.5, "65"}, enter_case{"1", "0.00", 12.124, 65, "12.13"},
                      enter_case{"12.121", "0.00", 12.124, 65, "12.13"}, enter_case{"", "#0", 21.5, 100, "22"},
                      enter_case{"-75", "+#0.00; -#0.00; 0.00", -65.125, 0, " -65.12"},
                      enter_case{"5", "+#0.00; -#0.00; 0.00", -10, -1.005, " -1.01"},
                      enter_case{"1", "0.00", 0, 0.29, "0.29"}, enter_case{"0", "0.00", 0.29, 1, "0.29"},
                      enter_case{"1", "0.0", 0, 0.3, "0.3"}));

// Over many bounds of three decimals, in formats of 0 to 3 places: a text far
// beyond an end gives the figure of the format at or inside that end and
// less than one last place from it.
TEST(EnterCheckEnds, NeverWriteAFigureBeyondAnEnd) {
  const struct {
    const char* format;
    long double step;
  } formats[] = {{"#0", 1}, {"0.0", 0.1L}, {"0.00", 0.01L}, {"0.##", 0.01L}, {"0.000", 0.001L}};
  for (const auto& f : formats) {
    for (int k = 0; k <= 20000; ++k) {
      const double end = k / 1000.0;
      const std::optional<std::string> top = enter_check_text("1e6", f.format, -1e6, end, '.');
      const std::optional<std::string> bottom = enter_check_text("-1e6", f.format, end, 1e6, '.');
      ASSERT_TRUE(top && bottom);
      const auto top_value = static_cast<double>(read_entry(*top, '.'));
      const auto bottom_value = static_cast<double>(read_entry(*bottom, '.'));
      ASSERT_LE(top_value, end) << f.format << " " << *top;
      ASSERT_LT(end - top_value, f.step) << f.format << " " << *top;
      ASSERT_GE(bottom_value, end) << f.format << " " << *bottom;
      ASSERT_LT(bottom_value - end, f.step) << f.format << " " << *bottom;
    }
  }
}

}  // namespace
