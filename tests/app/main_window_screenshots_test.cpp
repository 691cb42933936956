// Pictures of the connected main window and its pages, to be looked at; the
// readings page's instruments follow the live frames meanwhile.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

#include "link/map_axes.h"
#include "link/readings.h"
#include "link/requests.h"
#include "tests/app/main_window_fixture.h"
#include "tools/ecu_sim/engine_image.h"
#include "widgets/ab_controls.h"

using namespace main_window_test;

namespace {

TEST_F(MainWindow, ScreenshotConnected) {
  start_sim();
  TMainForm& w = open_window();
  w.resize(1000, 760);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_auto_mode(); }, 30000));
  const QString path = QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected.png";
  EXPECT_TRUE(w.grab().save(path));
  w.CheckBoxShowWelcomeScr->click();  // the normal screen, with the left bar
  (void)QTest::qWaitFor([&] { return w.PanelLeft->x() >= 0; }, 30000);
  EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/main_window_connected_normal.png"));
}

// Against the simulator as it starts by itself, a fitted controller on a
// running engine: the connection reads a sensible image (the defaults'
// axes), writes nothing, and every page is photographed while it animates.
TEST_F(MainWindow, ScreenshotsOfTheFittedController) {
  ecu_sim::options o;
  o.warm_engine = true;
  sim = std::make_unique<ecu_sim::simulator>(o);
  sim->set_image(ecu_sim::engine_image());
  sim->start();
  setenv("TALVOR_PORTS", ("COM" + std::to_string(sim_com) + "=" + sim->slave_path()).c_str(), 1);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  EXPECT_EQ(drv::get_rpm_axis(8), 7000u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::get_rpm() > 0; }, 30000));
  const QAction* pages[] = {w.MenuReadings, w.MenuParameters, w.MenuMapping, w.MenuDiagnostic, w.MenuAdvanced};
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 30000));
    for (const QAction* page : pages) {
      const_cast<QAction*>(page)->trigger();
      QList<QTabWidget*> sheets = w.findChild<QWidget*>(w.current_tab())->findChildren<QTabWidget*>();
      sheets.removeIf([](QTabWidget* t) { return !t->isVisible(); });
      const int count = sheets.empty() ? 1 : sheets.front()->count();
      for (int k = 0; k < count; ++k) {
        if (!sheets.empty()) sheets.front()->setCurrentIndex(k);
        wait_poll_ticks(w, 8);  // some live frames at this size and sheet
        const QString name = QString("/fitted_%1x%2_%3_%4.png")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(page->objectName())
                                 .arg(k);
        EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
      }
    }
  }
  const ecu_sim::counters c = sim->stats();
  EXPECT_EQ(c.byte_writes + c.word_writes, 0u);
}

// The parameters page's four sheets, connected, at the design size and large.
TEST_F(MainWindow, ScreenshotParametersPage) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuParametersClick();
  auto* sheets = w.findChild<QTabWidget*>("PageParametry");
  ASSERT_NE(sheets, nullptr);
  // The page shows the controller's image, not the defaults it had before.
  auto* injectors = w.findChild<QComboBox*>("ComboBoxInjNum");
  ASSERT_NE(injectors, nullptr);
  EXPECT_EQ(injectors->currentIndex(), std::min<int>(sim->image()[0x85], 8));
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (int k = 0; k < sheets->count(); ++k) {
      sheets->setCurrentIndex(k);
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheets->currentWidget()->isVisible(); }, 30000));
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/parameters_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(k);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

// The readings page follows the live frames: after a live tick every
// instrument holds the link's reading; then screenshots while ecu-sim animates.
TEST_F(MainWindow, ScreenshotReadingsPage) {
  start_sim();
  sim->set_animate(true);  // an engine running, so every instrument moves
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuReadingsClick();
  auto* rpm = w.findChild<TAb270Meter*>("Ab270MeterRPM");
  auto* red = w.findChild<TAbThermometer*>("AbThermometer1");
  auto* difp = w.findChild<TAb180Meter*>("Ab180MeterDIFP");
  auto* benz = w.findChild<TAbHBar*>("AbHBarInjBenz");
  ASSERT_TRUE(rpm && red && difp && benz);
  w.ComboBoxOsc[0]->setCurrentIndex(3);
  w.ComboBoxOscChange(w.ComboBoxOsc[0]);
  w.ComboBoxOsc[1]->setCurrentIndex(1);
  w.ComboBoxOscChange(w.ComboBoxOsc[1]);
  // A channel already shown is refused (silently, as during the settings
  // load): the selector returns to its previous choice.
  w.priv->tab_readings.page->silent |= 0x1;
  w.ComboBoxOsc[2]->setCurrentIndex(3);
  w.ComboBoxOscChange(w.ComboBoxOsc[2]);
  w.priv->tab_readings.page->silent &= static_cast<std::uint8_t>(~0x1);
  EXPECT_EQ(w.ComboBoxOsc[2]->currentIndex(), 0);
  // Four groups shown, so the right-hand axis box and legends are used too.
  w.ComboBoxOsc[2]->setCurrentIndex(8);
  w.ComboBoxOscChange(w.ComboBoxOsc[2]);
  w.ComboBoxOsc[3]->setCurrentIndex(9);
  w.ComboBoxOscChange(w.ComboBoxOsc[3]);
  auto* legend4 = w.findChild<QLabel*>("LabelOscLegend4");
  ASSERT_NE(legend4, nullptr);
  EXPECT_FALSE(legend4->text().isEmpty());
  auto follows = [&] {
    return drv::get_reducer_temp() != 0 && rpm->value() == static_cast<float>(drv::get_rpm() * 0.001) &&
           red->value() == static_cast<float>(drv::get_reducer_temp()) &&
           difp->value() == static_cast<float>(drv::get_diff_pressure()) &&
           benz->value() == static_cast<float>(drv::get_ref_inj_time(true));
  };
  ASSERT_TRUE(QTest::qWaitFor(follows, 30000))
      << rpm->value() << " " << drv::get_rpm() << " " << red->value() << " " << drv::get_reducer_temp() << " "
      << difp->value() << " " << double(drv::get_diff_pressure()) << " " << benz->value() << " "
      << double(drv::get_ref_inj_time(true));
  for (const QSize size : {QSize(805, 695), QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    // Some live frames at the new size, so the traces fill in.
    const std::uint32_t frames = w.priv->tick_status.tick_count + 100;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->tick_status.tick_count >= frames; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(follows, 30000));
    const QString name = QString("/readings_%1x%2.png").arg(size.width()).arg(size.height());
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
  }
}

}  // namespace
