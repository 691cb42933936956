// Keeping a window where the user can reach it: a saved place may lie on a
// monitor that has since been removed, or its size may no longer fit.
#pragma once

#include <vector>

#include "platform/settings.h"

namespace platform {

// The bounds at which a window of `window` bounds (outer frame) is shown,
// given the available areas of the screens there are. A window that lies
// wholly on one screen stays as it is. Otherwise it goes to the screen that
// holds the most of it, or, when none holds any, to the one nearest its
// centre; there it is cut to the screen's size and moved in no further than
// needed. With no screens the bounds are kept.
screen_rect_t keep_on_screens(const screen_rect_t& window, const std::vector<screen_rect_t>& screens);

}  // namespace platform
