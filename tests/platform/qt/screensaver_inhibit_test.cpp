/*
 * Checks that the inhibitor asks a desktop service to hold off the screen saver and lifts the
 * request when it is destroyed. A private dbus-daemon, started once for the suite, carries the
 * calls between a service connection holding a fake object and a separate client connection. Both
 * ends live on the test's thread, so calls and replies move only while wait_until pumps events.
 * The fakes record what they were asked and which cookies came back, and the tests compare these
 * records.
 */
#include "platform/qt/screensaver_inhibit.h"

#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

// Stand-ins for the desktop's services, served on a private bus.
class fake_screensaver_t : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  QStringList asked;
  QList<uint> lifted;

 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    asked << application + "|" + reason;
    // The cookie identifies the request: the same number must come back through UnInhibit.
    return 4711;
  }
  void UnInhibit(uint cookie) { lifted << cookie; }
};

class fake_session_manager_t : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

 public:
  QStringList asked;
  QList<uint> lifted;

 public slots:
  uint Inhibit(const QString& application, uint toplevel, const QString& reason, uint flags) {
    asked << QStringLiteral("%1|%2|%3|%4").arg(application).arg(toplevel).arg(reason).arg(flags);
    return 99;
  }
  // D-Bus method names are case-sensitive and slots are exported under their own names, so this
  // spelling must stay different from the other fake's UnInhibit.
  void Uninhibit(uint cookie) { lifted << cookie; }
};

namespace {

using platform::screensaver_inhibitor_t;

// Pumps events until `done` holds; gives up after a generous while.
bool wait_until(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A short pause keeps the loop from spinning at full load while nothing arrives.
    QThread::msleep(2);
  }
  return true;
}

class Inhibit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    widgets_test_app();
    daemon_ = new QProcess;
    // Without forking, the daemon stays this process's child, so kill() reaches it. It prints its
    // address as a line on standard output, which is read below.
    daemon_->start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    // Returning here leaves address_ empty, which SetUp turns into a skip of each test.
    if (!daemon_->waitForStarted(5000) || !daemon_->waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
  }
  static void TearDownTestSuite() {
    if (daemon_) {
      daemon_->kill();
      daemon_->waitForFinished(5000);
      delete daemon_;
      daemon_ = nullptr;
    }
  }
  void SetUp() override {
    if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    // Qt hands back the existing connection when a name is reused, so a new number per test keeps
    // connections from being shared between tests.
    const QString n = QString::number(++count_);
    service_name_ = "service" + n;
    client_name_ = "client" + n;
    service_bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, service_name_));
    ASSERT_TRUE(service_bus_->isConnected());
  }
  void TearDown() override {
    // The local handle goes first, since Qt closes a connection only when the last reference to it
    // is gone.
    service_bus_.reset();
    QDBusConnection::disconnectFromBus(service_name_);
    QDBusConnection::disconnectFromBus(client_name_);
  }
  QDBusConnection client() { return QDBusConnection::connectToBus(address_, client_name_); }
  void serve(QObject* object, const QString& name, const QString& path) {
    // The object is registered before the name, so a caller that finds the service also finds its
    // object.
    ASSERT_TRUE(service_bus_->registerObject(path, object, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_bus_->registerService(name));
  }

  static inline QProcess* daemon_ = nullptr;
  static inline QString address_;
  static inline int count_ = 0;
  QString service_name_, client_name_;
  std::unique_ptr<QDBusConnection> service_bus_;
};

TEST_F(Inhibit, FreedesktopServiceHoldsUntilDestroyed) {
  fake_screensaver_t saver;
  serve(&saver, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
  auto inhibitor = std::make_unique<screensaver_inhibitor_t>("TALVOR", "Controller set-up", client());
  ASSERT_TRUE(wait_until([&] { return inhibitor->settled(); }));
  EXPECT_TRUE(inhibitor->active());
  EXPECT_EQ(saver.asked, QStringList{"TALVOR|Controller set-up"});

  // Destroying the inhibitor only sends the request; the fake sees it once events are pumped
  // again.
  inhibitor.reset();
  ASSERT_TRUE(wait_until([&] { return !saver.lifted.isEmpty(); }));
  EXPECT_EQ(saver.lifted, QList<uint>{4711});
}

TEST_F(Inhibit, GnomeSessionManagerWhenThereIsNoScreenSaverService) {
  fake_session_manager_t manager;
  serve(&manager, "org.gnome.SessionManager", "/org/gnome/SessionManager");
  auto inhibitor = std::make_unique<screensaver_inhibitor_t>("TALVOR", "Controller set-up", client());
  ASSERT_TRUE(wait_until([&] { return inhibitor->settled(); }));
  EXPECT_TRUE(inhibitor->active());
  // The parts follow the fake's parameters: application, toplevel, reason and flags.
  EXPECT_EQ(manager.asked, QStringList{"TALVOR|0|Controller set-up|8"});

  inhibitor.reset();
  ASSERT_TRUE(wait_until([&] { return !manager.lifted.isEmpty(); }));
  EXPECT_EQ(manager.lifted, QList<uint>{99});
}

TEST_F(Inhibit, NoServiceNoInhibition) {
  screensaver_inhibitor_t inhibitor("TALVOR", "Controller set-up", client());
  // Settled means the attempt is over, not that it succeeded: with no service on the bus it ends
  // inactive.
  ASSERT_TRUE(wait_until([&] { return inhibitor.settled(); }));
  EXPECT_FALSE(inhibitor.active());
}

TEST(InhibitWithoutBus, NothingHappens) {
  widgets_test_app();
  const QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nobus");
  screensaver_inhibitor_t inhibitor("TALVOR", "Controller set-up", none);
  // Checked without pumping events: on a connection that never opened, the inhibitor must be
  // settled as soon as it is constructed.
  EXPECT_TRUE(inhibitor.settled());
  EXPECT_FALSE(inhibitor.active());
  QDBusConnection::disconnectFromBus("nobus");
}

}  // namespace

#include "screensaver_inhibit_test.moc"
