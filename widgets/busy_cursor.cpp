#include "widgets/busy_cursor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace widgets {

namespace {

// Holds the wait cursor for as long as it lives; watches its window and its
// controls (a window its controls cover is not painted itself) for the first
// paint, after which it goes once the event at hand, the paint of the whole
// window, is done.
class busy_watch_t final : public QObject {
 public:
  explicit busy_watch_t(QWidget* window) : QObject(window) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    window->installEventFilter(this);
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    QTimer::singleShot(10000, this, &QObject::deleteLater);
  }
  ~busy_watch_t() override { QGuiApplication::restoreOverrideCursor(); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      deleteLater();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool done_ = false;
};

}  // namespace

void busy_until_painted(QWidget* window) {
  if (window) new busy_watch_t(window);
}

}  // namespace widgets
