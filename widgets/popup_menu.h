// A context menu that several controls share; it knows the control it was
// last opened on, so one item handler can serve them all.
#pragma once

#include <QMenu>
#include <QPointer>

class TPopupMenu : public QMenu {
  Q_OBJECT
 public:
  explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}

  // The control on which the menu was opened last (null before the first).
  QWidget* popupComponent() const { return component_; }
  // Opens the menu for `component` at `global_pos` without waiting.
  void popupFor(QWidget* component, const QPoint& global_pos) {
    component_ = component;
    popup(global_pos);
  }

 private:
  QPointer<QWidget> component_;
};
