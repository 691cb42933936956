#include "widgets/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace widgets {

namespace {

constexpr const char* guarded_property = "talvor_wheel_needs_focus";

// One per control, its child: gone with it.
class wheel_filter_t final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    if (static_cast<const QWidget*>(watched)->hasFocus()) return false;
    // Not this control's: ignored, the wheel goes on to the parents.
    e->ignore();
    return true;
  }
};

}  // namespace

void wheel_needs_focus(QWidget* control) {
  if (!control || control->property(guarded_property).toBool()) return;
  control->setProperty(guarded_property, true);
  // Qt's WheelFocus would hand the focus to whatever the wheel passes over.
  if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(new wheel_filter_t(control));
}

}  // namespace widgets
