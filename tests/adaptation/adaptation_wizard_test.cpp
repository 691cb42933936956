// The wizard's decisions on a controller stand-in: the START gate, the
// road of a run, the enrichment and offset steps with their limits, the
// wait on gas by the injected clock, the nozzle bar, and the fuel state a
// stopped or failed run leaves behind.
#include "adaptation/adaptation_wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "lang/builtin_texts.h"
#include "tests/adaptation/fake_adaptation_link.h"

namespace {

namespace a = adaptation;
using namespace std::chrono_literals;

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

struct Wizard : ::testing::Test {
  stub_part_t part;
  fake_adaptation_link_t link;
  int mapping_reloads = 0, params_reloads = 0, refusals = 0;
  std::chrono::steady_clock::duration elapsed{};
  adaptation_wizard_t wiz{part, link,
                          {[this] { ++mapping_reloads; }, [this] { ++params_reloads; }, [this] { ++refusals; }}};

  void SetUp() override {
    wiz.now = [this] { return std::chrono::steady_clock::time_point{} + elapsed; };
    wiz.init();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
  }
  void live(int n = 1) {
    for (int i = 0; i < n; ++i) wiz.tick(frame_bit::live);
  }
  // The successful road from idle to `target`, the controller following
  // every fuel request at once.
  void run_to(int target) {
    if (target == a::warm_up) {
      link.reducer = 40;
      wiz.start_click(0);
      return;
    }
    link.reducer = 60;
    wiz.start_click(0);
    if (target == a::load_engine) return;
    link.mode = fake_adaptation_link_t::mode_t::petrol;
    wiz.next_click();
    if (target == a::petrol_samples) return;
    live(60);
    if (target == a::wait_for_gas) return;
    link.mode = fake_adaptation_link_t::mode_t::gas;
    live();
    if (target == a::pressure_settle) return;
    elapsed += 10s + 1ms;
    live();
    while (wiz.state() != target && wiz.state() < a::done) live();
  }
};

TEST_F(Wizard, StartGoesOnOnlyWithTheReducerAboveFiftyDegrees) {
  struct case_t {
    std::int16_t first, second;
    int after_first, after_second;
  };
  const case_t cases[] = {{50, 50, a::warm_up, a::warm_up}, {50, 51, a::warm_up, a::load_engine},
                          {51, 51, a::load_engine, a::load_engine}, {-20, 80, a::warm_up, a::load_engine}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    wiz.stop_click();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    link.reducer = c.first;
    wiz.start_click(0);
    EXPECT_EQ(wiz.state(), c.after_first);
    link.reducer = c.second;
    wiz.start_click(0);
    EXPECT_EQ(wiz.state(), c.after_second);
  }
}

TEST_F(Wizard, StartIsRefusedOfflineAndDuringAReplay) {
  struct case_t {
    bool online;
    std::uint8_t trip;
    bool refused;
  };
  const case_t cases[] = {{false, 0, true},
                          {true, trip_flag::loaded | trip_flag::playing, true},
                          {true, trip_flag::loaded, false},
                          {true, 0, false}};
  for (const case_t& c : cases) {
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    refusals = 0;
    link.online = c.online;
    wiz.start_click(c.trip);
    EXPECT_EQ(refusals, c.refused ? 1 : 0);
    EXPECT_EQ(wiz.state(), c.refused ? a::idle : a::load_engine);
  }
}

TEST_F(Wizard, ASuccessfulRunWritesItsSettingsAndEndsWithAllCylindersOnGas) {
  run_to(a::load_engine);
  EXPECT_EQ(link.sent, std::vector<std::string>{"petrol"});
  EXPECT_TRUE(wiz.view.next_shown && wiz.view.stop_shown && !wiz.view.start_shown);
  link.mode = fake_adaptation_link_t::mode_t::petrol;
  wiz.next_click();
  link.petrol_ms = 2.5;
  live(59);
  EXPECT_EQ(wiz.state(), a::petrol_samples);
  link.petrol_ms = 2.5 + 60 * 0.01;  // the 60th sample moves the mean by 0.01
  live();
  EXPECT_EQ(wiz.state(), a::wait_for_gas);
  EXPECT_NEAR(wiz.petrol_mean, 2.51, 1e-12);
  EXPECT_DOUBLE_EQ(wiz.view.petrol_ms, wiz.petrol_mean);
  EXPECT_DOUBLE_EQ(link.offset_ms, 0.8);
  EXPECT_EQ(link.enrichment, 10);
  EXPECT_DOUBLE_EQ(link.cylinder_time_s, 2.0);
  EXPECT_EQ(link.word, 0xFE);  // cylinder 1 alone on gas
  EXPECT_GE(link.last("gas"), 0);
  EXPECT_EQ(params_reloads, 1);
  EXPECT_EQ(mapping_reloads, 1);

  // Waiting for gas has no time limit.
  elapsed += 1h;
  live(5);
  EXPECT_EQ(wiz.state(), a::wait_for_gas);
  link.mode = fake_adaptation_link_t::mode_t::gas;
  live();
  EXPECT_EQ(wiz.state(), a::pressure_settle);
  // Ten seconds on the wizard's clock, not more, is still settling.
  elapsed += 10s;
  live(3);
  EXPECT_EQ(wiz.state(), a::pressure_settle);
  elapsed += 1ms;
  link.pressure_bar = 1.25;
  live();
  EXPECT_EQ(wiz.state(), a::enrichment_cyl1);
  EXPECT_DOUBLE_EQ(link.work_pressure_bar, 1.15);
  EXPECT_EQ(mapping_reloads, 2);

  link.petrol_ms = 2.51;  // on gas the petrol time matches: nothing to step
  live(60);
  EXPECT_EQ(wiz.state(), a::enrichment_cyl2);
  EXPECT_EQ(link.word, 0xFC);
  live(60);
  // One more cylinder on gas with every live tick.
  for (int s = a::first_added_cylinder; s <= a::last_added_cylinder; ++s) {
    EXPECT_EQ(wiz.state(), s);
    EXPECT_EQ(link.word, static_cast<std::uint8_t>(0xFF << (s - 5)));
    live();
  }
  EXPECT_EQ(wiz.state(), a::offset);
  EXPECT_EQ(link.word, 0);
  live(60);
  EXPECT_EQ(wiz.state(), a::done);
  EXPECT_EQ(link.enrichment, 10);
  EXPECT_TRUE(wiz.view.start_shown && !wiz.view.next_shown && !wiz.view.stop_shown);
  EXPECT_EQ(wiz.view.progress, a::progress_max);
  // A completed run leaves the car on gas: the only petrol request is START's.
  EXPECT_EQ(link.last("petrol"), 0);
}

TEST_F(Wizard, EnrichmentAndOffsetStepTowardThePetrolMeanWithinTheirLimits) {
  struct case_t {
    int state;
    double before;   // enrichment % or offset ms
    double d;        // gas mean - petrol mean, ms
    int after_state;
    double after;
  };
  const case_t cases[] = {
      {a::enrichment_cyl1, 10, +0.25, a::enrichment_cyl1, 11},
      {a::enrichment_cyl1, 10, -0.19, a::enrichment_cyl2, 10},
      {a::enrichment_cyl1, 10, -0.3, a::enrichment_cyl1, 9},
      {a::enrichment_cyl1, 38, +0.3, a::enrichment_cyl1, 39},
      {a::enrichment_cyl1, 39, +0.3, a::too_small, 40},
      {a::enrichment_cyl1, -8, -0.3, a::enrichment_cyl1, -9},
      {a::enrichment_cyl1, -9, -0.3, a::too_big, -10},
      {a::enrichment_cyl2, 10, +0.19, a::first_added_cylinder, 10},
      {a::enrichment_cyl2, 39, +0.3, a::too_small, 40},
      {a::offset, 0.8, +0.2, a::offset, 0.9},
      {a::offset, 0.8, -0.2, a::offset, 0.7},
      {a::offset, 0.8, +0.14, a::done, 0.8},
      {a::offset, 1.7, +0.2, a::offset, 1.8},
      {a::offset, 1.75, +0.2, a::too_small, 1.85},
      {a::offset, -0.1, -0.2, a::offset, -0.2},
      {a::offset, -0.15, -0.2, a::too_big, -0.25},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " from " + std::to_string(c.before) + " d " +
                 std::to_string(c.d));
    wiz.stop_click();
    link = {};
    run_to(c.state);
    ASSERT_EQ(wiz.state(), c.state);
    const bool offset = c.state == a::offset;
    if (offset)
      link.offset_ms = c.before;
    else
      link.enrichment = static_cast<std::int32_t>(c.before);
    link.petrol_ms = wiz.petrol_mean + c.d;
    const int reloads = mapping_reloads;
    live(59);
    EXPECT_EQ(wiz.state(), c.state);
    live();
    EXPECT_EQ(wiz.state(), c.after_state);
    EXPECT_NEAR(offset ? link.main_offset() : link.enrichment, c.after, 1e-9);
    EXPECT_EQ(mapping_reloads - reloads, c.after == c.before ? 0 : 1);
    EXPECT_NEAR(wiz.gas_mean, wiz.petrol_mean + c.d, 1e-9);
  }
}

