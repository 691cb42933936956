// Tab and Shift+Tab in the main window: the left bar moved aside for the
// welcome page, and a control laid out to no size or under another, keep
// their places in the focus chain but are passed over, so that every press
// shows where the focus went.
#include "app/main_form.h"

#include "widgets/tab_stops.h"

bool TMainForm::focusNextPrevChild(bool next) {
  QWidget* to = widgets::next_tab_stop(*this, next);
  if (!to) return QMainWindow::focusNextPrevChild(next);
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}
