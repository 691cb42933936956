// A context menu that several controls share; it knows the control it was
// last opened on, so one item handler can serve them all.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <functional>

class TPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}

  // The control on which the menu was opened last (null before the first).
  QWidget* popupComponent() const { return component_; }
  // Called with the control before the menu opens on it, to show only the
  // items that can act on that control.
  std::function<void(QWidget* component)> OnPopup;
  // Opens the menu for `component` at `global_pos` without waiting; not at
  // all when no item is left to offer.
  void popupFor(QWidget* component, const QPoint& global_pos) {
    component_ = component;
    if (OnPopup) OnPopup(component);
    for (const QAction* a : actions())
      if (a->isVisible() && !a->isSeparator()) {
        popup(global_pos);
        return;
      }
  }

 private:
  QPointer<QWidget> component_;
};
