// Keeps the screen saver and the display's power saving away while the
// program runs, through the desktop's inhibit service on the session bus:
// org.freedesktop.ScreenSaver, else GNOME's session manager. Where there is
// no bus or no such service nothing happens. The desktop also drops the
// inhibition by itself when the program's bus connection ends.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace platform {

class screensaver_inhibitor_t : public QObject {
  Q_OBJECT

 public:
  // Asks without waiting for the answer; active() turns true when it comes.
  screensaver_inhibitor_t(const QString& application, const QString& reason,
                          const QDBusConnection& bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
  // Lifts the inhibition. One still unanswered at this point is lifted by
  // the desktop when the bus connection closes.
  ~screensaver_inhibitor_t() override;

  bool active() const { return service_ != service_t::none; }
  // True once every service asked has answered.
  bool settled() const { return settled_; }

 signals:
  void changed();

 private:
  enum class service_t { none, freedesktop, gnome };

  void ask_freedesktop();
  void ask_gnome();
  void finish(service_t service, quint32 cookie);

  QDBusConnection bus_;
  QString application_;
  QString reason_;
  service_t service_ = service_t::none;
  quint32 cookie_ = 0;
  bool settled_ = false;
};

}  // namespace platform
