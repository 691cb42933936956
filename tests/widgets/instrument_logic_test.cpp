#include "widgets/instrument_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace instr;

TEST(InstrumentLogic, LimitsTakeTheNearerEnd) {
  struct case_t {
    double v, lo, hi, expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const case_t cases[] = {
      {5, 0, 10, 5},       {-1, 0, 10, 0},     {11, 0, 10, 10},  {-3, 0.3, 2.45, 0.3},
      {2.5, 0.3, 2.45, 2.45}, {5, 10, 0, 5},   {-4, 10, 0, 0},   {nan, -2, 4, -2},
      {inf, -2, 4, 4},     {-inf, -2, 4, -2},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(clamp_to_limits(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(InstrumentLogic, FractionPinsTheNeedleAtTheEnds) {
  struct case_t {
    double v, from, to, expected;
  };
  const case_t cases[] = {
      {4, 0, 8, 0.5},     {-5, 0, 8, 0},   {9, 0, 8, 1},      {50, -20, 120, 0.5},
      {0, 0.001, 3, 0},   {2, 10, 0, 0.8}, {3, 5, 5, 0},      {std::nan(""), 0, 1, 0},
  };
  for (const case_t& c : cases) {
    EXPECT_DOUBLE_EQ(range_fraction(c.v, c.from, c.to), c.expected) << c.v;
  }
}

// The nozzle bar: three sectors over the digit scale, the middle one 250..750.
TEST(InstrumentLogic, ValueInSectorOfTheNozzleBar) {
  const std::vector<digit_span_t> sectors = {{0, 249}, {250, 750}, {751, 1000}};
  struct case_t {
    float from, to, value;
    int digit;
    int sector;
  };
  const case_t cases[] = {
      // LPG range.
      {-1.35f, 0.45f, -1.35f, 0, 1},
      {-1.35f, 0.45f, -0.9f, 250, 2},
      {-1.35f, 0.45f, 0.0f, 750, 2},
      {-1.35f, 0.45f, 0.001f, 751, 3},
      {-1.35f, 0.45f, 0.45f, 1000, 3},
      {-1.35f, 0.45f, -0.901f, 249, 1},
      // Natural gas range.
      {-1.525f, 0.175f, -1.1f, 250, 2},
      {-1.525f, 0.175f, -0.25f, 750, 2},
      // Outside the range: in no sector.
      {-1.35f, 0.45f, 0.5f, 1028, 0},
      {-1.35f, 0.45f, -1.4f, -28, 0},
  };
  for (const case_t& c : cases) {
    const std::optional<int> d = sector_digit(c.value, c.from, c.to);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, c.digit) << c.value;
    EXPECT_EQ(sector_of_digit(*d, sectors), c.sector) << c.value;
  }
  EXPECT_FALSE(sector_digit(1, 2, 2).has_value());
  EXPECT_FALSE(sector_digit(std::nan(""), 0, 1).has_value());
}

TEST(InstrumentLogic, ScaleStepsAreRound) {
  struct case_t {
    double from, to;
    int max_major;
    double step;
    int decimals;
    double first_major, last_major;
  };
  const case_t cases[] = {
      {0, 8, 8, 1, 0, 0, 8},           // rpm dial in thousands
      {0.001, 3, 6, 0.5, 1, 0, 3},     // differential pressure: 0 still labelled
      {-20, 120, 7, 20, 0, -20, 120},  // thermometer
      {0, 35, 7, 5, 0, 0, 35},         // injection time bars
      {-40, 150, 4, 50, 0, 0, 150},
      {0, 1, 4, 0.25, 2, 0, 1},
      {0, 9999, 5, 2000, 0, 0, 10000},  // 10000 is within the tolerance
  };
  for (const case_t& c : cases) {
    const scale_t s = make_scale(c.from, c.to, c.max_major);
    EXPECT_DOUBLE_EQ(s.step, c.step) << c.from << ".." << c.to;
    EXPECT_EQ(s.decimals, c.decimals) << c.from << ".." << c.to;
    std::vector<double> majors;
    for (const scale_tick_t& t : s.ticks) {
      EXPECT_GE(t.fraction, 0.0);
      EXPECT_LE(t.fraction, 1.0);
      if (t.major) majors.push_back(t.value);
    }
    ASSERT_FALSE(majors.empty());
    EXPECT_NEAR(majors.front(), c.first_major, 1e-9) << c.from << ".." << c.to;
    EXPECT_NEAR(majors.back(), c.last_major, 1e-9) << c.from << ".." << c.to;
    EXPECT_LE(static_cast<int>(majors.size()) - 1, c.max_major);
    EXPECT_GT(s.ticks.size(), majors.size());  // minor ticks between
  }
  EXPECT_TRUE(make_scale(5, 5, 5).ticks.empty());
  // A falling scale puts its start at the far end.
  const scale_t down = make_scale(10, 0, 5);
  EXPECT_DOUBLE_EQ(down.ticks.front().value, 0);
  EXPECT_DOUBLE_EQ(down.ticks.front().fraction, 1);
}

TEST(InstrumentLogic, ScaleLabels) {
  EXPECT_EQ(scale_label(0.5, 1), "0.5");
  EXPECT_EQ(scale_label(-20, 0), "-20");
  EXPECT_EQ(scale_label(0.25, 2), "0.25");
  EXPECT_EQ(scale_label(3, 1), "3.0");
}

namespace {

// One step of a num-spin event script and what it must announce.
struct spin_step_t {
  enum kind_t { set, step_up, step_down, commit, escape, limits } kind;
  double number;
  const char* typed;
  double lo, hi;
  double value_after;
  const char* text_after;
  bool value_changed;
  bool change;
};

void run_script(num_spin_model_t& m, const std::vector<spin_step_t>& script) {
  int i = 0;
  for (const spin_step_t& s : script) {
    spin_events_t ev;
    switch (s.kind) {
      case spin_step_t::set: ev = m.set_value(s.number); break;
      case spin_step_t::step_up: ev = m.step(+1); break;
      case spin_step_t::step_down: ev = m.step(-1); break;
      case spin_step_t::commit: ev = m.commit_text(s.typed); break;
      case spin_step_t::escape: ev = m.escape(s.typed); break;
      case spin_step_t::limits: ev = m.set_limits(s.lo, s.hi); break;
    }
    EXPECT_NEAR(m.value(), s.value_after, 1e-9) << "step " << i;
    EXPECT_EQ(m.text(), s.text_after) << "step " << i;
    EXPECT_EQ(ev.value_changed, s.value_changed) << "step " << i;
    EXPECT_EQ(ev.change, s.change) << "step " << i;
    ++i;
  }
}

}  // namespace

// The main offset spin: "#0.0#", step 0.05001, limits -2 and 4.
TEST(InstrumentLogic, NumSpinEventsFollowTheShownText) {
  num_spin_model_t m;
  m.set_limits(-2, 4);
  m.set_increment(0.05001);
  m.set_format("#0.0#");
  using S = spin_step_t;
  run_script(m, {
      {S::set, 0.8, "", 0, 0, 0.8, "0.8", true, false},
      {S::set, 0.8, "", 0, 0, 0.8, "0.8", false, false},           // same value
      {S::set, 0.801, "", 0, 0, 0.801, "0.8", false, false},       // same text
      {S::step_up, 0, "", 0, 0, 0.85001, "0.85", true, true},      // from the shown 0.8
      {S::step_down, 0, "", 0, 0, 0.79999, "0.8", true, true},     // and back
      {S::set, 7, "", 0, 0, 7, "7.0", true, false},                // out of range, shown
      {S::step_up, 0, "", 0, 0, 7, "7.0", false, false},           // never toward the range
      {S::step_down, 0, "", 0, 0, 4, "4.0", true, true},           // into the range
      {S::step_up, 0, "", 0, 0, 4, "4.0", false, true},            // stuck at the limit
      {S::step_down, 0, "", 0, 0, 3.94999, "3.95", true, true},
      {S::commit, 0, "  +1.5", 0, 0, 1.5, "1.5", true, false},     // typed and entered
      {S::commit, 0, "1.50", 0, 0, 1.5, "1.5", false, false},      // same text again
      {S::commit, 0, "abc", 0, 0, 1.5, "1.5", false, false},       // no number: dropped
      {S::commit, 0, "-5", 0, 0, -2, "-2.0", true, false},         // typed beyond a limit
      {S::escape, 0, "-2.", 0, 0, -2, "-2.0", false, true},        // unfinished entry
      {S::escape, 0, "-2.0", 0, 0, -2, "-2.0", false, false},      // nothing to restore
      {S::limits, 0, "", -1, 4, -2, "-2.0", false, false},         // now out of range
      {S::step_down, 0, "", 0, 0, -2, "-2.0", false, false},
      {S::limits, 0, "", -2.5, 5, -2, "-2.0", false, false},
  });
  EXPECT_FALSE(m.out_of_range());
}

// The value the program sets is shown as it is when the limits cannot hold
// it, marked; a value that shows like a limit is that limit.
TEST(InstrumentLogic, NumSpinShowsAValueBeyondItsLimitsAsItIs) {
  num_spin_model_t m;
  m.set_limits(0, 6);  // the sequence on spin: "#0.00#", step 0.01
  m.set_increment(0.01);
  m.set_format("#0.00#");
  struct case_t {
    double set;
    const char* text;
    bool out;
  };
  const case_t cases[] = {{10, "10.00", true}, {6, "6.00", false},   {6.0000001, "6.00", false},
                          {-0.5, "-0.50", true}, {0, "0.00", false}, {3.25, "3.25", false}};
  for (const case_t& c : cases) {
    m.set_value(c.set);
    EXPECT_EQ(m.text(), c.text) << c.set;
    EXPECT_EQ(m.out_of_range(), c.out) << c.set;
  }
  m.set_value(10);
  EXPECT_TRUE(m.set_limits(0, 20).value_changed == false);
  EXPECT_FALSE(m.out_of_range());  // wider limits hold it
  m.set_limits(0, 6);
  EXPECT_TRUE(m.commit_text("8").value_changed);  // the fitter's own entry is clamped
  EXPECT_EQ(m.text(), "6.00");
  EXPECT_FALSE(m.out_of_range());
}

// Up then down returns to the figure shown, for values that the controller
// stores a hair below or above it.
TEST(InstrumentLogic, NumSpinStepsFromTheShownFigure) {
  struct case_t {
    double stored, inc;
    const char* format;
    const char* up;
    const char* down;
  };
  const case_t cases[] = {{0.549994, 0.05, "#0.00#", "0.60", "0.50"},
                          {2.99997, 0.1, "#0.0#", "3.1", "2.9"},
                          {3.00003, 0.1, "#0.0#", "3.1", "2.9"},
                          {58.6, 1, "#0#", "60", "58"}};
  for (const case_t& c : cases) {
    num_spin_model_t m;
    m.set_limits(0, 100);
    m.set_increment(c.inc);
    m.set_format(c.format);
    m.set_value(c.stored);
    const std::string start = m.text();
    m.step(+1);
    EXPECT_EQ(m.text(), c.up) << c.stored;
    m.set_value(c.stored);
    m.step(-1);
    EXPECT_EQ(m.text(), c.down) << c.stored;
    m.step(+1);
    EXPECT_EQ(m.text(), start) << c.stored;
  }
}

TEST(InstrumentLogic, NumSpinWholeNumbersAndFormatChange) {
  num_spin_model_t m;
  m.set_limits(15, 60);  // the hold spin: "#0#", step 1
  m.set_increment(1);
  m.set_format("#0#");
  EXPECT_EQ(m.text(), "15");
  EXPECT_TRUE(m.set_value(33.4).value_changed);
  EXPECT_EQ(m.text(), "33");
  m.set_format("#0.0");
  EXPECT_EQ(m.text(), "33.4");  // re-shown, the value stays
  EXPECT_DOUBLE_EQ(m.value(), 33.4);
}

TEST(InstrumentLogic, NumSpinEntryTakesEitherDecimalMarkAndRefusesTheRest) {
  struct case_t {
    const char* typed;
    char separator;
    std::optional<std::string> kept;
  };
  const case_t cases[] = {
      {"", '.', ""},
      {"12", '.', "12"},
      {"1,25", '.', "1.25"},
      {"1.25", ',', "1,25"},
      {"-0,5", '.', "-0.5"},
      {"+3", '.', "+3"},
      {",", '.', "."},
      {"1,2,3", '.', std::nullopt},   // a second mark
      {"1.2,3", '.', std::nullopt},
      {"1-", '.', std::nullopt},      // a sign only in front
      {"--1", '.', std::nullopt},
      {"1a", '.', std::nullopt},
      {"1e3", '.', std::nullopt},
      {" 1", '.', std::nullopt},
      {"\xc2\xb5", '.', std::nullopt},  // no letter of any script
  };
  for (const case_t& c : cases) EXPECT_EQ(spin_entry_text(c.typed, c.separator), c.kept) << c.typed;
}

TEST(InstrumentLogic, FlashesAtEightHertz) {
  struct case_t {
    std::int64_t ms;
    bool lit;
  };
  const case_t cases[] = {{0, true},     {62, true},    {63, false}, {124, false},
                          {125, true},   {1000, true},  {1070, false}, {-1, false}};
  for (const case_t& c : cases) EXPECT_EQ(flash_phase_lit(c.ms), c.lit) << c.ms;
  // Eight lit phases a second: one starts at 0, the others at 125 .. 875.
  int rises = 0;
  for (int ms = 1; ms < 1000; ++ms) rises += flash_phase_lit(ms) && !flash_phase_lit(ms - 1);
  EXPECT_EQ(rises, 7);
  // The clock sleeps until the next edge.
  const std::pair<std::int64_t, int> waits[] = {{0, 63}, {62, 1}, {63, 62}, {124, 1}, {125, 63}, {-1, 1}};
  for (const auto& [ms, wait] : waits) {
    EXPECT_EQ(flash_ms_to_next_edge(ms), wait) << ms;
    EXPECT_NE(flash_phase_lit(ms + wait), flash_phase_lit(ms + wait - 1)) << ms;
  }
  EXPECT_TRUE(lamp_shows_lit(true, false, false));
  EXPECT_FALSE(lamp_shows_lit(true, true, false));
  EXPECT_FALSE(lamp_shows_lit(false, true, true));
}

TEST(InstrumentLogic, SliderKeys) {
  struct case_t {
    slider_key_t key;
    double value, expected;
  };
  // Range 0 .. 1250 samples, arrows 1, pages 125.
  const case_t cases[] = {
      {slider_key_t::right, 10, 11},       {slider_key_t::left, 10, 9},
      {slider_key_t::up, 10, 11},          {slider_key_t::down, 0, 0},
      {slider_key_t::page_up, 10, 135},    {slider_key_t::page_down, 100, 0},
      {slider_key_t::page_up, 1200, 1250}, {slider_key_t::home, 600, 0},
      {slider_key_t::end, 600, 1250},
  };
  for (const case_t& c : cases) {
    EXPECT_DOUBLE_EQ(slider_key_value(c.key, c.value, 0, 1250, 1, 125), c.expected)
        << static_cast<int>(c.key) << " from " << c.value;
  }
  EXPECT_DOUBLE_EQ(slider_value_at(0.5, 0, 1250), 625);
  EXPECT_DOUBLE_EQ(slider_value_at(-0.2, 0, 1250), 0);
  EXPECT_DOUBLE_EQ(slider_value_at(1.3, 0, 1250), 1250);
}
