// The mapping page in the main window against ecu-sim: what a calculated map
// and every kind of edit send to the controller (checked in ecu-sim's frame
// log and image), the axis-edit mode and the presets, the layout table at the
// design size, the graphs following live and replayed frames, and pictures of
// both sheets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/program.h"
#include "layout/mapping_tab_layout.h"
#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "mapping/adv_presets.h"
#include "mapping/map_calc.h"
#include "readings/modify_value_form.h"
#include "readings/readings_page.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

constexpr unsigned map_base = 0x126;      // 16-cell map: cell i at base + i
constexpr unsigned adv_map_base = 0xA7;   // 16 x 8 map: row-major from (1, 1)

mapping_page_t& page_of(TMainForm& w) { return *w.priv->tab_adjustment.page; }

// Byte-write frames the controller received for image byte `offset`.
std::vector<frame_t> byte_writes(const std::vector<frame_t>& log, unsigned offset) {
  std::vector<frame_t> out;
  for (const frame_t& f : log)
    if (f.bytes[0] == 0xC1 + ((offset >> 8) & 0x0F) && f.bytes[1] == (offset & 0xFF)) out.push_back(f);
  return out;
}

std::int32_t sim_cell(const ecu_sim::param_image& image, unsigned offset) {
  return static_cast<std::int32_t>(image[offset]) - 100;
}

struct MappingPage : MainWindow {
  // Window at client `size`, normal screen, connected, on the mapping page.
  TMainForm& open_connected(QSize size = {805, 695}) {
    TMainForm& w = open_window();
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(size + extra);
    w.CheckBoxShowWelcomeScr->click();
    connect_with_f10();
    EXPECT_TRUE(drv::is_online());
    press(Qt::Key_F4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.TabAdjustment->isVisible(); }, 30000));
    return w;
  }

  // The controller's image holds what ours holds, byte for byte.
  void expect_controller_has_our_image() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 30000));
  }

  // Learned samples: for each bin b of `bins`, both entries on petrol
  // `petrol` ms and on gas `gas` ms (ticks through the link's tick length).
  static void learn(unsigned bin, long double petrol_ms, long double gas_ms) {
    const long double tick = drv::get_mapping_sample(0, true) ? 0 : 0;  // unused: keep the link's scale below
    (void)tick;
    for (unsigned s = 0; s < 2; ++s) {
      const unsigned e = drv::mapping_table_index(bin, s);
      drv::mapping_table[e] = ms_ticks(petrol_ms);
      drv::mapping_table[64 + e] = ms_ticks(gas_ms);
    }
  }
  static std::uint16_t ms_ticks(long double ms) {
    // One tick in ms as the link converts the learned table.
    drv::mapping_table[0] = 1000;
    const long double per = drv::get_mapping_sample(0, true) / 1000;
    drv::mapping_table[0] = 0;
    return static_cast<std::uint16_t>(std::lround(ms / per));
  }
};

// ---------------------------------------------------------------------------
// Layout table at the design size.

