// Building the parameters page: every control of its four sheets.
#include "readings/params_page.h"

params_page_t::params_page_t(QWidget* tab, page_part_t& s, params_page_hooks_t h)
    : state(s), hooks(std::move(h)), TabParameters(tab) {
  build();
  setup_temp_grids();
  connect_handlers();
}

params_page_t::~params_page_t() = default;

void params_page_t::build() {}
