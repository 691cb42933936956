#include "platform/float_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct format_case {
  const char* format;
  long double value;
  const char* expected;
};

class FloatFormat : public ::testing::TestWithParam<format_case> {};

TEST_P(FloatFormat, WritesTheSectionForTheValue) {
  const format_case& c = GetParam();
  EXPECT_EQ(platform::format_float(c.format, c.value), c.expected)
      << "format \"" << c.format << "\" value " << static_cast<double>(c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, FloatFormat,
    ::testing::Values(
        // Cell formats: the blank after ';' belongs to the next section.
        format_case{"+#0; -#0; 0", 100, "+100"}, format_case{"+#0; -#0; 0", -5, " -5"},
        format_case{"+#0; -#0; 0", 0, " 0"}, format_case{"+#0.00; -#0.00; 0.00", 2, "+2.00"},
        format_case{"+#0.00; -#0.00; 0.00", -1.5L, " -1.50"}, format_case{"+#0.00; -#0.00; 0.00", 0, " 0.00"},
        format_case{"+#0.000; -#0.000; 0.000", 1.5L, "+1.500"},
        format_case{"+#0.000; -#0.000; 0.000", -1.5L, " -1.500"},
        format_case{"+#0.0; -#0.0; 0.0", 12.3L, "+12.3"}, format_case{"+#0.0; -#0.0; 0.0", 0, " 0.0"},
        format_case{"+#0.00; -#0.00; 0", 0, " 0"}, format_case{"+00;-00;0", -40, "-40"},
        format_case{"+00;-00;0", 10, "+10"}, format_case{"+00;-00;0", 0, "0"}, format_case{"+00;-00;0", 5, "+05"},
        format_case{"+#0;-#0;0", -7, "-7"}, format_case{"+#0.0;-#0.0;#0.0", 0, "0.0"},
        format_case{"+#0.0;-#0.0;#0.0", -3.5L, "-3.5"},
        // One section: a negative value gets a minus before its first digit.
        format_case{"0.0", -3.5L, "-3.5"}, format_case{"#0.00", -1234.567L, "-1234.57"},
        format_case{"[/#0]", 1250, "[/1250]"}, format_case{"[/#0]", -3, "[/-3]"},
        format_case{"#0.00%", 100, "100.00%"}, format_case{"#0 ", 5, "5 "}, format_case{"00 ", 7, "07 "},
        format_case{"00 ", 0, "00 "}, format_case{"#0", 0, "0"}, format_case{"#", 0, ""},
        format_case{"0", 1234, "1234"}, format_case{"##0.00", 5, "5.00"},
        // Optional decimals and digits.
        format_case{"#0.0#", 1, "1.0"}, format_case{"#0.0#", 1.25L, "1.25"}, format_case{"#0.0#", 0.05L, "0.05"},
        format_case{"#0.#", 5, "5"}, format_case{"#0.#", 5.5L, "5.5"}, format_case{"#0#", 5, "05"},
        format_case{"#.##", 0.5L, ".5"}, format_case{".00", 5.5L, "5.50"},
        // Rounding half away from zero on the 18-digit expansion.
        format_case{"#0", 2.5L, "3"}, format_case{"#0", -2.5L, "-3"}, format_case{"#0.00", 0.125L, "0.13"},
        format_case{"#0.00", 1.005L, "1.01"}, format_case{"#0.00", 1.005, "1.00"},
        // All 18 digits, of a value only a long double holds and of a double.
        format_case{"0.00000000000000000", 1.0L + 0x1p-55L, "1.00000000000000003"},
        format_case{"0.000000000000000000", 0.1, "0.100000000000000006"},
        format_case{"+#0.00;-#0.00;0.00", -90.625L, "-90.63"}, format_case{"#0.0", 9.96L, "10.0"},
        // A carry through every digit of a long expansion.
        format_case{"#0.00", 99999.9951L, "100000.00"}, format_case{"#0.0000000000000", 9.99999999999999999L, "10.0000000000000"},
        // Rounding to zero gives the zero section, never "-0".
        format_case{"+#0; -#0; 0", 0.3L, " 0"}, format_case{"+#0; -#0; 0", -0.3L, " 0"},
        format_case{"#0.00", -0.001L, "0.00"}, format_case{"+#0.0;-#0.0;#0.0", 0.04L, "0.0"},
        // Missing or empty sections fall back to the first.
        format_case{"#0;;zero", -5, "-5"}, format_case{"#0;;zero", 0, "zero"}, format_case{"#0;-#0", 0, "0"},
        // Quoted text is copied, placeholders inside it included.
        format_case{"'#'0", 5, "#5"}, format_case{"\"x;y\"0", 5, "x;y5"},
        // General form.
        format_case{"", 1.5L, "1.5"}, format_case{"", 1e20L, "1E20"}));

TEST(FloatFormatSeparator, ExplicitAndProgramWide) {
  EXPECT_EQ(platform::format_float("+#0.00;-#0.00;0.00", -90.625L, ','), "-90,63");
  EXPECT_EQ(platform::format_float("#0.0#", 0.5L, ','), "0,5");
  platform::set_decimal_separator(',');
  EXPECT_EQ(platform::format_float("#0.00", 1.5L), "1,50");
  platform::set_decimal_separator('.');
  EXPECT_EQ(platform::format_float("#0.00", 1.5L), "1.50");
}

TEST(FloatFormatSpecial, NotANumberAndInfinities) {
  EXPECT_EQ(format_float("#0", std::numeric_limits<long double>::quiet_NaN()), "NAN");
  EXPECT_EQ(format_float("#0", std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(format_float("#0", -std::numeric_limits<long double>::infinity()), "-INF");
}

// The places a value is rounded to are those of the section it is written
// in; none where no section is used.
TEST(FloatFormatPlaces, OfTheSectionForTheValue) {
  const platform::float_format_t sections("+#0.00; -#0.0; 0");
  EXPECT_EQ(sections.places(1.5L), 2);
  EXPECT_EQ(sections.places(-1.5L), 1);
  EXPECT_EQ(sections.places(0), 0);
  const platform::float_format_t one("0.0##");
  EXPECT_EQ(one.places(-1.5L), 3);  // the first section with a minus
  EXPECT_EQ(one.places(0), 3);
  EXPECT_EQ(platform::float_format_t("#0").places(7.5L), 0);
  EXPECT_EQ(platform::float_format_t("").places(1.5L), -1);
  EXPECT_EQ(one.places(1e20L), -1);
  EXPECT_EQ(one.places(std::numeric_limits<long double>::quiet_NaN()), -1);
}

}  // namespace