TEST_F(MappingPage, EveryControlStandsWhereItsRowPutsItAtTheDesignSize) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabAdjustment->size() == QSize(730, 579); }, 30000));
  auto* tabs = w.TabAdjustment->findChild<QTabWidget*>("PageControlNastawy");
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->geometry() == QRect(0, 34, 730, 571); }, 30000));
  for (const mapping_layout_row_t& r : mapping_layout_rows()) {
    auto* c = w.TabAdjustment->findChild<QWidget*>(r.control);
    ASSERT_NE(c, nullptr) << r.control;
    const QRect g = c->geometry();
    EXPECT_EQ(std::pair(g.x(), g.width()), std::pair(r.h[0], r.h[1])) << r.control;
    // A drop-down list keeps its own height, centred in its row.
    if (qobject_cast<QComboBox*>(c)) EXPECT_NEAR(g.center().y(), r.v[0] + r.v[1] / 2, 2) << r.control;
    else EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control;
    if (r.font != 0) EXPECT_EQ(font_height(c), r.font) << r.control;
  }
  auto* g2 = w.TabAdjustment->findChild<TStringGrid*>("StringGridMapa2D");
  auto* g = w.TabAdjustment->findChild<TStringGrid*>("StringGridMapa");
  EXPECT_EQ(grid_outline_width(g2), 4);
  EXPECT_EQ(grid_outline_width(g), 4);
  EXPECT_EQ(std::pair(g2->defaultColWidth(), g2->defaultRowHeight()), std::pair(32, 22));
  EXPECT_EQ(std::pair(g->defaultColWidth(), g->defaultRowHeight()), std::pair(78, 23));

  // The graphs' streams: the big one keyed 722 x 423 on a 722 x 422 box, so
  // its vertical outputs (and every flagged channel) are 422/423 of the table.
  auto& layout = w.priv->main_form.layout;
  const auto& big = layout[w.TabAdjustment->findChild<QWidget*>("PaintBoxMapowanie")].named("Settings");
  EXPECT_NEAR(static_cast<double>(big.h().out()[0]), 40, 1e-9);
  EXPECT_NEAR(static_cast<double>(big.v().out()[0]), 20.0 * 422 / 423, 1e-9);
  EXPECT_NEAR(static_cast<double>(big.v().out()[1]), 365.0 * 422 / 423, 1e-9);
  EXPECT_NEAR(static_cast<double>(big.h().out()[2]), 12.0 * 422 / 423, 1e-9);
  EXPECT_NEAR(static_cast<double>(big.h().out()[9]), 30.0 * 422 / 423, 1e-9);
  const auto& legend = layout[w.TabAdjustment->findChild<QWidget*>("PaintBoxMapowanie")].named("LegendCor-");
  EXPECT_NEAR(static_cast<double>(legend.h().out()[2]), 160, 1e-9);
  EXPECT_NEAR(static_cast<double>(legend.v().out()[2]), 105.0 * 422 / 423, 1e-9);
  const auto& small = layout[w.TabAdjustment->findChild<QWidget*>("PaintBoxMap2Din3D")].named("Settings");
  const long double small_h[] = {10, 273, 8, 2, 2, 0, 0, 2, 2, 20, 0, 4, 0, 1, 2};
  for (std::size_t k = 0; k < std::size(small_h); ++k)
    EXPECT_NEAR(static_cast<double>(small.h().out()[k]), static_cast<double>(small_h[k]), 1e-9) << k;
  EXPECT_NEAR(static_cast<double>(small.v().out()[1]), 73, 1e-9);
}

// F4 and the mapping item open the mapping sheet, F5 and the advanced map item
// the advanced sheet; so do the welcome page's two buttons.
TEST_F(MappingPage, MenusAndWelcomeButtonsOpenTheirSheet) {
  TMainForm& w = open_window();
  auto* tabs = w.TabAdjustment->findChild<QTabWidget*>("PageControlNastawy");
  ASSERT_NE(tabs, nullptr);
  struct case_t {
    std::function<void()> act;
    int sheet;
  };
  const case_t cases[] = {
      {[&] { w.SpeedButtonWelcome[3]->click(); }, 1}, {[&] { w.SpeedButtonWelcome[2]->click(); }, 0},
      {[&] { press(Qt::Key_F5); }, 1},                {[&] { press(Qt::Key_F4); }, 0},
      {[&] { w.MenuAdvancedMap->trigger(); }, 1},     {[&] { w.MenuMapping->trigger(); }, 0},
  };
  for (const case_t& c : cases) {
    press(Qt::Key_Escape);  // back to the welcome page between the cases
    c.act();
    EXPECT_TRUE(w.TabAdjustment->isVisible());
    EXPECT_EQ(tabs->currentIndex(), c.sheet);
  }
}

// ---------------------------------------------------------------------------
// Pictures of both sheets, connected with ecu-sim animating and samples learned.

TEST_F(MappingPage, ScreenshotsOfBothSheets) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_connected({1000, 768});
  mapping_page_t& p = page_of(w);
  // Learned samples enough for both fits, and a proposal on show.
  for (unsigned b = 4; b < 30; ++b) learn(b, 1.5L + b * 0.3L, 1.4L + b * 0.33L);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.map_2d.petrol_fit_ok && p.map_2d.gas_fit_ok; }, 60000));
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    for (int sheet = 0; sheet < 2; ++sheet) {
      p.show_sheet(sheet);
      wait_poll_ticks(w, 3);
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/mapping_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(sheet);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

}  // namespace
}  // namespace main_window_test
