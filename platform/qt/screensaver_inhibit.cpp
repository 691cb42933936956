/*
 * Asks the desktop over D-Bus to hold off idling, and takes the request back on destruction. The
 * constructor starts a chain of asynchronous calls: the freedesktop service first, and GNOME's
 * only if that one fails. Either path ends in finish(), which stores the service and the cookie
 * the destructor needs. Replies arrive through the event loop, so it must run for the state to
 * settle.
 */
#include "platform/qt/screensaver_inhibit.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {
namespace {

// A desktop that does not answer soon is treated as having no service.
constexpr int call_timeout_ms = 5000;

// GNOME's inhibit flag for "session idle": no screen saver, no blanking.
constexpr quint32 gnome_inhibit_idle = 8;

// The service name is also passed as the interface name in the calls.
const QString fd_service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString fd_path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString gnome_service = QStringLiteral("org.gnome.SessionManager");
const QString gnome_path = QStringLiteral("/org/gnome/SessionManager");

}  // namespace

screensaver_inhibitor_t::screensaver_inhibitor_t(const QString& application,
                                                 const QString& reason,
                                                 const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), application_(application), reason_(reason) {
  if (!bus_.isConnected()) {
    // Settled at once and without changed(), so a caller should check settled() after
    // construction.
    settled_ = true;
    return;
  }
  ask_freedesktop();
}

screensaver_inhibitor_t::~screensaver_inhibitor_t() {
  QDBusMessage lift;
  switch (service_) {
    case service_t::freedesktop:
      lift = QDBusMessage::createMethodCall(fd_service, fd_path, fd_service,
                                            QStringLiteral("UnInhibit"));
      break;
    case service_t::gnome:
      lift = QDBusMessage::createMethodCall(gnome_service, gnome_path, gnome_service,
                                            QStringLiteral("Uninhibit"));
      break;
    // Also the state while a call is still unanswered: there is no cookie to return yet.
    case service_t::none:
      return;
  }
  lift << cookie_;
  // Sent without waiting for a reply, so destruction does not block.
  bus_.send(lift);
}

void screensaver_inhibitor_t::ask_freedesktop() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(fd_service, fd_path, fd_service, QStringLiteral("Inhibit"));
  call << application_ << reason_;
  // The watcher is a child of this object, so destroying the inhibitor early also drops the
  // callback.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, call_timeout_ms), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<quint32> reply = *w;
    w->deleteLater();
    if (reply.isValid()) {
      finish(service_t::freedesktop, reply.value());
    } else {
      // An error or a timeout lands here; settled_ stays false until GNOME's answer.
      ask_gnome();
    }
  });
}

void screensaver_inhibitor_t::ask_gnome() {
  QDBusMessage call = QDBusMessage::createMethodCall(gnome_service, gnome_path, gnome_service,
                                                     QStringLiteral("Inhibit"));
  // The zero is the window id, meaning no particular window; D-Bus matches argument types, hence
  // the explicit unsigned value.
  call << application_ << quint32(0) << reason_ << gnome_inhibit_idle;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, call_timeout_ms), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<quint32> reply = *w;
    w->deleteLater();
    finish(reply.isValid() ? service_t::gnome : service_t::none, reply.isValid() ? reply.value() : 0);
  });
}

// The state is complete before the signal, so slots read the new values. It is emitted even when
// no service accepted.
void screensaver_inhibitor_t::finish(service_t service, quint32 cookie) {
  service_ = service;
  cookie_ = cookie;
  settled_ = true;
  emit changed();
}

}  // namespace platform