// Stopped or failed, a run that asked for gas or held cylinders on petrol
// hands the car back on petrol with no cylinder held; one that asked for
// nothing leaves the controller alone.
TEST_F(Wizard, StoppingInAnyStateLeavesADefinedFuelState) {
  for (int s = a::warm_up; s <= a::offset; ++s) {
    SCOPED_TRACE("stopped in " + std::to_string(s));
    wiz.stop_click();
    part.change_mask = change_bit::go_unconnected;
    wiz.update();
    link = {};
    run_to(s);
    ASSERT_EQ(wiz.state(), s);
    const std::size_t before = link.sent.size();
    wiz.stop_click();
    EXPECT_EQ(wiz.state(), a::stopped);
    EXPECT_TRUE(wiz.view.start_shown && !wiz.view.next_shown && !wiz.view.stop_shown);
    if (s == a::warm_up) {
      EXPECT_TRUE(link.sent.empty());
      continue;
    }
    if (s >= a::wait_for_gas) {
      // Asked for petrol after the last request for gas, and the request
      // word cleared and sent after every other word.
      const std::vector<std::string> tail(link.sent.begin() + static_cast<std::ptrdiff_t>(before), link.sent.end());
      EXPECT_NE(std::find(tail.begin(), tail.end(), "word 00"), tail.end());
      EXPECT_GT(link.last("word 00"), link.last("gas"));
      EXPECT_EQ(link.word, 0);
      for (std::size_t i = 0; i < link.sent.size(); ++i)
        if (link.sent[i].rfind("word", 0) == 0) { EXPECT_LE(static_cast<int>(i), link.last("word 00")); }
      // Also while the live block still shows petrol after the request for gas.
      EXPECT_GT(link.last("petrol"), link.last("gas"));
    }
    // Stopping in the pressure wait still sets the working pressure.
    if (s == a::pressure_settle) { EXPECT_NE(std::find(link.sent.begin(), link.sent.end(), "pressure"), link.sent.end()); }
  }
}

