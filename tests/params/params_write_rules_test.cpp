#include "params/params_write_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

struct item_case {
  int item;
  long long expected;
};

TEST(ParamsWriteRules, ComboItemsToValues) {
  // Item 0 of the switch-to-gas list ("500") is 510; the limit lists' item 1
  // ("500" / "2000") is 510 / 2010.
  for (auto [item, want] : {item_case{0, 510}, {15, 2010}}) EXPECT_EQ(rpm_sw_value(item), want) << item;
  for (auto [item, want] : {item_case{1, 510}, {16, 2010}}) EXPECT_EQ(min_rpm_value(item), want) << item;
  for (auto [item, want] : {item_case{1, 2010}, {61, 8010}}) EXPECT_EQ(max_rpm_value(item), want) << item;
  for (auto [item, want] : {item_case{0, 15}, {55, 70}}) EXPECT_EQ(temp_sw_value(item), want) << item;
  for (auto [item, want] : {item_case{0, 0}, {1, 1500}, {16, 3000}}) EXPECT_EQ(switch_filter_value(item), want) << item;
}

TEST(ParamsWriteRules, ListChoice) {
  EXPECT_FALSE(is_list_choice(-1, 5));
  EXPECT_TRUE(is_list_choice(0, 5));
  EXPECT_TRUE(is_list_choice(4, 5));
  EXPECT_FALSE(is_list_choice(5, 5));
}

struct scaled_case {
  double in;
  long long expected;
};

TEST(ParamsWriteRules, SpinValuesToControllerUnits) {
  for (auto [s, want] : {scaled_case{0.29, 29}, {0.5, 50}, {25, 2500}, {1.15, 115}})
    EXPECT_EQ(fill_delay_hundredths(s), want) << s;
  for (auto [m, want] : {scaled_case{500, 30000}, {50, 3000}, {100000, 6000000}, {0.99, 59}})
    EXPECT_EQ(service_seconds(m), want) << m;
}

TEST(ParamsWriteRules, PercentEditsToStoredValues) {
  // The Enter check turns an empty text into "22" (21.5 rounded by "#0").
  for (auto [p, want] : {scaled_case{22, 56}, {100, 255}, {50, 127}, {21, 53}})
    EXPECT_EQ(brightness_from_percent(p), want) << p;
  // The beeper writes with 33: 100 -> 33 (the setter keeps 30), 50 -> 16, 9 -> 2.
  for (auto [p, want] : {scaled_case{100, 33}, {50, 16}, {9, 2}}) EXPECT_EQ(beep_from_percent(p), want) << p;
}

// Every +/- button pair at its ends, inside and beyond its range: a press
// moves one step toward its own side, stops at the bound, and a value beyond
// the bound it moves toward stays (the extra injection's word also holds the
// signal filter, which may read as far more than 5).
TEST(ParamsWriteRules, PlusMinusButtonsStepTowardTheirSideOnly) {
  for (const step_button_row_t& b : step_button_rows) {
    SCOPED_TRACE(b.plus);
    const long double mid = (b.lo + b.hi) / 2;
    EXPECT_NEAR(static_cast<double>(button_step(b, mid, +1)), static_cast<double>(mid + b.step), 1e-12);
    EXPECT_NEAR(static_cast<double>(button_step(b, mid, -1)), static_cast<double>(mid - b.step), 1e-12);
    EXPECT_EQ(button_step(b, b.hi - b.step / 2, +1), b.hi);
    EXPECT_EQ(button_step(b, b.lo + b.step / 2, -1), b.lo);
    const long double starts[] = {b.lo - 3 * b.step, b.lo,          b.lo + b.step, mid, b.hi - b.step,
                                  b.hi,              b.hi + b.step, b.hi * 4};
    for (long double x : starts) {
      const long double up = button_step(b, x, +1);
      const long double down = button_step(b, x, -1);
      EXPECT_GE(up, x) << static_cast<double>(x);
      EXPECT_LE(down, x) << static_cast<double>(x);
      if (x >= b.hi) {
        EXPECT_EQ(up, x) << static_cast<double>(x);
      }
      if (x <= b.lo) {
        EXPECT_EQ(down, x) << static_cast<double>(x);
      }
      if (x >= b.lo && x <= b.hi) {
        EXPECT_LE(up, b.hi);
        EXPECT_GE(down, b.lo);
      }
    }
  }
}

// The hold box steps by 1 % over a value kept in steps of 100/29 %: a step
// goes on to the next kept figure, and typed figures come to the nearest.
TEST(ParamsWriteRules, HoldComesToAFigureTheControllerKeeps) {
  struct case_t {
    long double now, asked, comes_to;
  };
  const case_t cases[] = {{58, 59, 62}, {62, 61, 58}, {58, 57, 55}, {55, 56, 58}, {58, 58, 58},
                          {58, 45, 44}, {58, 60, 62}, {13, 12, 10}, {58, 100, 100}};
  for (const case_t& c : cases)
    EXPECT_EQ(hold_asked(c.now, c.asked), c.comes_to) << static_cast<double>(c.now) << " " << static_cast<double>(c.asked);
}

