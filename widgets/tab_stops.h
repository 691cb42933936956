// Where Tab and Shift+Tab move the focus in a window: along the window's
// focus chain as Qt walks it, passing over the controls the fitter cannot
// see (a bar moved aside out of its parent, a control under an opaque
// sibling, one laid out to no size). Shift+Tab walks the same stops as Tab,
// backwards.
#pragma once

class QWidget;

namespace widgets {

// Whether some of `w` shows in its window: shown, with part of it inside
// every parent and not under an opaque control stacked above it or above a
// parent of it. `when_shown`: as it will once its window, not shown yet, is.
bool in_sight(const QWidget& w, bool when_shown = false);

// The control Tab (`next`) or Shift+Tab moves the focus to from the focused
// control of `window`; null when no other control can take it.
QWidget* next_tab_stop(QWidget& window, bool next);

}  // namespace widgets
