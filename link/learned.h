// Injection times the controller has learned on petrol and on gas: a table
// over 32 manifold-pressure bins (two samples each) and 16 x 8 grids over
// pressure and rpm. The controller streams them; the program only reads them.
#pragma once

#include <cstdint>

namespace drv {

// Entries per half of the learned table.
unsigned mapping_table_size();
// Entry of sample 0..1 of pressure bin 0..31 (larger arguments are capped).
unsigned mapping_table_index(unsigned bin, unsigned sample);
bool has_mapping_sample(unsigned entry, bool petrol);
long double get_mapping_sample(unsigned entry, bool petrol);  // ms, 0 past the table
long double get_mapping_sample_pressure(unsigned entry);      // bar, 0 past the table
// Tell the controller to forget one half, then clear our copy of it.
void clear_mapping_table_petrol();
void clear_mapping_table_gas();

// Cells per grid; cell pos has row pos / 8 (pressure) and column pos % 8 (rpm).
unsigned mapping_grid_size();
bool has_grid_sample(unsigned pos, bool petrol);
long double get_grid_sample(unsigned pos, bool petrol);  // ms, 0 past the grid
long double get_grid_sample_pressure(unsigned pos);      // bar of the cell's row
std::uint32_t get_grid_sample_rpm(unsigned pos);         // rpm of the cell's column
void clear_mapping_grid_petrol();
void clear_mapping_grid_gas();

}  // namespace drv
