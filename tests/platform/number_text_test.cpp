/*
 * Checks the conversion between text and numbers: floats with a chosen decimal separator, whole
 * 32-bit integers, and hexadecimal output. The two parsers run over tables of texts, each marked
 * as readable or not. The _or variants are checked to return the fallback for unreadable text.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include "platform/float_format.h"

namespace {

struct float_case {
  const char* text;
  bool ok;
  long double value;
};

class ParseFloat : public ::testing::TestWithParam<float_case> {};

TEST_P(ParseFloat, ReadsLikeTheClassLibrary) {
  const float_case& c = GetParam();
  const auto v = platform::parse_float(c.text, '.');
  // Fatal on failure, since an empty optional must not be dereferenced below.
  ASSERT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
  if (c.ok) {
    // Compared exactly and in long double: the expected value for "0.1" is 0.1L, so a detour
    // through double would fail.
    EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFloat,
    ::testing::Values(float_case{" 5", true, 5}, float_case{"+5", true, 5}, float_case{" -1.50", true, -1.5L},
                      float_case{"+1.50 ", true, 1.5L}, float_case{"\t2", true, 2}, float_case{"1e3", true, 1000},
                      float_case{"2.5E-1", true, 0.25L}, float_case{"5.", true, 5}, float_case{".5", true, 0.5L},
                      float_case{"0.1", true, 0.1L}, float_case{"", false, 0}, float_case{"   ", false, 0},
                      float_case{"-", false, 0}, float_case{".", false, 0}, float_case{"+.", false, 0},
                      float_case{"1,5", false, 0}, float_case{"1.2.3", false, 0}, float_case{"abc", false, 0},
                      float_case{"1e", false, 0}, float_case{"1 2", false, 0}, float_case{"--1", false, 0}));

TEST(ParseFloatSeparator, FollowsTheSeparatorGiven) {
  EXPECT_EQ(platform::parse_float("1,5", ',').value(), 1.5L);
  EXPECT_FALSE(platform::parse_float("1.5", ',').has_value());
  // The separator is global and is used by parse_float_or, which takes none itself. It is set back
  // to a point below so that later tests are not affected.
  platform::set_decimal_separator(',');
  EXPECT_EQ(platform::parse_float_or("-0,25", 9), -0.25L);
  platform::set_decimal_separator('.');
  EXPECT_EQ(platform::parse_float_or("x", 9), 9);
}

struct int_case {
  const char* text;
  // When false, value is not looked at.
  bool ok;
  std::int32_t value;
};

class ParseInt : public ::testing::TestWithParam<int_case> {};

// Leading blanks are accepted but trailing ones are not, so "5 " is refused here while parse_float
// takes "+1.50 ". Values beyond 32 bits are refused instead of wrapping.
TEST_P(ParseInt, ReadsWholeNumbersOnly) {
  const int_case& c = GetParam();
  const auto v = platform::parse_int(c.text);
  ASSERT_EQ(v.has_value(), c.ok) << '"' << c.text << '"';
  if (c.ok) {
    EXPECT_EQ(*v, c.value);
  }
  // -99 is not the value of any case, so the fallback cannot be mistaken for a parsed number.
  EXPECT_EQ(platform::parse_int_or(c.text, -99), c.ok ? c.value : -99);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseInt,
                         ::testing::Values(int_case{" -5", true, -5}, int_case{"+7", true, 7}, int_case{" 0", true, 0},
                                           int_case{"2147483647", true, 2147483647},
                                           int_case{"-2147483648", true, -2147483647 - 1},
                                           int_case{"2147483648", false, 0}, int_case{"2.50", false, 0},
                                           int_case{"", false, 0}, int_case{"-", false, 0}, int_case{"5 ", false, 0},
                                           int_case{"0x10", false, 0}));

TEST(IntToHex, AtLeastTheDigitsAskedFor) {
  EXPECT_EQ(platform::int_to_hex(2, 2), "02");
  EXPECT_EQ(platform::int_to_hex(0x4A, 2), "4A");
  EXPECT_EQ(platform::int_to_hex(0, 2), "00");
  // The digit count is a minimum: a longer number is never cut to fit.
  EXPECT_EQ(platform::int_to_hex(0x1234, 2), "1234");
  EXPECT_EQ(platform::int_to_hex(0xFFFFFFFFu, 1), "FFFFFFFF");
}

}  // namespace
