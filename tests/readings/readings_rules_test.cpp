/*
 * Checks the rules that turn channel tables, raw readings and saved selections into what a
 * readings page shows, without opening a window. Each test passes plain values to free functions
 * and compares the results with rows written out by hand. A live_values_t filled in the test feeds
 * both the instrument values and the channel readings, while the selector rules go from a single
 * choice to a whole saved set. The tests share no state, so they can run in any order.
 */
#include "readings/readings_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/float_format.h"

using namespace readings;

namespace {

// Rows are looked up by position and must then carry the same id, so a row inserted in the middle
// fails here. Item texts run on from 102402, so channel 7 has 102409; name texts follow no such
// order.
TEST(ReadingsRules, ChannelTableIsTheSelectorOrder) {
  const auto rows = osc_channel_rows();
  ASSERT_EQ(rows.size(), 12u);
  struct row { int id; std::uint32_t item, name; std::string group; };
  const row expected[] = {{0, 102402, 0, ""},         {1, 102403, 102440, "INJ"},
                          {3, 102405, 102442, "RPM"}, {5, 102407, 102446, "PRE"},
                          {7, 102409, 102443, "TMP"}, {10, 102412, 102445, "LAM"},
                          {11, 102413, 102450, "GLV"}};
  for (const row& e : expected) {
    const osc_channel_row_t& r = rows[static_cast<std::size_t>(e.id)];
    EXPECT_EQ(r.id, e.id);
    EXPECT_EQ(r.item_text, e.item);
    EXPECT_EQ(r.name_text, e.name);
    EXPECT_EQ(std::string(r.group), e.group);
  }
}

TEST(ReadingsRules, GroupFormats) {
  struct row { const char* key; double low, high; std::string unit, axis, label; };
  const row cases[] = {
      {"INJ", 0, 35, "ms", "#0.00", "#0.00 ms"},
      {"RPM", 0, 8000, "", "#0", "#0"},
      {"PRE", 0, 3, "bar", "#0.00", "#0.00 bar"},
      {"TMP", -10, 90, "°C", "+#0 °C;-#0 °C;0 °C", "+#0 °C;-#0 °C;0 °C"},
      {"VDC", 0, 20, "V", "#0.00", "#0.00 V"},
      {"LAM", 0, 1, "V", "#0.00", "#0.00 V"},
      {"GLV", 0, 5, "V", "#0.00", "#0.00 V"},
  };
  const auto groups = osc_group_rows();
  // Stops the test on a wrong count, because the loop below also indexes the seven rows of cases.
  ASSERT_EQ(groups.size(), 7u);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(std::string(groups[i].key), cases[i].key);
    EXPECT_EQ(groups[i].low, cases[i].low);
    EXPECT_EQ(groups[i].high, cases[i].high);
    // The unit normally goes into the label only. The temperature format has positive, negative
    // and zero sections that already carry it, so axis and label are the same there.
    const osc_formats_t f = osc_formats(groups[i], cases[i].unit);
    EXPECT_EQ(f.axis, cases[i].axis);
    EXPECT_EQ(f.label, cases[i].label);
  }
}

// A range is cut into five equal steps, giving six ticks: -10 to 90 steps by 20. A range without
// positive width gives just its low end.
TEST(ReadingsRules, AxisTicksAndTheirTexts) {
  struct row { double low, high; const char* format; std::vector<std::string> texts; };
  const row cases[] = {
      {0, 35, "#0.00", {"0.00", "7.00", "14.00", "21.00", "28.00", "35.00"}},
      {0, 8000, "#0", {"0", "1600", "3200", "4800", "6400", "8000"}},
      {-10, 90, "+#0 °C;-#0 °C;0 °C", {"-10 °C", "+10 °C", "+30 °C", "+50 °C", "+70 °C", "+90 °C"}},
      {0.8, 1.6, "#0.00", {"0.80", "0.96", "1.12", "1.28", "1.44", "1.60"}},
      // A top end below zero keeps its last tick; an empty range gives one.
      {-20, -10, "#0", {"-20", "-18", "-16", "-14", "-12", "-10"}},
      {1, 1, "#0", {"1"}},
      {2, 1, "#0", {"2"}},
  };
  for (const row& c : cases) {
    SCOPED_TRACE(c.low);
    std::vector<std::string> texts;
    for (double v : axis_ticks(c.low, c.high)) texts.push_back(platform::format_float(c.format, v, '.'));
    EXPECT_EQ(texts, c.texts);
  }
}

// Level 0 lights the first LED alone. A higher level leaves that one dark and lights as many of
// the other four as its number, so 200 lights four.
TEST(ReadingsRules, LevelLeds) {
  using L = std::array<bool, 5>;
  const std::pair<std::uint8_t, L> cases[] = {
      {0, {true, false, false, false, false}}, {1, {false, true, false, false, false}},
      {2, {false, true, true, false, false}},  {4, {false, true, true, true, true}},
      {200, {false, true, true, true, true}},
  };
  for (const auto& [level, leds] : cases) EXPECT_EQ(level_leds(level), leds) << int(level);
}

