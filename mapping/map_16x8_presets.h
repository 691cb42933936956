// The advanced map page's preset tables: rpm breakpoints, injection-time
// breakpoints and whole maps. The tables themselves are data in map_16x8_presets.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "mapping/map_16x8.h"

struct rpm_preset_t {
  const char* text;  // the list item's text
  std::array<std::uint32_t, 8> rpm;
};
struct inj_time_preset_t {
  const char* text;
  std::array<long double, 16> ms;
};
struct adv_map_preset_t {
  const char* name;
  std::array<std::array<std::int8_t, adv_columns>, adv_rows> percent;
};

inline constexpr int rpm_preset_count = 8;
inline constexpr int inj_time_preset_count = 12;
inline constexpr int adv_map_preset_count = 5;

// The preset of list item 1..count; null for item 0 (the list's title) and
// anything beyond.
const rpm_preset_t* rpm_preset(int item);
const inj_time_preset_t* inj_time_preset(int item);
const adv_map_preset_t* adv_map_preset(int item);

// A map preset as the writer's working array.
adv_map_values_t adv_map_preset_values(const adv_map_preset_t& preset);
