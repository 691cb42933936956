/*
 * Checks the rules that turn stored parameters into what the page shows: list positions,
 * percentages, level lights and the service reminder. The functions are called with plain values,
 * with neither page nor link, and the tests share no state. The larger tables pair each computed
 * result with the expected one and check every row, so one wrong rule does not hide the next.
 */
#include "params/params_load_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace params_load;

// The result is computed while the table is built; the text only names the row in a failure
// message.
struct item_case_t {
  const char* what;
  int got, want;
};

TEST(ParamsLoadRules, ListPositions) {
  // The rpm list runs in steps of 100 from 500 and takes the nearest entry: 549 gives item 0, 550
  // item 1. In the minimum rpm list item 0 means off, so a limit that is on with 0 rpm still shows
  // item 1.
  const item_case_t cases[] = {
      {"rpm 510 -> 500", rpm_sw_item(510), 0},
      {"rpm 1000 -> 1000", rpm_sw_item(1000), 5},
      {"rpm below the list", rpm_sw_item(100), 0},
      {"rpm above the list", rpm_sw_item(9000), 15},
      {"rpm 549 rounds down", rpm_sw_item(549), 0},
      {"rpm 550 rounds up", rpm_sw_item(550), 1},
      {"temperature 70", temp_sw_item(70), 55},
      {"temperature below 15", temp_sw_item(-40), 0},
      {"temperature above 70", temp_sw_item(120), 55},
      {"min rpm 510 on", min_rpm_item(true, 510), 1},
      {"min rpm 510 off", min_rpm_item(false, 510), 0},
      {"min rpm 2000 on", min_rpm_item(true, 2000), 16},
      {"min rpm 0 on stays on", min_rpm_item(true, 0), 1},
      {"max rpm 2010", max_rpm_item(true, 2010), 1},
      {"max rpm 8500", max_rpm_item(true, 8500), 61},
      {"max rpm off", max_rpm_item(false, 8000), 0},
      {"filter 1450", switch_filter_item(1450), 1},
      {"filter 0", switch_filter_item(0), 0},
      {"filter 3000", switch_filter_item(3000), 16},
      {"filter 65535", switch_filter_item(65535), 16},
      {"return time 12.9 s", return_time_item(12.9L), 12},
      {"return time past the list", return_time_item(45), 30},
      {"list item in range", list_item(2, 3), 2},
      {"list item past the end", list_item(3, 3), 2},
      {"list item negative", list_item(-1, 3), 0},
      {"list item byte", list_item(200, 15), 14},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ParamsLoadRules, Percentages) {
  // Percentages are cut, not rounded: 55 of 255 is 21.6 and shows 21. A full scale of 0 gives 0
  // instead of a division by zero.
  const item_case_t cases[] = {
      {"brightness 255", percent_shown(255, 255), 100}, {"brightness 128", percent_shown(128, 255), 50},
      {"brightness 55", percent_shown(55, 255), 21},   {"beep 30", percent_shown(30, 30), 100},
      {"beep 10", percent_shown(10, 30), 33},          {"no full scale", percent_shown(5, 0), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ParamsLoadRules, LevelLeds) {
  // The first light is lit only at level 0; the others are lit up to and including the level.
  EXPECT_TRUE(level_led_lit(0, 0));
  EXPECT_FALSE(level_led_lit(0, 1));
  EXPECT_FALSE(level_led_lit(1, 0));
  EXPECT_TRUE(level_led_lit(2, 3));
  EXPECT_TRUE(level_led_lit(3, 3));
  EXPECT_FALSE(level_led_lit(4, 3));
}

TEST(ParamsLoadRules, ServiceState) {
  struct {
    bool on;
    std::int64_t left;
    int want;
  } cases[] = {{false, 100000, 0}, {true, 0, 1},     {true, -5, 1},     {true, 1, 2},
               {true, 6000, 2},    {true, 6001, 3},  {true, 60000, 3},  {true, 60001, 4}};
  // Off gives 0 whatever time is left. The limits belong to the lower state: 6000 is still 2,
  // 60000 still 3.
  for (const auto& c : cases) EXPECT_EQ(service_state_of(c.on, c.left), c.want) << c.left;
}

TEST(ParamsLoadRules, ServiceText) {
  const service_words_t w{"service time left", "m", "beeps"};
  EXPECT_EQ(service_text(w, 3000, 2), "service time left [50 m] beeps: 2");
  // Seconds become whole minutes, cut down: 119 shows as 1.
  EXPECT_EQ(service_text(w, 119, 0), "service time left [1 m] beeps: 0");
}

}  // namespace