TEST(ReadingsRules, InstrumentValuesFollowTheReadings) {
  live_values_t v;
  v.reducer_temp = -35;
  v.gas_temp = 72;
  v.rpm = 0xFFFFFFFFu;  // far beyond the dial: large, never wrapped to a small value
  v.diff_pressure = 1.25L;
  v.level_voltage = 3.5L;
  v.level = 3;
  v.ref_inj_petrol = 4.5L;
  v.ref_inj_gas = 5.25L;
  v.lambda_voltage = 0.75L;
  const instrument_values_t i = instrument_values(v);
  EXPECT_EQ(i.thermometer_reducer, -35.0f);
  EXPECT_EQ(i.bar_reducer, -35.0f);
  EXPECT_EQ(i.thermometer_gas, 72.0f);
  EXPECT_EQ(i.bar_gas, 72.0f);
  // 4294967295 / 1000 is about 4.29 million; read as a signed number it would have come out
  // negative.
  EXPECT_GT(i.rpm_thousands, 4.0e6f);
  // Values such as 1.25 are exact in binary, so narrowing them to float loses nothing and plain
  // equality holds.
  EXPECT_EQ(i.diff_pressure, 1.25f);
  EXPECT_EQ(i.level_voltage, 3.5f);
  EXPECT_EQ(i.level_leds, (std::array<bool, 5>{false, true, true, true, false}));
  EXPECT_EQ(i.inj_petrol, 4.5f);
  EXPECT_EQ(i.inj_gas, 5.25f);
  EXPECT_EQ(i.lambda, 0.75f);
  v.rpm = 2500;
  EXPECT_FLOAT_EQ(instrument_values(v).rpm_thousands, 2.5f);
}

// Every field gets a different value, so two swapped channels cannot pass. Channel 0 reads 0, as
// do ids outside 0 to 11.
TEST(ReadingsRules, ChannelReadings) {
  live_values_t v;
  v.inj_petrol1 = 1; v.inj_gas1 = 2; v.rpm = 3000; v.gas_pressure = 4; v.manifold_pressure = 5;
  v.diff_pressure = 6; v.gas_temp = -7; v.reducer_temp = 8; v.supply_voltage = 9;
  v.lambda_voltage = 10; v.level_voltage = 11;
  const long double expected[] = {0, 1, 2, 3000, 4, 5, 6, -7, 8, 9, 10, 11};
  for (int id = 0; id <= 11; ++id) EXPECT_EQ(channel_reading(id, v), expected[id]) << id;
  EXPECT_EQ(channel_reading(12, v), 0);
  EXPECT_EQ(channel_reading(-1, v), 0);
}

TEST(ReadingsRules, SelectorRefusals) {
  // holder is the selector already showing the item, or -1 when there is none.
  struct row { int item, sender, holder; std::uint8_t lambda; osc_choice_t out; };
  const row cases[] = {
      {1, 1, 0, 1, osc_choice_t::refuse_shown},    // another selector shows it
      {1, 0, 0, 1, osc_choice_t::unchanged},       // re-chosen in its own selector
      {1, 0, -1, 1, osc_choice_t::take},
      {0, 2, -1, 0, osc_choice_t::take},           // item 0 unbinds
      {10, 3, -1, 0, osc_choice_t::refuse_lambda}, // no lambda sensor
      {10, 3, 1, 0, osc_choice_t::refuse_lambda},  // the lambda refusal comes first
      {10, 3, -1, 2, osc_choice_t::take},
      {10, 3, 3, 2, osc_choice_t::unchanged},
  };
  for (const row& c : cases)
    EXPECT_EQ(decide_osc_choice(c.item, c.sender, c.holder, c.lambda), c.out)
        << c.item << " " << c.sender << " " << c.holder;
}

// Each saved item is chosen in turn into selectors that show nothing.
TEST(ReadingsRules, SavedTracesAreChosenInTurn) {
  struct row {
    std::array<std::int32_t, 4> saved;
    std::uint8_t lambda;
    std::array<int, 4> shown;
  };
  // In the first row 3 is taken, 15 is clamped to 11, the second 3 is refused because the first
  // selector holds it, and -4 becomes 0. A refused selector stays at 0, so the earliest of two
  // equal items wins.
  const row cases[] = {
      {{3, 15, 3, -4}, 1, {3, 11, 0, 0}},  // past the last, taken twice, below nothing
      {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
      {{1, 2, 3, 4}, 0, {1, 2, 3, 4}},
      {{10, 2, 10, 5}, 0, {0, 2, 0, 5}},  // no lambda sensor: the lambda channel is refused
      {{10, 2, 10, 5}, 2, {10, 2, 0, 5}},
      {{0, 7, 0, 7}, 1, {0, 7, 0, 0}},
  };
  for (const row& c : cases)
    EXPECT_EQ(saved_traces(c.saved, c.lambda), c.shown) << ::testing::PrintToString(c.saved) << int{c.lambda};
}

// Saved numbers are forced into the channel range 0 to 11 rather than rejected.
TEST(ReadingsRules, SavedItemsAreClamped) {
  const std::pair<long, int> cases[] = {{-5, 0}, {0, 0}, {7, 7}, {11, 11}, {12, 11}, {100000, 11}};
  for (const auto& [in, out] : cases) EXPECT_EQ(clamp_osc_item(in), out) << in;
}

}  // namespace
