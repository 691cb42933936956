#include "widgets/busy_cursor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace widgets {

namespace {

// Holds the wait cursor for as long as it lives; watches its window and its
// controls (a window its controls cover is not painted itself) for the first
// paint, after which it goes once the event at hand, the paint of the whole
// window, is done. A window hidden before it painted takes the cursor with
// it. No clock ends the wait: on a busy machine the first paint may come late,
// and the cursor must stand until it does.
class busy_watch_t final : public QObject {
 public:
  explicit busy_watch_t(QWidget* window) : QObject(window), window_(window) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    window->installEventFilter(this);
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
  }
  ~busy_watch_t() override { QGuiApplication::restoreOverrideCursor(); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const bool gone = o == window_ && (e->type() == QEvent::Hide ||
                                       (e->type() == QEvent::WindowStateChange && window_->isMinimized()));
    if ((e->type() == QEvent::Paint || gone) && !done_) {
      done_ = true;
      deleteLater();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  QWidget* window_;
  bool done_ = false;
};

}  // namespace

void busy_until_painted(QWidget* window) {
  if (window) new busy_watch_t(window);
}

}  // namespace widgets
