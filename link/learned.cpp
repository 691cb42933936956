/*
 * Gives access to the learned injection times in mapping_table and mapping_grid, each of which
 * holds its petrol half before its gas half. Getters check the index against one half and only
 * then add the offset of the fuel; a stored zero counts as no sample. Pressure and rpm are not
 * stored with a sample but worked out from its position, the turbo setting and the rpm axis.
 */
#include "link/learned.h"

#include <algorithm>

#include "link/blocks.h"
#include "link/conversions.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "link/senders.h"

namespace drv {

namespace {

constexpr unsigned table_half = mapping_table_words / 2;  // 64 entries
constexpr unsigned grid_cells = 128;
constexpr unsigned grid_columns = 8;
constexpr unsigned grid_tick_unit = 32;  // a grid byte counts units of 32 ticks

// Manifold pressure per bin; the grid rows are two bins high.
long double pressure_step() {
  return get_turbo() ? static_cast<long double>(0.078) : static_cast<long double>(0.034);
}

// Callers check the range first: petrol entry 64 would already be the first gas entry.
std::uint16_t table_entry(unsigned entry, bool petrol) {
  return mapping_table[(petrol ? 0 : table_half) + entry];
}

std::uint8_t grid_cell(unsigned pos, bool petrol) {
  return mapping_grid[(petrol ? 0 : grid_cells) + pos];
}

}  // namespace

unsigned mapping_table_size() { return table_half; }

// Bin 40, sample 5 is capped to bin 31, sample 1, which is entry 63.
unsigned mapping_table_index(unsigned bin, unsigned sample) {
  return 2 * std::min(bin, 31u) + std::min(sample, 1u);
}

bool has_mapping_sample(unsigned entry, bool petrol) {
  return entry < table_half && table_entry(entry, petrol) != 0;
}

long double get_mapping_sample(unsigned entry, bool petrol) {
  if (entry >= table_half) return 0;
  return ticks_to_ms(table_entry(entry, petrol), 1);
}

long double get_mapping_sample_pressure(unsigned entry) {
  if (entry >= table_half) return 0;
  // Both samples of a bin share its pressure: entries 62 and 63 give bin 31.
  return (entry >> 1) * pressure_step();
}

void clear_mapping_table_petrol() {
  send_clear_petrol_table();
  std::fill_n(mapping_table.begin(), table_half, std::uint16_t{0});
}

void clear_mapping_table_gas() {
  send_clear_gas_table();
  std::fill_n(mapping_table.begin() + table_half, table_half, std::uint16_t{0});
}

unsigned mapping_grid_size() { return grid_cells; }

bool has_grid_sample(unsigned pos, bool petrol) {
  return pos < grid_cells && grid_cell(pos, petrol) != 0;
}

long double get_grid_sample(unsigned pos, bool petrol) {
  if (pos >= grid_cells) return 0;
  return ticks_to_ms(static_cast<std::int32_t>(grid_cell(pos, petrol) * grid_tick_unit), 1);
}

long double get_grid_sample_pressure(unsigned pos) {
  if (pos >= grid_cells) return 0;
  // The middle of the row: row 2 starts at bin 4 and is two bins high, so it gives 5 steps, 0.17
  // bar without turbo.
  return ((pos / grid_columns) * 2 + 1) * pressure_step();
}

std::uint32_t get_grid_sample_rpm(unsigned pos) {
  if (pos >= grid_cells) return 0;
  // Column c lies between breakpoints c and c + 1; column 0 starts from the fixed 0 rpm.
  const unsigned c = pos % grid_columns;
  // Summed in 64 bits: two large breakpoints must not wrap.
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(get_rpm_axis(c)) + get_rpm_axis(c + 1)) / 2);
}

void clear_mapping_grid_petrol() {
  send_clear_petrol_grid();
  std::fill_n(mapping_grid.begin(), grid_cells, std::uint8_t{0});
}

void clear_mapping_grid_gas() {
  send_clear_gas_grid();
  std::fill_n(mapping_grid.begin() + grid_cells, grid_cells, std::uint8_t{0});
}

}  // namespace drv
