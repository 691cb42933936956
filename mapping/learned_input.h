// The controller's learned petrol and gas table as the mapping page reads it:
// 64 entries per fuel, two per manifold-pressure bin (entry i is bin i / 2).
// A plain value, so the calculations over it are testable without the link.
#pragma once

#include <array>
#include <cstdint>

#include "mapping/measure_table.h"

struct learned_table_t {
  static constexpr unsigned entries = 64;
  static constexpr unsigned bins = 32;
  std::array<bool, entries> has_petrol{};
  std::array<bool, entries> has_gas{};
  std::array<long double, entries> petrol{};    // ms
  std::array<long double, entries> gas{};       // ms
  std::array<long double, entries> pressure{};  // bar of the entry's bin
};

// Bin b's pressure: b x 0.078 bar with a turbo engine, else b x 0.034 bar.
long double bin_pressure(unsigned bin, bool turbo);
// Every entry's pressure for an empty table of that engine.
learned_table_t empty_learned_table(bool turbo);

// Read through the controller link (drv::has_mapping_sample and friends).
learned_table_t learned_table_from_link();

// Empties both tables and refills them from the learned table, entry order.
void fill_measure_tables(const learned_table_t& learned, measure_table_t& petrol, measure_table_t& gas);
