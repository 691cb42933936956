// Where Tab and Shift+Tab move the focus in a window.
#include "widgets/tab_stops.h"

#include <QGuiApplication>
#include <QRegion>
#include <QStyleHints>
#include <QWidget>

namespace widgets {

namespace {

QRect in_window(const QWidget& c, const QWidget& window) {
  if (&c == &window) return QRect(QPoint(0, 0), c.size());
  return QRect(c.mapTo(&window, QPoint(0, 0)), c.size());
}

QWidget* deepest_focus_proxy(const QWidget& w) {
  QWidget* p = w.focusProxy();
  while (p && p->focusProxy()) p = p->focusProxy();
  return p;
}

}  // namespace

bool in_sight(const QWidget& w, bool when_shown) {
  const QWidget& window = *w.window();
  const auto shown = [&](const QWidget& c) { return when_shown ? c.isVisibleTo(&window) : c.isVisible(); };
  if (!shown(w)) return false;
  QRect seen = in_window(w, window);
  for (const QWidget* a = w.parentWidget(); a; a = a->isWindow() ? nullptr : a->parentWidget())
    seen &= in_window(*a, window);
  if (seen.isEmpty()) return false;
  QRegion left(seen);
  for (const QWidget* a = &w; !a->isWindow() && a->parentWidget(); a = a->parentWidget()) {
    const QObjectList& siblings = a->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i) {
      const auto* s = qobject_cast<const QWidget*>(siblings[i]);
      if (!s || s->isWindow() || !shown(*s)) continue;
      if (!s->autoFillBackground() && !s->testAttribute(Qt::WA_OpaquePaintEvent)) continue;
      left -= in_window(*s, window);
    }
  }
  return !left.isEmpty();
}

// Qt's own choice (QWidget::focusNextPrevChild) with one more condition:
// the stop is in sight. Backwards the walk takes the first stop before the
// focused control, where Qt walks the whole ring forwards and takes the last
// one: the same stop.
QWidget* next_tab_stop(QWidget& window, bool next) {
  const Qt::FocusPolicy takes =
      QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls ? Qt::TabFocus : Qt::StrongFocus;
  QWidget* from = window.focusWidget();
  if (!from) from = &window;
  const auto step = [next](QWidget* w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
  for (QWidget* test = step(from); test && test != from; test = step(test)) {
    if (test->window() != &window) continue;
    QWidget* proxy = deepest_focus_proxy(*test);
    QWidget* taker = proxy ? proxy : test;
    const bool can_take = taker->isEnabled() && (taker->focusPolicy() & takes) == takes;
    // A compound control (a spin box and its edit) is entered once, from the
    // side its proxy lies on.
    const bool compound = proxy && (next ? proxy->isAncestorOf(test) : test->isAncestorOf(proxy));
    if (can_take && !compound && test->isVisibleTo(&window) && test->isEnabled() && proxy != from &&
        in_sight(*taker))
      return test;
  }
  return nullptr;
}

}  // namespace widgets