TEST_F(Wizard, TheWrongFuelModeEndsTheRunAndKeepsThePetrolLabel) {
  run_to(a::petrol_samples);
  link.petrol_ms = 3.0;
  live(29);
  link.petrol_ms = 6.0;
  link.mode = fake_adaptation_link_t::mode_t::automatic;
  live();
  EXPECT_EQ(wiz.state(), a::wrong_fuel);
  // The label keeps the running mean of the 29 samples; the kept mean is untouched.
  EXPECT_DOUBLE_EQ(wiz.view.petrol_ms, 3.0);
  EXPECT_DOUBLE_EQ(wiz.petrol_mean, 0);

  // NEXT pressed while not on petrol.
  run_to(a::load_engine);
  link.mode = fake_adaptation_link_t::mode_t::gas;
  wiz.next_click();
  EXPECT_EQ(wiz.state(), a::wrong_fuel);

  // Falling off gas while measuring asks for petrol.
  link = {};
  run_to(a::enrichment_cyl1);
  link.mode = fake_adaptation_link_t::mode_t::automatic;
  live();
  EXPECT_EQ(wiz.state(), a::wrong_fuel);
  EXPECT_GT(link.last("petrol"), link.last("gas"));
}

TEST_F(Wizard, ALostSourceGoesIdleWithoutSendingAnything) {
  for (const std::uint32_t bit : {change_bit::go_unconnected, change_bit::closing, change_bit::recording_ejected}) {
    link = {};
    run_to(a::enrichment_cyl2);
    const std::size_t sent = link.sent.size();
    part.change_mask = bit;
    wiz.update();
    EXPECT_EQ(wiz.state(), a::idle);
    EXPECT_EQ(link.sent.size(), sent);
    EXPECT_TRUE(wiz.view.start_shown && !wiz.view.stop_shown);
    EXPECT_FALSE(wiz.view.nozzle_shown);
  }
}

