/*
 * Checks the arithmetic and text rules of the advanced page by calling them directly, with no
 * window and no controller. The tests share no state and may run in any order. Many walk a table
 * of inputs and expected results, and print the input on failure so that the broken row can be
 * found. The limits, steps and row lengths are passed in as arguments, so these results do not
 * depend on the binding data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advanced/adv_rules.h"

namespace {

struct format_case {
  const char* format;
  long double value;
  const char* shown;
};

// The space after each semicolon belongs to the section, so -5 shows as " -5" and zero as " 0",
// while a positive value takes the first section and has no space. A format with a single section
// puts the minus sign in by itself, as -3.5 shows.
TEST(AdvRules, FormatsKeepTheirSectionsAsWritten) {
  const format_case cases[] = {
      {"+#0; -#0; 0", 5, "+5"},          {"+#0; -#0; 0", -5, " -5"},
      {"+#0; -#0; 0", 0, " 0"},          {"+#0; -#0; 0", 7, "+7"},
      {"+#0.0; -#0.0; 0.0", 12.3L, "+12.3"}, {"+#0.0; -#0.0; 0.0", 0, " 0.0"},
      {"+#0.00; -#0.00; 0.00", 1.5L, "+1.50"}, {"+#0.00; -#0.00; 0.00", -1.5L, " -1.50"},
      {"+#0.00; -#0.00; 0.00", 0, " 0.00"},  {"+#0.00; -#0.00; 0.00", 2, "+2.00"},
      {"+#0.000; -#0.000; 0.000", 1.5L, "+1.500"}, {"+#0.000; -#0.000; 0.000", -1.5L, " -1.500"},
      {"+#0.000; -#0.000; 0.000", 0, " 0.000"},
      {"0.0", -3.5L, "-3.5"},            {"0.00", 0.2L, "0.20"},
  };
  for (const format_case& c : cases)
    EXPECT_EQ(adv::format_value(c.format, c.value), c.shown) << c.format << " " << static_cast<double>(c.value);
}

// An off row passes zero on to the format, so the zero section with its leading space is used, not
// the plus sign of 2.25.
TEST(AdvRules, AnOffRowShowsZeroWhateverItsOutput) {
  EXPECT_EQ(adv::format_value("+#0.000; -#0.000; 0.000", adv::live_shown(2.25L, false)), " 0.000");
  EXPECT_EQ(adv::format_value("+#0.000; -#0.000; 0.000", adv::live_shown(2.25L, true)), "+2.250");
}

// Milliseconds are multiplied by 24 and then cut toward zero: 2.5 gives 60, and -0.99 gives
// -23.76, hence -23. Whole-number rows skip the factor and are only cut.
TEST(AdvRules, CellColourArgumentTruncatesMillisecondsInTwentyFourths) {
  struct c_t {
    long double v;
    bool integer;
    std::int32_t arg;
  };
  const c_t cases[] = {{2.5L, false, 60},  {-1.0L, false, -24}, {-0.99L, false, -23}, {0.04L, false, 0},
                       {-0.04L, false, 0}, {0, false, 0},       {100, true, 100},     {-7.9L, true, -7}};
  for (const c_t& c : cases) EXPECT_EQ(adv::colour_argument(c.v, c.integer), c.arg) << static_cast<double>(c.v);
}

// The cases fit twice the whole part of half the channel, plus one: 4.9 gives 2 * 2 + 1 = 5. The
// inset is half of that width rounded down, and the selection is two narrower but at least 1.
TEST(AdvRules, OutlineWidthsAreOddAndInset) {
  struct c_t {
    long double channel;
    int width, inset, selection;
  };
  const c_t cases[] = {{4, 5, 2, 3}, {4.9L, 5, 2, 3}, {6.0L, 7, 3, 5}, {0.5L, 1, 0, 1},
                       {2, 3, 1, 1}, {0, 1, 0, 1},    {3, 3, 1, 1}};
  for (const c_t& c : cases) {
    const adv::outline_t o = adv::outline_of(c.channel);
    EXPECT_EQ(o.width, c.width) << static_cast<double>(c.channel);
    EXPECT_EQ(o.inset, c.inset) << static_cast<double>(c.channel);
    EXPECT_EQ(o.selection_width, c.selection) << static_cast<double>(c.channel);
  }
}

TEST(AdvRules, PlusAndMinusKeysMoveByTheRowsSteps) {
  struct c_t {
    std::uint16_t key;
    bool shift;
    std::optional<long double> amount;
  };
  const c_t cases[] = {{107, false, 0.132L}, {187, false, 0.132L}, {107, true, 0.528L}, {109, false, -0.132L},
                       {189, true, -0.528L}, {65, false, {}},     {13, true, {}}};
  for (const c_t& c : cases) {
    const auto a = adv::key_amount(c.key, c.shift, 0.132, 0.528);
    // Both sides must agree on having an amount before either is dereferenced; keys 65 and 13 give
    // none, whatever the shift state.
    ASSERT_EQ(a.has_value(), c.amount.has_value()) << c.key;
    if (a) {
      EXPECT_DOUBLE_EQ(static_cast<double>(*a), static_cast<double>(*c.amount)) << c.key;
    }
  }
}

// Points count from 1 to `count`, and those outside are dropped: 24..26 in a row of 25 writes 24
// and 25. With ends_only just the two ends are candidates, so 0..2 leaves only 2. The bar's
// maximum ignores the clipping and counts the whole range, 3 for 24..26, and is 0 for a reversed
// one.
TEST(AdvRules, ColumnEditsWriteOnlyInsideTheRow) {
  struct c_t {
    std::int32_t first, last, count;
    bool ends_only;
    std::vector<std::int32_t> points;
    int bar_max;
  };
  const c_t cases[] = {
      {3, 5, 24, false, {3, 4, 5}, 3},
      {0, 2, 8, true, {2}, 3},
      {24, 26, 25, false, {24, 25}, 3},
      {1, 25, 25, false, {}, 25},  // filled below
      {26, 30, 25, false, {}, 5},
      {-3, 0, 8, false, {}, 4},
      {5, 3, 8, false, {}, 0},
      {7, 9, 8, true, {7}, 3},
  };
  for (const c_t& c : cases) {
    std::vector<std::int32_t> want = c.points;
    if (c.first == 1 && c.last == 25)
      for (std::int32_t p = 1; p <= 25; ++p) want.push_back(p);
    EXPECT_EQ(adv::column_points(c.first, c.last, c.count, c.ends_only), want) << c.first << ".." << c.last;
    EXPECT_EQ(adv::column_progress_max(c.first, c.last), c.bar_max) << c.first << ".." << c.last;
  }
}

TEST(AdvRules, WholeNumberRowsTruncateTowardZero) {
  EXPECT_EQ(adv::to_whole(2.9L), 2);
  EXPECT_EQ(adv::to_whole(-2.9L), -2);
  // A value beyond the 32-bit range stops at its largest number; a plain cast would be undefined
  // here.
  EXPECT_EQ(adv::to_whole(1e30L), 2147483647);
}

// The base is the row's lower limit, -40 for whole numbers and -5 for milliseconds. So 10 plus 10
// % is (10 + 40) * 1.1 - 40 = 15, and a value at the base stays put at any percentage.
TEST(AdvRules, PercentEditScalesTheDistanceFromTheBase) {
  EXPECT_DOUBLE_EQ(static_cast<double>(adv::percent_value(10, true, 0.1L)), 15.0);
  EXPECT_NEAR(static_cast<double>(adv::percent_value(1.0L, false, 0.05L)), 1.30, 1e-12);
  EXPECT_DOUBLE_EQ(static_cast<double>(adv::percent_value(-40, true, 0.5L)), -40.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(adv::percent_value(-5, false, 0.5L)), -5.0);
}

// Each ring reaches one point further on both sides with half the amount, and the halving ends
// when the amount gets too small: 0.625 is no longer written for whole numbers, nor 0.025 for
// milliseconds. The first write is made even when its amount is tiny.
TEST(AdvRules, SpreadingHalvesTheAmountRingByRing) {
  const auto w = adv::spread_writes(10, 11, 5, true);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].first, 10);
  EXPECT_EQ(w[0].last, 11);
  EXPECT_FALSE(w[0].ends_only);
  EXPECT_EQ(w[1].first, 9);
  EXPECT_EQ(w[1].last, 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(w[1].amount), 2.5);
  EXPECT_TRUE(w[1].ends_only);
  EXPECT_EQ(w[2].first, 8);
  EXPECT_EQ(w[2].last, 13);
  EXPECT_DOUBLE_EQ(static_cast<double>(w[2].amount), 1.25);
  // Two points for the edit itself and two ends for each of the two rings.
  EXPECT_EQ(adv::spread_progress_max(10, 11, 5, true, 25), 6);

  const auto ms = adv::spread_writes(4, 4, 0.1L, false);
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].first, 3);
  EXPECT_EQ(ms[1].last, 5);
  EXPECT_DOUBLE_EQ(static_cast<double>(ms[1].amount), 0.05);

  EXPECT_EQ(adv::spread_writes(4, 4, 0.01L, false).size(), 1u);
  EXPECT_EQ(adv::spread_progress_max(4, 4, 0.01L, false, 8), 1);
  // From point 1 the left rings lie outside the row; the bar counts what is written.
  EXPECT_EQ(adv::spread_progress_max(1, 1, 5, true, 25), 3);
}

// Text that is no number counts as zero, then the lower bound lifts it and the maximum cuts it: ""
// above 0.7 gives 0.7. In thousandths, 65.535 is 65535, the most a 16-bit word holds.
TEST(AdvRules, AxisWriteBackNeverFallsNorOverflowsItsWord) {
  struct c_t {
    const char* text;
    long double lower;
    double written;
  };
  const c_t cases[] = {{"0.50", 0, 0.5},       {"0.40", 0.5L, 0.5}, {"1.0", 0.5L, 1.0},   {"abc", 0, 0},
                       {"", 0.7L, 0.7},        {"99999", 0, 65.535}, {"70.000", 1, 65.535},
                       {"123456789012345678901234567890", 0, 65.535}};
  for (const c_t& c : cases)
    EXPECT_NEAR(static_cast<double>(adv::axis_writeback_value(c.text, c.lower, 65.535L)), c.written, 1e-12) << c.text;
}

// 0.29 and 0.57 lie just below their decimal values as doubles, so multiplying by 100 and
// truncating would lose a count, 28 instead of 29.
TEST(AdvRules, SequenceSecondsComeBackAsTheirCount) {
  struct c_t {
    double seconds;
    std::int32_t count;
  };
  const c_t cases[] = {{0.29, 29}, {29 * 0.01, 29}, {1.234, 123}, {0, 0}, {6.0, 600}, {0.57, 57}};
  for (const c_t& c : cases) EXPECT_EQ(adv::sequence_count(c.seconds), c.count) << c.seconds;
  // Every count the controller may hold survives the way through the spin box.
  for (std::int32_t n = 0; n <= 600; ++n) EXPECT_EQ(adv::sequence_count(n * 0.01), n) << n;
}

// Red sits in the lowest byte of these colours, which makes 0xFF0000 blue. Being off overrides the
// id, so vector 2 loses its blue too.
TEST(AdvRules, VectorNamesAreBlueForVectorTwoAndSilverWhenOff) {
  EXPECT_EQ(adv::vector_name_colour(true, 2), 0xFF0000u);
  EXPECT_EQ(adv::vector_name_colour(true, 1), 0x80000008u);
  EXPECT_EQ(adv::vector_name_colour(true, 3), 0x80000008u);
  EXPECT_EQ(adv::vector_name_colour(false, 2), 0xC0C0C0u);
}

}  // namespace
