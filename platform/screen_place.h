// Keeping a window where the user can reach it: a saved place may lie on a
// monitor that has since been removed, or its size may no longer fit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/settings.h"

namespace platform {

// The bounds at which a window of `window` bounds (outer frame) is shown,
// given the available areas of the screens there are. A window that lies
// wholly on one screen stays as it is. Otherwise it goes to the screen that
// holds the most of it, or, when none holds any, to the one nearest its
// centre; there it is cut to the screen's size and moved in no further than
// needed. With no screens the bounds are kept. A window smaller than
// `min_width` x `min_height` is first grown to that size (a saved size of a
// pixel would leave a strip no one can use), as far as the screen allows.
screen_rect_t keep_on_screens(const screen_rect_t& window, const std::vector<screen_rect_t>& screens,
                              std::int32_t min_width = 0, std::int32_t min_height = 0);

}  // namespace platform
