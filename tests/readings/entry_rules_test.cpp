#include "readings/entry_rules.h"

#include <gtest/gtest.h>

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
  const char* expected;
};

class EnterCheck : public ::testing::TestWithParam<enter_case> {};

TEST_P(EnterCheck, ClampsAndRewrites) {
  const enter_case& c = GetParam();
  EXPECT_EQ(enter_check_text(c.text, c.format, c.min, c.max, '.'), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Entry, EnterCheck,
    ::testing::Values(enter_case{"500", "#0", 0, 100, "100"}, enter_case{"-", "#0", 0, 100, "0"},
                      enter_case{"", "#0", 0, 100, "0"}, enter_case{"5", "#0", 10, 100, "10"},
                      enter_case{"50", "#0", 100, 10, "10"},  // min above max: max wins
                      enter_case{"250", "+#0; -#0; 0", -100, 100, "+100"},
                      enter_case{"-", "+#0; -#0; 0", -100, 100, " 0"},
                      enter_case{"-5", "+#0; -#0; 0", -100, 100, " -5"},
                      enter_case{"1.234", "+#0.00; -#0.00; 0", -200, 200, "+1.23"},
                      enter_case{"10", "+#0.00; -#0.00; 0.00", -5, 5, "+5.00"},
                      enter_case{"-1.5", "+#0.00; -#0.00; 0.00", -5, 5, " -1.50"}));

}  // namespace
