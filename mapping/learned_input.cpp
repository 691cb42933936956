/*
 * Carries the learned table from the link into a plain value, and from there into the measure
 * tables the calculations use. Presence flags travel with the times, so an entry without a sample
 * is skipped rather than added as zero.
 */
#include "mapping/learned_input.h"

#include <algorithm>

#include "link/learned.h"
#include "link/params.h"

long double bin_pressure(unsigned bin, bool turbo) {
  // The same double constants the link multiplies by.
  return bin * (turbo ? static_cast<long double>(0.078) : static_cast<long double>(0.034));
}

learned_table_t empty_learned_table(bool turbo) {
  learned_table_t t;
  // Entries 6 and 7 both belong to bin 3, which is 0.234 bar with a turbo.
  for (unsigned i = 0; i < learned_table_t::entries; ++i) t.pressure[i] = bin_pressure(i / 2, turbo);
  return t;
}

learned_table_t learned_table_from_link() {
  learned_table_t t;
  // Held to the smaller of the two sizes; entries past it keep their defaults, no sample and zero
  // pressure.
  const unsigned n = std::min<unsigned>(learned_table_t::entries, drv::mapping_table_size());
  for (unsigned i = 0; i < n; ++i) {
    t.has_petrol[i] = drv::has_mapping_sample(i, true);
    t.has_gas[i] = drv::has_mapping_sample(i, false);
    t.petrol[i] = drv::get_mapping_sample(i, true);
    t.gas[i] = drv::get_mapping_sample(i, false);
    t.pressure[i] = drv::get_mapping_sample_pressure(i);
  }
  return t;
}

void fill_measure_tables(const learned_table_t& learned, measure_table_t& petrol, measure_table_t& gas) {
  petrol.clear();
  for (unsigned i = 0; i < learned_table_t::entries; ++i) {
    if (learned.has_petrol[i]) petrol.add(learned.pressure[i], learned.petrol[i]);
  }
  gas.clear();
  for (unsigned i = 0; i < learned_table_t::entries; ++i) {
    if (learned.has_gas[i]) gas.add(learned.pressure[i], learned.gas[i]);
  }
}
