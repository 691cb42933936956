// The auto-detection dialog's candidate list and scan step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/auto_detect_scan.h"

namespace {

using list_t = std::vector<scan_candidate_t>;

// Both variants of a port follow each other before the next port, which gives 32 entries. The
// order matters, because the tests compare whole lists.
list_t fixed_range() {
  list_t l;
  for (std::uint16_t n = 1; n <= 16; ++n) {
    l.push_back({n, false});
    l.push_back({n, true});
  }
  return l;
}

TEST(AutoDetectCandidates, FoundPortsTwiceOverThenComOneToSixteen) {
  EXPECT_EQ(build_candidates({}), fixed_range());

  list_t expected{{3, false}, {3, true}, {7, false}, {7, true},
                  {3, false}, {3, true}, {7, false}, {7, true}};
  const list_t fixed = fixed_range();
  expected.insert(expected.end(), fixed.begin(), fixed.end());
  EXPECT_EQ(build_candidates({3, 7}), expected);

  // Port 3 is also in the fixed range, so it is tried twice as a found port and once more there.
  // Port 20 lies beyond 16 and has only its two early trials. The total is 2 ports x 2 variants x
  // 2 rounds + 32 = 40.
  const list_t l = build_candidates({3, 20});
  ASSERT_EQ(l.size(), 40u);
  const auto trials = [&](scan_candidate_t c) { return std::count(l.begin(), l.end(), c); };
  EXPECT_EQ(trials({3, false}), 3);
  EXPECT_EQ(trials({3, true}), 3);
  EXPECT_EQ(trials({20, false}), 2);
  EXPECT_EQ(trials({20, true}), 2);
}

struct AutoDetectScan : ::testing::Test {
  auto_detect_scan_t scan;
  std::vector<std::uint8_t> found{5};
  int discoveries = 0;
  list_t attempts;
  // Port 0 is in no list these tests build, so every attempt fails until a test sets another
  // answer.
  scan_candidate_t answers{0, false};  // the controller's port and variant

  // The callbacks read the fixture through this, so a test can change the found ports or the
  // answer between steps.
  auto_detect_scan_t::services_t services() {
    return {[this] {
              ++discoveries;
              return found;
            },
            [this](unsigned port, std::uint8_t variant) {
              const scan_candidate_t c{static_cast<std::uint16_t>(port), variant != 0};
              attempts.push_back(c);
              return c == answers;
            }};
  }
};

// Off the multiples of four a step must leave everything alone: no discovery, no connection
// attempt, and -1 for no frame to show.
TEST_F(AutoDetectScan, StepsRunOnlyWhileThePollCounterIsAMultipleOfFour) {
  for (std::uint32_t p : {1u, 2u, 3u, 5u, 7u}) {
    const auto s = scan.step(p, services());
    EXPECT_EQ(s.outcome, auto_detect_scan_t::outcome_t::idle) << p;
    EXPECT_EQ(s.show_frame, -1);
  }
  EXPECT_EQ(discoveries, 0);
}

TEST_F(AutoDetectScan, FirstStepOnlyBuildsTheListAndFourStepsShareOneFrame) {
  using o = auto_detect_scan_t::outcome_t;
  std::vector<o> outcomes;
  // The counter stays at 0 while the step runs four times. The frame follows the counter and not
  // the number of calls, so the pair stays at hide 7, show 0.
  for (int i = 0; i < 4; ++i) {
    const auto s = scan.step(0, services());
    outcomes.push_back(s.outcome);
    EXPECT_EQ(s.hide_frame, 7);
    EXPECT_EQ(s.show_frame, 0);
  }
  // The step that builds the list tries no port, so four steps make only three attempts.
  EXPECT_EQ(outcomes, (std::vector<o>{o::rebuilt, o::failed, o::failed, o::failed}));
  EXPECT_EQ(attempts, (list_t{{5, false}, {5, true}, {5, false}}));

  const auto next = scan.step(4, services());
  EXPECT_EQ(next.hide_frame, 0);
  EXPECT_EQ(next.show_frame, 1);
  // 36 / 4 = 9, and 9 modulo 8 frames is 1 again.
  EXPECT_EQ(scan.step(4u * 9, services()).show_frame, 1);  // turns once every eight frames
}

TEST_F(AutoDetectScan, SuccessKeepsTheCursorOnThatCandidate) {
  answers = {2, true};
  // This step only builds the list, so it is left out of the count below.
  scan.step(0, services());
  auto_detect_scan_t::outcome_t last{};
  int steps = 0;
  while (last != auto_detect_scan_t::outcome_t::connected && steps < 100) {
    last = scan.step(0, services()).outcome;
    ++steps;
  }
  ASSERT_EQ(last, auto_detect_scan_t::outcome_t::connected);
  // The cursor must not move on after a success, or the caller would read the wrong port from it.
  EXPECT_EQ(scan.candidates()[scan.cursor()], answers);
  // 4 trials of the found port, then COM1 twice, COM2 at 57600, COM2 at 38400.
  EXPECT_EQ(steps, 8);
}

// What the window names before a step is the port that step tries.
TEST_F(AutoDetectScan, TheNextTrialIsThePortTheNextStepTries) {
  found = {5, 212};
  EXPECT_FALSE(scan.next_trial());
  scan.step(0, services());
  // Twelve trials cover the eight for the two found ports and the first four of the fixed range,
  // so the forecast is also checked across that boundary.
  for (int i = 0; i < 12; ++i) {
    const std::optional<scan_candidate_t> next = scan.next_trial();
    ASSERT_TRUE(next);
    scan.step(0, services());
    EXPECT_EQ(attempts.back(), *next) << i;
  }
  EXPECT_EQ(candidate_port_name({212, true}), "COM212");
  EXPECT_EQ(candidate_port_name(attempts.front()), "COM5");
}

TEST_F(AutoDetectScan, AnExhaustedCycleStartsAgainFromAFreshDiscovery) {
  scan.step(0, services());
  const std::size_t cycle = scan.candidates().size();
  // One step per candidate uses up the list of 4 + 32 entries. The list is not rebuilt until the
  // step after that.
  for (std::size_t i = 0; i < cycle; ++i) scan.step(0, services());
  EXPECT_TRUE(scan.exhausted());
  found = {5, 9};
  EXPECT_EQ(scan.step(0, services()).outcome, auto_detect_scan_t::outcome_t::rebuilt);
  EXPECT_EQ(discoveries, 2);
  // Two found ports now give 8 + 32 entries, which shows that the new discovery was used.
  EXPECT_EQ(scan.candidates().size(), 40u);

  scan.reset();
  EXPECT_TRUE(scan.candidates().empty());
  EXPECT_EQ(scan.step(0, services()).outcome, auto_detect_scan_t::outcome_t::rebuilt);
}

}  // namespace