TEST_F(Wizard, NozzleBarShowsTheMeanOfTheLastSixteenSamplesOnGasOnly) {
  link.mode = fake_adaptation_link_t::mode_t::gas;
  link.petrol_ms = 3.0;
  link.gas_ms = 6.0;  // sample -1.0
  live(15);
  EXPECT_FALSE(wiz.view.nozzle_shown);
  live();
  EXPECT_TRUE(wiz.view.nozzle_shown);
  EXPECT_FLOAT_EQ(wiz.view.nozzle_value, -1.0f);
  EXPECT_EQ(wiz.view.nozzle_verdict, 0);
  link.gas_ms = 3.0;  // sample 0
  live(64 - 16);
  EXPECT_EQ(wiz.nozzle_samples.size(), 16u);
  EXPECT_FLOAT_EQ(wiz.view.nozzle_value, 0.0f);
  EXPECT_EQ(wiz.view.nozzle_verdict, 1);
  link.petrol_ms = 0.9;  // outside the counted range: no sample
  live();
  EXPECT_EQ(wiz.nozzle_samples.size(), 16u);
  link.mode = fake_adaptation_link_t::mode_t::petrol;
  live();
  EXPECT_FALSE(wiz.view.nozzle_shown);
  EXPECT_TRUE(wiz.nozzle_samples.empty());
}

TEST_F(Wizard, TheFuelTypeSetsTheNozzleRangeAtOnce) {
  EXPECT_FLOAT_EQ(wiz.view.nozzle_range.from, -1.35f);
  link.cng = true;
  part.dirty |= adapt_dirty::nozzle_range;
  wiz.update();
  EXPECT_FLOAT_EQ(wiz.view.nozzle_range.from, -1.525f);
  EXPECT_FLOAT_EQ(wiz.view.nozzle_range.to, 0.175f);
}

TEST(AdaptationRules, NozzleSamplesAndVerdicts) {
  struct sample_case_t {
    double tp, tg;
    std::optional<double> sample;
  };
  const sample_case_t samples[] = {
      {3.0, 3.0, 0.0},   {3.0, 6.0, -1.0},          {2.0, 1.0, 0.5},  {9.0, 0.0, 0.65},
      {15.0, 0.0, std::nullopt}, {14.99, 0.0, 0.3 + 0.7 * 0.01 / 12}, {1.0, 0.5, std::nullopt},
      {0.0, 0.0, std::nullopt},
  };
  for (const sample_case_t& c : samples) {
    const auto got = a::nozzle_sample(c.tp, c.tg);
    ASSERT_EQ(got.has_value(), c.sample.has_value()) << c.tp;
    if (got) { EXPECT_NEAR(*got, *c.sample, 1e-9) << c.tp; }
  }
  struct verdict_case_t {
    bool cng;
    double value;
    int verdict;
  };
  const verdict_case_t verdicts[] = {
      {false, -0.45, 1}, {false, -0.9, 1},  {false, -0.91, 0}, {false, 0.0, 1},  {false, 0.01, 2},
      {false, 5.0, 2},   {false, -5.0, 0},  {true, -0.25, 1},  {true, -1.1, 1},  {true, -1.2, 0},
      {true, 0.175, 2},
  };
  for (const verdict_case_t& c : verdicts)
    EXPECT_EQ(a::nozzle_verdict(c.value, a::nozzle_range(c.cng)), c.verdict) << c.cng << " " << c.value;
}

TEST(AdaptationRules, EveryStateHasItsTextAndNothingElseHasOne) {
  const lang_strorer_t builtin = make_builtin_texts();
  for (const int s : a::text_states()) {
    const std::uint32_t id = a::text_id(s);
    EXPECT_EQ(id, 101200u + static_cast<std::uint32_t>(s));
    const auto it = builtin.texts.find(id);
    ASSERT_NE(it, builtin.texts.end()) << s;
    EXPECT_FALSE(it->second.empty()) << s;
  }
  for (const int s : {-1, 15, 50, 94, 100, 1000, INT32_MIN}) EXPECT_EQ(a::text_id(s), 0u) << s;
  EXPECT_FALSE(a::mean({}).has_value());
  EXPECT_TRUE(a::resting(INT32_MAX));
  EXPECT_EQ(a::progress(-3), a::progress_max);
}

}  // namespace
