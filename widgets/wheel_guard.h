// The wheel policy of every control that acts on a change (drop-down lists,
// sliders): the wheel changes it only once the fitter clicked or tabbed into
// it. A wheel that merely passes over it leaves it alone and goes on to the
// control's parents.
#pragma once

class QWidget;

namespace widgets {

// Takes `control` out of the wheel's reach while it has no focus, and keeps
// the wheel from giving it the focus. A second call changes nothing.
void wheel_needs_focus(QWidget* control);

}  // namespace widgets
