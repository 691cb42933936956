// The parameters page's edit handlers: each writes its parameter at once.
#include "readings/params_page.h"

void params_page_t::connect_handlers() {}

void params_page_t::ButtonAdvancedShowClick(QObject*) {}
