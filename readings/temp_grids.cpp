// The gas and reducer temperature correction grids of the parameters page.
#include <array>

#include "readings/params_page.h"

void params_page_t::setup_temp_grids() {}
void params_page_t::temp_switch_step(temp_grid_t) {}
void params_page_t::temp_grid_step(temp_grid_t) {}
void params_page_t::temp_corrections_step() {}
void params_page_t::write_temp_cells(TStringGrid*, int, int, const std::array<long double, 6>*,
                                     long double, bool, bool, bool) {}
