#include "readings/params_write_rules.h"
