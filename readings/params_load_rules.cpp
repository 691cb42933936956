#include "readings/params_load_rules.h"
