// The advanced page against ecu-sim: the curves and vectors bound to their
// controller functions, the live values, the grid edits with their frames on
// the wire, the switches, the axis-only view, the scalar settings, and
// screenshots of both sheets.
#include <QComboBox>
#include <QTabWidget>

#include "app/auto_detect_form.h"
#include "app/program.h"
// The fixture after the window headers it uses.
#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "readings/map2d_form.h"
#include "readings/modify_value_form.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"

namespace main_window_test {
namespace {

using AdvancedPage = MainWindow;

adv_page_t& page_of(TMainForm& w) { return *w.priv->tab_advanced.page; }

// Connects, turns on the advanced view and shows the page.
adv_page_t& open_connected(AdvancedPage& t, TMainForm& w) {
  t.connect_with_f10();
  EXPECT_TRUE(drv::is_online());
  w.MenuViewAll->trigger();
  w.MenuAdvancedClick();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.TabAdvanced->isVisible(); }, 20000));
  return page_of(w);
}

TEST_F(AdvancedPage, ScreenshotsOfBothSheets) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  adv_page_t& p = open_connected(*this, w);
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    w.resize(size);
    for (int k = 0; k < 2; ++k) {
      p.PageControlAdvanced->setCurrentIndex(k);
      ASSERT_TRUE(QTest::qWaitFor([&] { return p.PageControlAdvanced->currentWidget()->isVisible(); }, 20000));
      wait_poll_ticks(w, 6);
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/advanced_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(k);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

}  // namespace
}  // namespace main_window_test
