#include "widgets/popup_menu.h"