TEST(ParamsWriteRules, DetailGroupButtons) {
  // Button3 (0x04 of set 0x0C) while Button4's group (0x08) is open, twice;
  // the bits of other places stay.
  std::uint16_t shown = 0x08 | 0x01;
  shown = toggle_groups(shown, 0x04, 0x0C);
  EXPECT_EQ(shown, 0x04 | 0x01);
  shown = toggle_groups(shown, 0x04, 0x0C);
  EXPECT_EQ(shown, 0x01);
  // A button without an entry (own 0, set 0) changes nothing.
  EXPECT_EQ(toggle_groups(0x25, 0, 0), 0x25);
}

TEST(ParamsWriteRules, GridKeys) {
  struct key_case {
    std::uint16_t vk;
    bool shift;
    int expected;
  };
  for (auto [vk, shift, want] : {key_case{107, false, 1}, {187, false, 1}, {107, true, 5}, {187, true, 5},
                                 {109, false, -1}, {189, false, -1}, {109, true, -5}, {189, true, -5},
                                 {13, false, 0}, {65, true, 0}, {0, false, 0}})
    EXPECT_EQ(temp_key_change(vk, shift), want) << vk << " " << shift;
}

TEST(ParamsWriteRules, PercentOfTheDistanceFromTheLowestCorrection) {
  struct pct_case {
    int g, percent, expected;
  };
  for (auto [g, pct, want] : {pct_case{20, 10, 25}, {0, 10, 3}, {-25, 10, -25}, {100, 10, 113}, {20, -10, 16},
                              {20, 0, 20}, {75, -100, -25}})
    EXPECT_EQ(temp_percent_value(g, pct), want) << g << " " << pct;
}

TEST(ParamsWriteRules, AxisWriteBack) {
  const auto identity = [](unsigned, std::int32_t v) { return v; };
  auto stored = axis_writeback({"10", "5", "30", "40", "50", "60"}, -128, identity);
  EXPECT_EQ(stored, (std::array<std::int32_t, 6>{10, 10, 30, 40, 50, 60}));
  // Signs as the cells show them; an unreadable text takes its predecessor.
  stored = axis_writeback({"-20", "x", "+5", "", " 7", "7 "}, -128, identity);
  EXPECT_EQ(stored, (std::array<std::int32_t, 6>{-20, -20, 5, 5, 7, 7}));
  // A decimal mark typed: the nearest whole degree, halves up, never the
  // digits without the mark.
  stored = axis_writeback({"-2.5", "2.5", "9.4", "9.5", "10.49", "1.2e1"}, -128, identity);
  EXPECT_EQ(stored, (std::array<std::int32_t, 6>{-2, 3, 9, 10, 10, 12}));
  // The setter's clamp feeds the next point: point i holds i - 128 .. i + 121.
  std::vector<std::pair<unsigned, std::int32_t>> writes;
  const auto clamping = [&](unsigned i, std::int32_t v) {
    writes.emplace_back(i, v);
    return std::clamp<std::int32_t>(v, static_cast<std::int32_t>(i) - 128, static_cast<std::int32_t>(i) + 121);
  };
  stored = axis_writeback({"x", "x", "x", "200", "1", "x"}, -128, clamping);
  EXPECT_EQ(stored, (std::array<std::int32_t, 6>{-127, -126, -125, 125, 125, 125}));
  ASSERT_EQ(writes.size(), 6u);
  EXPECT_EQ(writes[0], (std::pair<unsigned, std::int32_t>{1, -128}));  // written as typed, stored as clamped
  EXPECT_EQ(writes[4], (std::pair<unsigned, std::int32_t>{5, 125}));
}

// Leaving the mode with the shown texts: only the points the fitter changed
// are written, and a point left alone only when the one written before it now
// lies above it.
TEST(ParamsWriteRules, AxisWriteBackWritesOnlyWhatWasChanged) {
  using points_t = std::array<std::int32_t, 6>;
  using texts_t = std::array<std::string, 6>;
  const points_t now{-20, 0, 20, 15, 40, 60};  // a controller axis that falls at point 4
  const texts_t shown{"-20", " 0", "+20", "+15", "+40", "+60"};
  const struct {
    texts_t typed;
    points_t stored;
    std::vector<unsigned> written;
  } cases[] = {
      {shown, now, {}},                                           // nothing typed: nothing written
      {{"-20", "0", "20", "15", "40.0", "+60"}, now, {}},         // the same numbers, written otherwise
      {{"-20", " 0", "+25", "+15", "+40", "+60"}, {-20, 0, 25, 25, 40, 60}, {3, 4}},  // raises the next
      {{"-20", " 0", "+20", "+15", "+50", "+60"}, {-20, 0, 20, 15, 50, 60}, {5}},     // one point alone
      {{"-20", "+45", "+20", "+15", "+40", "+60"}, {-20, 45, 45, 45, 45, 60}, {2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned> written;
    const auto write = [&](unsigned i, std::int32_t v) {
      written.push_back(i);
      return v;
    };
    EXPECT_EQ(axis_writeback(c.typed, shown, now, -128, write), c.stored) << c.typed[1] << " " << c.typed[2];
    EXPECT_EQ(written, c.written) << c.typed[1] << " " << c.typed[2];
  }
}

}  // namespace
