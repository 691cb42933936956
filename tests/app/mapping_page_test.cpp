// The mapping page in the main window against ecu-sim: what a calculated map
// and every kind of edit send to the controller (checked in ecu-sim's frame
// log and image), the axis-edit mode and the presets, the layout table at the
// design size, the graphs following live and replayed frames, and pictures of
// both sheets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "app/auto_detect_form.h"
#include "app/program.h"
#include "layout/mapping_tab_layout.h"
#include "link/blocks.h"
#include "link/curve_maps.h"
#include "link/learned.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/drive_record.h"
#include "mapping/graph_logic.h"
#include "mapping/map_16x8_presets.h"
#include "mapping/map_calc.h"
#include "mapping/mapping_paint.h"
#include "layout/widget_layout.h"
#include "readings/modify_value_form.h"
#include "widgets/paint_box.h"
#include "widgets/popup_menu.h"
#include "tests/app/main_window_fixture.h"
#include "tests/widgets/cell_mark_check.h"
#include "tests/widgets/paint_counter.h"
#include "tools/ecu_sim/live_block.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace main_window_test {
namespace {

constexpr unsigned map_base = 0x126;      // 16-cell map: cell i at base + i
constexpr unsigned adv_map_base = 0xA7;   // 16 x 8 map: row-major from (1, 1)

mapping_page_t& page_of(TMainForm& w) {
  w.build_page(w.TabAdjustment);
  return *w.priv->tab_adjustment.page;
}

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
    connect_online();
    press(Qt::Key_F4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.TabAdjustment->isVisible(); }, 30000));
    return w;
  }

  // Connected on the mapping page with the window's own timer and the
  // lamp's blink stopped: only the test's polls repaint.
  TMainForm& open_still() {
    TMainForm& w = open_connected();
    w.Timer1->stop();
    w.findChild<TAbLED*>("AbLEDStatus")->setFlashing(false);
    return w;
  }

  // The engine model as the simulator's restless session drives it: every
  // reading changes at every poll.
  struct restless_drive_t {
    ecu_sim::live_block engine{7};
    ecu_sim::live_inputs in;
    tick_status_t ts;
    restless_drive_t() {
      in.restless = true;
      ts.frame_bits = frame_bit::live;
    }
    // `frames` of the engine's frames, then one poll of the page.
    void poll(mapping_page_t& p, int frames = 1) {
      for (int f = 0; f < frames; ++f) drv::readings = engine.step(in);
      ++ts.tick_count;
      p.tick(ts);
    }
  };

  std::vector<frame_t> frames_of_command(std::uint8_t command) const {
    std::vector<frame_t> out;
    for (const frame_t& f : sim->frames())
      if (f.bytes[0] == command) out.push_back(f);
    return out;
  }

  // The controller's image holds what ours holds, byte for byte.
  void expect_controller_has_our_image() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->image() == drv::param_image; }, 30000));
  }

  // Learned samples: for each bin b of `bins`, both entries on petrol
  // `petrol` ms and on gas `gas` ms (ticks through the link's tick length).
  static void learn(unsigned bin, long double petrol_ms, long double gas_ms) {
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
  // The controls of a sheet are laid out as it is shown: each sheet in turn.
  for (int sheet = tabs->count() - 1; sheet >= 0; --sheet) {
    show_sheet(tabs, sheet);
    for (const mapping_layout_row_t& r : mapping_layout_rows()) {
      auto* c = w.TabAdjustment->findChild<QWidget*>(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      if (!on_sheet_in_front(tabs, c)) continue;
      const QRect g = c->geometry();
      EXPECT_EQ(std::pair(g.x(), g.width()), std::pair(r.h[0], r.h[1])) << r.control;
      // A drop-down list keeps its own height, centred in its row.
      if (qobject_cast<QComboBox*>(c)) { EXPECT_NEAR(g.center().y(), r.v[0] + r.v[1] / 2, 2) << r.control; }
      else { EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control; }
      if (r.font != 0) { EXPECT_EQ(font_height(c), r.font) << r.control; }
    }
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

// At a client of 1000 x 768 every value scales with its own ratio, the
// flagged channels with the smaller one.
TEST_F(MappingPage, TheGraphStreamsScaleWithTheWindow) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1000, 768) + extra);
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == QSize(1000, 768); }, 30000));
  auto& layout = w.priv->main_form.layout;
  QWidget* box = w.TabAdjustment->findChild<QWidget*>("PaintBoxMapowanie");
  const auto* body = layout.body_of(box);
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(static_cast<double>(body->streams.h().out()[1]), 896.89, 0.01);
  EXPECT_NEAR(static_cast<double>(body->streams.v().out()[1]), 466.33, 0.01);
  const auto& plot = layout[box].named("Settings");
  struct out_t {
    bool horizontal;
    std::size_t channel;
    double want;
  };
  for (const out_t& o : {out_t{true, 0, 49.69}, out_t{false, 0, 22.05}, out_t{true, 1, 791.30},
                         out_t{false, 1, 402.38}, out_t{true, 2, 13.23}, out_t{true, 11, 7.72},
                         out_t{true, 9, 33.07}}) {
    const auto& s = o.horizontal ? plot.h() : plot.v();
    EXPECT_NEAR(static_cast<double>(s.out()[o.channel]), o.want, 0.01) << o.horizontal << " " << o.channel;
  }
  const auto& legend = layout[box].named("LegendCor-");
  EXPECT_NEAR(static_cast<double>(legend.h().out()[0]), 62.11, 0.01);
  EXPECT_NEAR(static_cast<double>(legend.h().out()[1]), 186.34, 0.01);
  EXPECT_NEAR(static_cast<double>(legend.v().out()[1]), 99.22, 0.01);
  EXPECT_NEAR(static_cast<double>(legend.h().out()[2]), 198.76, 0.01);
  EXPECT_NEAR(static_cast<double>(legend.v().out()[2]), 115.75, 0.01);
  auto* g2 = w.TabAdjustment->findChild<TStringGrid*>("StringGridMapa2D");
  EXPECT_EQ(std::pair(g2->defaultColWidth(), g2->defaultRowHeight()), std::pair(39, 24));
  EXPECT_EQ(font_height(g2), 17);
  EXPECT_EQ(grid_outline_width(g2), 4);
}

// The live cell's frame leaves every digit of the cell whole in both grids,
// at the cell sizes of both window sizes.
TEST_F(MappingPage, TheLiveFrameLeavesTheDigitsWhole) {
  TMainForm& w = open_window();
  mapping_page_t& p = page_of(w);
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F4);
  const std::int32_t values[] = {25, -30};
  for (unsigned i = 1; i <= 16; ++i) {
    drv::set_map_correction(i, values[i % 2]);
    for (unsigned c = 1; c <= 8; ++c) drv::set_adv_map_correction(i, c, values[(i + c) % 2]);
  }
  p.request(mapping_dirty::map_2d_changed | mapping_dirty::adv_map_changed);
  const QSize extra = w.size() - w.PanelAll->size();
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    for (const auto& [sheet, grid] : {std::pair{0, p.StringGridMapa2D}, std::pair{1, p.StringGridMapa}}) {
      SCOPED_TRACE(grid->objectName().toStdString() + " " + std::to_string(size.width()));
      p.show_sheet(sheet);
      ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible() && grid_outline_width(grid) > 0; }, 20000));
      for (const std::int32_t k : {4, 5}) {
        p.live_inj_row = k;
        p.live_rpm_col = 3;
        const std::int32_t col = sheet == 0 ? k - 1 : 3, row = sheet == 0 ? 1 : k;
        const std::int32_t value = sheet == 0 ? drv::get_map_correction(static_cast<unsigned>(k))
                                              : drv::get_adv_map_correction(static_cast<unsigned>(k), 3);
        grid->setSelection(sheet == 0 ? TGridRect{15, 1, 15, 1} : TGridRect{8, 16, 8, 16});  // away from the live cell
        grid->invalidate();
        const QImage shown = grid->viewport()->grab().toImage();
        const tcolor cell = drv::cell_color(value);
        EXPECT_EQ(grid->cells(col, row).trimmed().toInt(), value);
        EXPECT_TRUE(cell_mark_test::digits_whole(grid, col, row, shown, cell, live_mark_color(cell)));
        const TRect r = grid->cellRect(col, row);
        EXPECT_EQ(shown.pixelColor(r.left, r.top), to_qcolor(live_mark_color(cell)));  // still plain to see
      }
    }
  }
}

// F4 and the mapping item open the mapping sheet, F5 and the advanced map item
// the advanced sheet; so do the welcome page's two buttons.
TEST_F(MappingPage, MenusAndWelcomeButtonsOpenTheirSheet) {
  TMainForm& w = open_window();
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
    // The page is built when first opened.
    auto* tabs = w.TabAdjustment->findChild<QTabWidget*>("PageControlNastawy");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), c.sheet);
  }
  // The map edit menu on the 16-cell grid, the 3D window menu on the 16 x 8 one.
  EXPECT_EQ(page_of(w).StringGridMapa2D->popupMenu(), w.PopupMenuMapEdit);
  EXPECT_EQ(page_of(w).StringGridMapa->popupMenu(), w.PopupMenuMap3D);
}

// The map menu opens only where its graph item can show a curve: not on the
// mapping sheet's 16-cell grid, which no curve window shows.
TEST_F(MappingPage, TheMapMenuOpensOnlyWhereItsItemCanAct) {
  TMainForm& w = open_window();
  w.build_pages();  // the pages of the grids
  const struct {
    const char* grid;
    bool offered;
  } cases[] = {{"StringGridMapa2D", false}, {"StringGridDiffPEnr", true}, {"StringGridMapTempGaz", true}};
  for (const auto& c : cases) {
    auto* grid = w.findChild<TStringGrid*>(c.grid);
    ASSERT_NE(grid, nullptr) << c.grid;
    // As the grid's right button opens it.
    w.PopupMenuMapEdit->popupFor(grid, grid->mapToGlobal(QPoint(2, 2)));
    EXPECT_EQ(w.PopupMenuMapEdit->isVisible(), c.offered) << c.grid;
    EXPECT_EQ(w.MenuShowGraphMap->isVisible(), c.offered) << c.grid;
    w.PopupMenuMapEdit->hide();
  }
}

// ---------------------------------------------------------------------------
// What the edits send.

// Connecting and showing both sheets writes none of the page's settings,
// even where the image holds them beyond what the spins show (the test
// image's main enrichment, idle correction and work pressure all are).
TEST_F(MappingPage, ShowingThePageWritesNoneOfItsSettings) {
  start_sim();
  const ecu_sim::param_image before = sim->image();
  TMainForm& w = open_connected();
  press(Qt::Key_F5);
  press(Qt::Key_F4);
  wait_poll_ticks(w, 3);
  // Shown as the controller holds it and marked, not as the spin's limit.
  EXPECT_GT(page_of(w).AbNumSpinWzbogacenieGlowne->value(), 50);
  EXPECT_TRUE(page_of(w).AbNumSpinWzbogacenieGlowne->outOfRange());
  const auto image = sim->image();
  for (const unsigned word : {0x154u, 0x13Au, 0x164u}) {  // enrichment, idle correction, work pressure
    for (const frame_t& f : sim->frames())
      EXPECT_FALSE(f.bytes[0] == (0xD1 | ((word / 2) >> 8)) && f.bytes[1] == ((word / 2) & 0xFF)) << std::hex << word;
    EXPECT_EQ(std::pair(image[word], image[word + 1]), std::pair(before[word], before[word + 1])) << std::hex << word;
  }
  // Leaving the spin that shows a figure beyond its range writes nothing either.
  mapping_page_t& p = page_of(w);
  p.AbNumSpinWzbogacenieGlowne->editor()->setFocus();
  p.AbNumSpinOffsetGlowny->editor()->setFocus();
  wait_poll_ticks(w, 2);
  EXPECT_EQ(sim->image(), before);
  // What the fitter types in a spin goes to the controller.
  for (const auto& [spin, text] : {std::pair{p.AbNumSpinWzbogacenieGlowne, "12"},
                                   std::pair{p.AbNumSpinOffsetGlowny, "0.5"},
                                   std::pair{p.AbNumSpinCisnieniePracy, "1.25"}}) {
    spin->editor()->selectAll();
    QTest::keyClicks(spin->editor(), text);
    QTest::keyClick(spin->editor(), Qt::Key_Return);
  }
  EXPECT_EQ(drv::get_main_enrichment(), 12);
  EXPECT_NEAR(static_cast<double>(drv::get_main_offset()), 0.5, 0.01);
  EXPECT_NEAR(static_cast<double>(drv::get_work_pressure()), 1.25, 0.001);
  expect_controller_has_our_image();
}

// The value dialog as the user answers it: action, value, Modify Neighbours, OK.
void answer_dialog(mapping_page_t& p, int action, int value, bool neighbours) {
  p.hooks.show_modal = [=](QDialog* d) {
    auto* f = static_cast<TModifyValueForm*>(d);
    f->ListBoxSelectOpt->setCurrentRow(action);
    f->CheckBoxModifyNeighbours->setChecked(neighbours);
    f->EditValue->setText(QString::number(value));
    return 1;
  };
}

// The pixel of the correction graph at (ms, %), as the graph stands now.
QPoint graph_pixel(mapping_page_t& p, long double ms, long double pct) {
  p.PaintBoxMapowanie->repaint();
  const spoint2d_t s = p.map_2d.correction_plot.to_screen(rpoint2d_t(ms, pct));
  return {s.x(), s.y()};
}

std::array<std::int32_t, 16> map_cells() {
  std::array<std::int32_t, 16> v{};
  for (unsigned i = 1; i <= 16; ++i) v[i - 1] = drv::get_map_correction(i);
  return v;
}

// Breakpoints 1..16 at 1..16 ms: a sane axis for the graph's cell search.
void set_plain_axis(TMainForm& w) {
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, i);
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
}

TEST_F(MappingPage, EditsOfThe16CellMapReachTheController) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  set_plain_axis(w);
  TStringGrid* g = p.StringGridMapa2D;
  const auto select = [&](int first, int last) { g->setSelection({first - 1, 1, last - 1, 1}); };
  const auto enter = [&] { QTest::keyClick(g, Qt::Key_Return); };
  using cells_t = std::array<std::int32_t, 16>;
  // The smoothing's own arithmetic is the mapping logic's (tested there).
  const auto smoothed = [](const cells_t& c) {
    std::array<long double, 16> v{};
    for (int i = 0; i < 16; ++i) v[i] = c[i];
    smooth_map_2d(v);
    cells_t out{};
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::int32_t>(v[i]);
    return out;
  };
  struct case_t {
    const char* what;
    std::function<void()> act;
    cells_t want;
  };
  const case_t cases[] = {
      {"SET TO 0 on all", [&] { select(1, 16); answer_dialog(p, 0, 0, false); enter(); }, {}},
      {"ADD/SUB 10 spread from cell 8",
       [&] { select(8, 8); answer_dialog(p, 1, 10, true); enter(); },
       {0, 0, 0, 0, 1, 2, 5, 10, 5, 2, 1, 0, 0, 0, 0, 0}},
      {"ADD/SUB -5 spread from cells 1..2",
       [&] { select(1, 2); answer_dialog(p, 1, -5, true); enter(); },
       {-5, -5, -2, -1, 1, 2, 5, 10, 5, 2, 1, 0, 0, 0, 0, 0}},
      {"ADD/SUB 0 does nothing", [&] { select(1, 16); answer_dialog(p, 1, 0, false); enter(); },
       {-5, -5, -2, -1, 1, 2, 5, 10, 5, 2, 1, 0, 0, 0, 0, 0}},
      {"ADD/SUB BY % 10 on cells 12..13", [&] { select(12, 13); answer_dialog(p, 2, 10, false); enter(); },
       {-5, -5, -2, -1, 1, 2, 5, 10, 5, 2, 1, 4, 4, 0, 0, 0}},
      {"Shift and main minus on all",
       [&] { select(1, 16); QTest::keyClick(g, Qt::Key_Minus, Qt::ShiftModifier); },
       {-10, -10, -7, -6, -4, -3, 0, 5, 0, -3, -4, -1, -1, -5, -5, -5}},
      {"numeric-pad plus on 14..16",
       [&] { select(14, 16); QTest::keyClick(g, Qt::Key_Plus, Qt::KeypadModifier); },
       {-10, -10, -7, -6, -4, -3, 0, 5, 0, -3, -4, -1, -1, -4, -4, -4}},
      {"+5 button on 1..2", [&] { select(1, 2); p.ButtonPlus5->click(); },
       {-5, -5, -7, -6, -4, -3, 0, 5, 0, -3, -4, -1, -1, -4, -4, -4}},
      {"-1 button on 3", [&] { select(3, 3); p.ButtonMinus1->click(); },
       {-5, -5, -8, -6, -4, -3, 0, 5, 0, -3, -4, -1, -1, -4, -4, -4}},
      // Halfway between whole percents, so that a pixel's rounding stays inside.
      {"graph click at 3.7 ms, 12.5 %",
       [&] { QTest::mouseClick(p.PaintBoxMapowanie, Qt::LeftButton, {}, graph_pixel(p, 3.7L, 12.5L)); },
       {-5, -5, -8, 12, -4, -3, 0, 5, 0, -3, -4, -1, -1, -4, -4, -4}},
      {"drag on the graph from 5.5 ms at 20 % to 7.5 ms at 30 %",
       [&] {
         const QPoint from = graph_pixel(p, 5.5L, 20.5L), to = graph_pixel(p, 7.5L, 30.5L);
         QTest::mousePress(p.PaintBoxMapowanie, Qt::LeftButton, {}, from);
         QMouseEvent move(QEvent::MouseMove, QPointF(to), p.PaintBoxMapowanie->mapToGlobal(QPointF(to)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(p.PaintBoxMapowanie, &move);
         QTest::mouseRelease(p.PaintBoxMapowanie, Qt::LeftButton, {}, to);
       },
       {-5, -5, -8, 12, -4, 20, 0, 30, 0, -3, -4, -1, -1, -4, -4, -4}},
      {"graph click at -44 % gives -40",
       [&] { QTest::mouseClick(p.PaintBoxMapowanie, Qt::LeftButton, {}, graph_pixel(p, 3.7L, -44L)); },
       {-5, -5, -8, -40, -4, 20, 0, 30, 0, -3, -4, -1, -1, -4, -4, -4}},
      {"smooth", [&] { p.ButtonMapowanieSmooth->click(); }, smoothed({-5, -5, -8, -40, -4, 20, 0, 30, 0, -3, -4, -1, -1, -4, -4, -4})},
      {"SET TO 7 on all", [&] { select(1, 16); answer_dialog(p, 0, 7, false); enter(); }, cells_t{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
      {"smoothing an even map changes nothing", [&] { p.ButtonMapowanieSmooth->click(); },
       cells_t{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
  };
  // The graph has been painted once, so that its transform is known.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.map_2d.correction_plot.scale_x != 0; }, 30000));
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const cells_t before = map_cells();
    sim->clear_frames();
    c.act();
    EXPECT_EQ(map_cells(), c.want);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(g->cells(i, 1), QString::fromStdString(platform::format_float("+#0;-#0;0", c.want[i]))) << i;
    // Each changed cell cost one write frame; unchanged cells none.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (unsigned i = 1; i <= 16; ++i)
        if (sim_cell(sim->image(), map_base + i) != c.want[i - 1]) return false;
      return true;
    }, 30000));
    const auto log = sim->frames();
    for (unsigned i = 1; i <= 16; ++i)
      EXPECT_EQ(byte_writes(log, map_base + i).size(), before[i - 1] != c.want[i - 1] ? 1u : 0u) << i;
  }
  expect_controller_has_our_image();
}

// A key and a graph click that come in while a link operation waits are held
// and carried out after it, each on what it was at the time.
TEST_F(MappingPage, HeldKeysAndClicksAreCarriedOutAfterwards) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  set_plain_axis(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.map_2d.correction_plot.scale_x != 0; }, 30000));
  std::vector<std::function<void()>> held;
  const auto run_now = p.hooks.run;
  p.hooks.run = [&](const std::function<void()>& f) { held.push_back(f); };
  const std::array<std::int32_t, 16> before = map_cells();
  p.StringGridMapa2D->setSelection({0, 1, 1, 1});
  QTest::keyClick(p.StringGridMapa2D, Qt::Key_Plus, Qt::KeypadModifier);
  // The click means the point it was made on, whatever the graph shows later.
  QTest::mouseClick(p.PaintBoxMapowanie, Qt::LeftButton, {}, graph_pixel(p, 9.5L, 33.5L));
  // Meanwhile the window grows and the graph is drawn at its new size.
  const int width = p.PaintBoxMapowanie->width();
  w.resize(w.size() + QSize(300, 150));
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.PaintBoxMapowanie->width() > width; }, 30000));
  p.PaintBoxMapowanie->repaint();
  EXPECT_EQ(map_cells(), before);
  p.hooks.run = run_now;
  for (const auto& f : held) f();
  std::array<std::int32_t, 16> want = before;
  want[0] = std::clamp(want[0] + 1, -40, 80);
  want[1] = std::clamp(want[1] + 1, -40, 80);
  want[9] = 33;  // 9.5 ms lies in cell 10 of the 1..16 ms axis
  EXPECT_EQ(map_cells(), want);
  expect_controller_has_our_image();
}

// "calculate map": the question with the proposal on show; No writes nothing,
// Yes clears the learned gas samples and then writes the proposal.
TEST_F(MappingPage, ACalculatedMapIsWrittenOnlyAfterYes) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  set_plain_axis(w);
  answer_dialog(p, 0, 0, false);
  p.StringGridMapa2D->setSelection({0, 1, 15, 1});
  QTest::keyClick(p.StringGridMapa2D, Qt::Key_Return);  // a zero map to start from
  // Bin 9 (0.306 bar) 4.0 ms on petrol, 5.0 on gas; bins 12 and 20 likewise.
  learn(9, 4.0L, 5.0L);
  learn(12, 6.0L, 6.6L);
  learn(20, 8.0L, 9.0L);
  const std::optional<map_proposal_t> want = calculate_map(map_calc_input_from_link());
  ASSERT_TRUE(want);
  bool shown_with_proposal = false;
  struct presenter_t final : platform::msgbox_presenter_t {
    answering_presenter_t& inner;
    std::function<void()> on_show;
    presenter_t(answering_presenter_t& i, std::function<void()> f) : inner(i), on_show(std::move(f)) {}
    std::int32_t show(const std::string& c, const std::string& t, std::uint32_t s) override {
      on_show();
      return inner.show(c, t, s);
    }
  } presenter(boxes, [&] { shown_with_proposal = p.map_2d.proposal_ready; });
  platform::set_msgbox_presenter(&presenter);

  sim->clear_frames();
  boxes.answers = {platform::id_no};
  p.ButtonCallculateMap->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Calculating map");
  EXPECT_EQ(boxes.shown[0].style, platform::mb_yesno | platform::mb_iconwarning);
  EXPECT_TRUE(shown_with_proposal);
  EXPECT_FALSE(p.map_2d.proposal_ready);
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(frames_of_command(0x5C).empty());
  for (unsigned i = 1; i <= 16; ++i) EXPECT_TRUE(byte_writes(sim->frames(), map_base + i).empty()) << i;
  EXPECT_TRUE(drv::has_mapping_sample(drv::mapping_table_index(9, 0), false));

  sim->clear_frames();
  boxes.answers = {platform::id_yes};
  p.ButtonCallculateMap->click();
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (unsigned i = 1; i <= 16; ++i)
    EXPECT_EQ(drv::get_map_correction(i), static_cast<std::int32_t>((*want)[i])) << i;
  EXPECT_FALSE(drv::has_mapping_sample(drv::mapping_table_index(9, 0), false));
  EXPECT_TRUE(drv::has_mapping_sample(drv::mapping_table_index(9, 0), true));
  expect_controller_has_our_image();
  // The controller forgot its gas samples before the first cell was written.
  const auto log = sim->frames();
  const auto clear = std::find_if(log.begin(), log.end(), [](const frame_t& f) { return f.bytes[0] == 0x5C; });
  ASSERT_NE(clear, log.end());
  for (unsigned i = 1; i <= 16; ++i)
    for (const frame_t& f : byte_writes(log, map_base + i)) EXPECT_GT(f.t_us, clear->t_us) << i;
  platform::set_msgbox_presenter(&boxes);
}

// The 16 x 8 map: presets, smoothing, the value dialog's spreading and the
// step buttons, each checked in the controller's image.
TEST_F(MappingPage, EditsOfThe16x8MapReachTheController) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  press(Qt::Key_F5);
  TStringGrid* g = p.StringGridMapa;
  const auto adv = [] {
    std::array<std::array<std::int32_t, 8>, 16> v{};
    for (unsigned r = 1; r <= 16; ++r)
      for (unsigned c = 1; c <= 8; ++c) v[r - 1][c - 1] = drv::get_adv_map_correction(r, c);
    return v;
  };
  const auto controller_has = [&] {
    const auto image = sim->image();
    const auto ours = adv();
    for (unsigned r = 1; r <= 16; ++r)
      for (unsigned c = 1; c <= 8; ++c)
        if (sim_cell(image, adv_map_base + (r - 1) * 8 + (c - 1)) != ours[r - 1][c - 1]) return false;
    return true;
  };

  // "LOW FLOW", then the list shows its title again.
  p.ComboBoxMapReset->setCurrentIndex(1);
  const adv_map_preset_t* low = adv_map_preset(1);
  ASSERT_NE(low, nullptr);
  for (unsigned r = 1; r <= 16; ++r)
    for (unsigned c = 1; c <= 8; ++c)
      EXPECT_EQ(drv::get_adv_map_correction(r, c), low->percent[r - 1][c - 1]) << r << "," << c;
  EXPECT_EQ(p.ComboBoxMapReset->currentIndex(), 0);
  ASSERT_TRUE(QTest::qWaitFor(controller_has, 30000));

  // "0", then +40 on one cell away from the edges, then smoothing.
  p.ComboBoxMapReset->setCurrentIndex(5);
  g->setSelection({4, 8, 4, 8});
  answer_dialog(p, 0, 40, false);
  QTest::keyClick(g, Qt::Key_Return);
  // The simulator takes the frames a moment after they are sent: the count
  // below starts once it has every write before the smoothing.
  ASSERT_TRUE(QTest::qWaitFor(controller_has, 60000));
  sim->clear_frames();
  p.ButtonMapSmooth->click();
  auto m = adv();
  EXPECT_EQ(m[7][3], 36);
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc) {
      const int ring = std::max(std::abs(dr), std::abs(dc));
      const bool corner = std::abs(dr) == 2 && std::abs(dc) == 2;
      const int want = ring == 0 ? 36 : ring == 1 ? 4 : corner ? 0 : 1;
      EXPECT_EQ(m[7 + dr][3 + dc], want) << dr << "," << dc;
    }
  ASSERT_TRUE(QTest::qWaitFor(controller_has, 30000));
  // Only the 21 changed cells were sent.
  std::size_t writes = 0;
  const auto log = sim->frames();
  for (unsigned k = 0; k < 128; ++k) writes += byte_writes(log, adv_map_base + k).size();
  EXPECT_EQ(writes, 21u);

  // ADD/SUB -10 spread from one cell in the zero map: -10, -5, -2, -1 rings.
  p.ComboBoxMapReset->setCurrentIndex(5);
  g->setSelection({4, 8, 4, 8});
  answer_dialog(p, 1, -10, true);
  QTest::keyClick(g, Qt::Key_Return);
  m = adv();
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 8; ++c) {
      const int ring = std::max(std::abs(r - 8), std::abs(c - 4));
      const int want = ring == 0 ? -10 : ring == 1 ? -5 : ring == 2 ? -2 : ring == 3 ? -1 : 0;
      EXPECT_EQ(m[r - 1][c - 1], want) << r << "," << c;
    }

  // The step buttons and keys on a selection that takes in the headers
  // (column 0, row 0): only map cells are written.
  g->setSelection({1, 1, 2, 2});
  p.ButtonInc5->click();
  EXPECT_EQ(adv()[0][0], 5);
  EXPECT_EQ(adv()[1][1], 5);
  QTest::keyClick(g, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(adv()[0][0], 4);
  ASSERT_TRUE(QTest::qWaitFor(controller_has, 30000));
  expect_controller_has_our_image();
}

// The axis-edit mode: one mode for both sheets; the presets fill the headers
// and leaving the mode stores them and clears the learned grids; a replaced
// image leaves the mode without storing anything.
TEST_F(MappingPage, AxisEditModeStoresThePresetBreakpoints) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  // A controller with a known rpm signal (the test image's byte is none).
  drv::set_rpm_type(2);
  press(Qt::Key_F5);
  p.CheckBoxModPchar->click();
  EXPECT_TRUE(p.axis_edit);
  EXPECT_TRUE(p.CheckBoxMap2DModCharPt->isChecked());
  EXPECT_EQ(p.StringGridMapa->fixedRows(), 0);
  EXPECT_EQ(p.StringGridMapa->fixedCols(), 0);
  EXPECT_EQ(p.StringGridMapa2D->fixedRows(), 0);
  EXPECT_FALSE(p.PaintBoxMap2Din3D->isVisibleTo(p.PanelMapAdj));
  EXPECT_FALSE(p.ButtonCallculateMap->isVisibleTo(p.PanelMapowaniePrzyciski));
  EXPECT_TRUE(p.ComboBoxRpmDefs->isVisibleTo(p.PanelMapAdj));
  EXPECT_TRUE(p.ComboBoxMap2DInjTDefs->isVisibleTo(p.PanelMapowaniePrzyciski));

  const inj_time_preset_t* inj = inj_time_preset(8);  // "1.0-16"
  const rpm_preset_t* rpm = rpm_preset(8);            // "1000-8000"
  ASSERT_TRUE(inj && rpm);
  p.ComboBoxInjTdefs->setCurrentIndex(8);
  p.ComboBoxRpmDefs->setCurrentIndex(8);
  EXPECT_EQ(p.ComboBoxMap2DInjTDefs->currentIndex(), 8);
  EXPECT_EQ(p.StringGridMapa2D->cells(15, 0), QString("16.0"));
  EXPECT_EQ(p.StringGridMapa->cells(0, 16), QString("16.0"));
  EXPECT_EQ(p.StringGridMapa->cells(8, 0), QString("8000"));
  for (int sheet : {1, 0}) {
    p.show_sheet(sheet);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + QString("/mapping_axis_edit_%1.png").arg(sheet)));
  }

  // A header cell of the 16-cell grid opens its editor; what is typed there
  // shows in the advanced grid's header too, and Enter opens no dialog.
  p.hooks.show_modal = [](QDialog*) {
    ADD_FAILURE() << "the value dialog opened in the axis-edit mode";
    return 0;
  };
  p.show_sheet(0);
  TStringGrid* g2 = p.StringGridMapa2D;
  const TRect r = g2->cellRect(2, 0);
  QTest::mouseClick(g2->viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ASSERT_NE(g2->inplaceEditor(), nullptr);
  ASSERT_TRUE(g2->inplaceEditor()->isVisible());
  g2->inplaceEditor()->selectAll();
  QTest::keyClicks(g2->inplaceEditor(), "4.5");
  QTest::keyClick(g2->inplaceEditor(), Qt::Key_Return);
  EXPECT_EQ(g2->cells(2, 0), QString("4.5"));
  EXPECT_EQ(p.StringGridMapa->cells(0, 3), QString("4.5"));
  p.show_sheet(1);

  // A replaced image drops what was typed.
  sim->clear_frames();
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  EXPECT_FALSE(p.axis_edit);
  EXPECT_FALSE(p.CheckBoxModPchar->isChecked());
  wait_poll_ticks(w, 2);
  EXPECT_TRUE(frames_of_command(0x5D).empty());
  EXPECT_NE(p.StringGridMapa->cells(8, 0), QString("8000"));

  // Typed again, and stored on leaving the mode.
  p.CheckBoxMap2DModCharPt->click();
  ASSERT_TRUE(p.axis_edit);
  p.ComboBoxInjTdefs->setCurrentIndex(8);
  p.ComboBoxRpmDefs->setCurrentIndex(8);
  sim->clear_frames();
  p.CheckBoxModPchar->click();
  EXPECT_FALSE(p.axis_edit);
  for (unsigned i = 1; i <= 16; ++i)
    EXPECT_NEAR(static_cast<double>(drv::get_inj_time_axis(i)), static_cast<double>(inj->ms[i - 1]), 0.05) << i;
  for (unsigned c = 1; c <= 8; ++c) EXPECT_NEAR(drv::get_rpm_axis(c), rpm->rpm[c - 1], 10.0) << c;
  EXPECT_EQ(p.StringGridMapa->fixedRows(), 1);
  EXPECT_EQ(p.StringGridMapa->cells(0, 16), QString("16.0"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frames_of_command(0x5E).empty(); }, 30000));
  EXPECT_FALSE(frames_of_command(0x5D).empty());
  expect_controller_has_our_image();
}

// Leaving the axis-edit mode stores only the breakpoints the fitter changed.
// Breakpoints between the tenths the headers show (2.25 ms shown as "2.2")
// keep the controller's value when nothing is typed, and the learned grids are
// kept; one typed breakpoint is stored alone, and then the grids are cleared.
TEST_F(MappingPage, AxisEditModeStoresOnlyTheChangedBreakpoints) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  drv::set_rpm_type(2);
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, 0.25 + i);
  for (unsigned c = 1; c <= 8; ++c) drv::set_rpm_axis(c, 1000 * c);
  w.priv->change_mask |= change_bit::image_replaced;  // the headers show the new axes
  w.update_all();
  expect_controller_has_our_image();
  std::vector<long double> inj_before;
  std::vector<std::uint32_t> rpm_before;
  for (unsigned i = 0; i <= 16; ++i) inj_before.push_back(drv::get_inj_time_axis(i));
  for (unsigned c = 0; c <= 8; ++c) rpm_before.push_back(drv::get_rpm_axis(c));
  const auto writes = [&] {
    std::vector<frame_t> out;
    for (const frame_t& f : sim->frames())
      if ((f.bytes[0] >= 0xC1 && f.bytes[0] <= 0xC3) || (f.bytes[0] >= 0xD1 && f.bytes[0] <= 0xD3)) out.push_back(f);
    return out;
  };

  // Ticked and unticked, on either sheet: nothing written, nothing cleared.
  for (int sheet : {0, 1}) {
    p.show_sheet(sheet);
    sim->clear_frames();
    p.CheckBoxModPchar->click();
    ASSERT_TRUE(p.axis_edit);
    p.CheckBoxModPchar->click();
    ASSERT_FALSE(p.axis_edit);
    wait_poll_ticks(w, 3);
    EXPECT_TRUE(writes().empty()) << "sheet " << sheet;
    EXPECT_TRUE(frames_of_command(0x5D).empty()) << "sheet " << sheet;
    EXPECT_TRUE(frames_of_command(0x5E).empty()) << "sheet " << sheet;
    for (unsigned i = 0; i <= 16; ++i) EXPECT_EQ(drv::get_inj_time_axis(i), inj_before[i]) << i;
    for (unsigned c = 0; c <= 8; ++c) EXPECT_EQ(drv::get_rpm_axis(c), rpm_before[c]) << c;
  }

  // Breakpoint 3 typed on the 16-cell sheet: that word alone, then the clears.
  p.show_sheet(0);
  p.CheckBoxModPchar->click();
  ASSERT_TRUE(p.axis_edit);
  TStringGrid* g2 = p.StringGridMapa2D;
  const TRect r = g2->cellRect(2, 0);
  QTest::mouseClick(g2->viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ASSERT_NE(g2->inplaceEditor(), nullptr);
  g2->inplaceEditor()->selectAll();
  QTest::keyClicks(g2->inplaceEditor(), "3.5");
  QTest::keyClick(g2->inplaceEditor(), Qt::Key_Return);
  sim->clear_frames();
  p.CheckBoxModPchar->click();
  ASSERT_FALSE(p.axis_edit);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frames_of_command(0x5E).empty(); }, 30000));
  EXPECT_EQ(frames_of_command(0x5D).size(), 1u);
  EXPECT_EQ(writes().size(), 1u);
  EXPECT_NEAR(static_cast<double>(drv::get_inj_time_axis(3)), 3.5, 0.005);
  for (unsigned i = 0; i <= 16; ++i)
    if (i != 3) {
      EXPECT_EQ(drv::get_inj_time_axis(i), inj_before[i]) << i;
    }
  expect_controller_has_our_image();
}

// ---------------------------------------------------------------------------
// The graphs follow the live frames and a replayed drive.

// Counts the paints a widget gets.
struct paints_t : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST_F(MappingPage, GraphsFollowTheLiveFramesOfAnAnimatingController) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_connected({1000, 768});
  mapping_page_t& p = page_of(w);
  paints_t big, small;
  p.PaintBoxMapowanie->installEventFilter(&big);
  p.PaintBoxMap2Din3D->installEventFilter(&small);
  p.show_sheet(0);
  wait_poll_ticks(w, 12);
  // The trace holds the last ten live points, the newest the live reading.
  ASSERT_EQ(p.map_23d.live_trace.size(), 10u);
  const rpoint2d_t last = p.map_23d.live_trace.back();
  EXPECT_DOUBLE_EQ(static_cast<double>(last.x()), static_cast<double>(drv::get_ref_inj_time(true)));
  EXPECT_DOUBLE_EQ(static_cast<double>(last.y()), static_cast<double>(drv::get_manifold_pressure()));
  EXPECT_EQ(p.live_inj_cell, drv::inj_time_cell_now(true, 1, true));
  EXPECT_EQ(p.live_inj_row, std::min(p.live_inj_cell, 16));
  EXPECT_EQ(p.live_rpm_col, drv::rpm_cell_now(false));
  // The learned samples stream in with the frames.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.map_2d.petrol_table.samples.empty(); }, 60000));
  // Every fresh frame repaints the shown graph (the other sheet's stays hidden).
  const int painted = big.count;
  wait_poll_ticks(w, 5);
  EXPECT_GE(big.count - painted, 3);
  EXPECT_EQ(p.map_2d.graph_bitmap.size(), p.PaintBoxMapowanie->size());
  p.show_sheet(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return small.count > 0; }, 30000));
  EXPECT_EQ(p.map_23d.graph_bitmap.size(), p.PaintBoxMap2Din3D->size());
  // The hidden sheet's graph keeps no pictures.
  EXPECT_TRUE(p.map_2d.graph_bitmap.isNull());
  EXPECT_TRUE(p.map_2d.plots_store.isNull());
  // Shown again, it draws them anew; the other sheet's go.
  p.show_sheet(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.map_2d.graph_bitmap.size() == p.PaintBoxMapowanie->size(); }, 30000));
  EXPECT_TRUE(p.map_23d.graph_bitmap.isNull());
  p.show_sheet(1);
  // The zoomed window has found its centre near the live point.
  EXPECT_GE(p.map_23d.live_mark.x(), 0);
  EXPECT_GE(p.map_23d.live_mark.y(), 0);
}

TEST_F(MappingPage, GraphsFollowAReplayedDrive) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  // Record a short drive, then disconnect.
  drv::drv_exp::clear();
  for (int k = 0; k < 20; ++k) {
    wait_poll_ticks(w, 1);
    drv::drv_exp::capture();
  }
  w.MenuDisconnectClick();
  ASSERT_FALSE(drv::is_online());
  EXPECT_EQ(p.map_23d.live_trace.size(), 1u);  // the reset leaves the bottom corner alone
  EXPECT_FALSE(p.ButtonCallculateMap->isEnabled());

  // Play it: loaded and playing, the image left alone.
  w.priv->trip_flags = trip_flag::loaded | trip_flag::playing | trip_flag::viz_only;
  w.priv->trip_index = 0;
  w.priv->change_mask |= change_bit::recording_loaded;
  w.update_all();
  EXPECT_TRUE(p.ButtonCallculateMap->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->trip_index >= 12; }, 60000));
  w.priv->trip_flags &= static_cast<std::uint8_t>(~trip_flag::playing);
  const std::uint32_t shown = w.priv->trip_index - 1;
  ASSERT_TRUE(drv::drv_exp::restore(shown, true));  // the blocks as the last replayed sample left them
  ASSERT_EQ(p.map_23d.live_trace.size(), 10u);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.map_23d.live_trace.back().y()),
                   static_cast<double>(drv::get_manifold_pressure()));
  std::size_t learned = 0;
  for (unsigned i = 0; i < 64; ++i) learned += drv::has_mapping_sample(i, true);
  EXPECT_EQ(p.map_2d.petrol_table.samples.size(), learned);
  // With a recording loaded the live point stands at the recorded reading.
  const mapping_view_t view = mapping_view_from_link(true, p.live_inj_cell);
  EXPECT_TRUE(view.live);
  EXPECT_DOUBLE_EQ(static_cast<double>(view.manifold_pressure), static_cast<double>(drv::get_manifold_pressure()));
}

// The area one control's paints covered, summed over its paints.
struct box_paints_t : QObject {
  QWidget* box = nullptr;
  double area = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o == box)
      for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) area += double(r.width()) * r.height();
    return false;
  }
};

// At every poll the mapping graph repaints only what changed, mostly where
// the live point was and is, and the screen shows what the whole graph drawn
// at once shows.
TEST_F(MappingPage, APollRepaintsWhatChangedOfTheGraphAndTheScreenShowsTheWholeGraph) {
  start_sim();
  TMainForm& w = open_still();  // the whole window on the test's screen
  mapping_page_t& p = page_of(w);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  ASSERT_TRUE(settled(counter));
  box_paints_t box;
  box.box = p.PaintBoxMapowanie;
  restless_drive_t drive;
  drive.in.fuel = ecu_sim::fuel_mode::gas;
  constexpr int polls = 8;
  for (int k = 0; k < polls; ++k) {
    qApp->installEventFilter(&box);
    drive.poll(p);
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&box);
    // The graph as the screen shows it, and drawn whole by the grab, which
    // paints every widget afresh.
    const QRect graph(p.PaintBoxMapowanie->mapTo(&w, QPoint(0, 0)), p.PaintBoxMapowanie->size());
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), whole.size());
    EXPECT_TRUE(screen.copy(graph) == whole.copy(graph)) << k;
  }
  const double box_area = double(p.PaintBoxMapowanie->width()) * p.PaintBoxMapowanie->height();
  EXPECT_GT(box.area, 0);
  EXPECT_LT(box.area, 0.5 * polls * box_area);
  // The engine driven on faster between polls: as the live cell and the
  // pressure band move, each such poll repaints what their marks on the
  // scales cover, not whole strips of the graph, and the screen shows the
  // whole graph.
  // An axis the engine's working point crosses as it drives.
  const inj_time_preset_t* inj = inj_time_preset(6);
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, static_cast<double>(inj->ms[i - 1]));
  drive.poll(p);
  ASSERT_TRUE(settled(counter));
  int cell_moves = 0, band_moves = 0;
  for (int k = 0; k < 400 && (cell_moves < 3 || band_moves < 3); ++k) {
    const std::int32_t cell = p.live_inj_cell;
    const long double band = live_band(drv::get_manifold_pressure(), drv::get_turbo()).base;
    box.area = 0;
    qApp->installEventFilter(&box);
    drive.poll(p, 4);
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&box);
    const bool cell_moved = p.live_inj_cell != cell;
    const bool band_moved = live_band(drv::get_manifold_pressure(), drv::get_turbo()).base != band;
    if (!cell_moved && !band_moved) continue;
    cell_moves += cell_moved;
    band_moves += band_moved;
    const QRect graph(p.PaintBoxMapowanie->mapTo(&w, QPoint(0, 0)), p.PaintBoxMapowanie->size());
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(screen.copy(graph) == whole.copy(graph)) << k;
    EXPECT_LT(box.area, 0.06 * box_area) << k;
  }
  EXPECT_GE(cell_moves, 3);
  EXPECT_GE(band_moves, 3);
  qApp->removeEventFilter(&counter);
}

// The advanced map graph on the screen is the graph composed afresh after
// every poll: while its window follows the engine (drawn whole) and while the
// window holds and only the live dot moves (only where the dot was and is
// repainted).
TEST_F(MappingPage, TheAdvancedMapGraphOnTheScreenIsTheWholeGraphAfterEachPoll) {
  start_sim();
  TMainForm& w = open_still();
  mapping_page_t& p = page_of(w);
  p.show_sheet(1);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  ASSERT_TRUE(settled(counter));
  box_paints_t box;
  TPaintBox* const graph_box = p.PaintBoxMap2Din3D;
  box.box = graph_box;
  const double box_area = double(graph_box->width()) * graph_box->height();
  restless_drive_t drive;
  drive.in.fuel = ecu_sim::fuel_mode::gas;
  for (unsigned b = 4; b < 30; ++b) learn(b, 1.2L + b * 0.3L, 1.3L + b * 0.34L);
  const auto screen_shows_the_whole_graph = [&](int poll) {
    const QRect graph(graph_box->mapTo(&w, QPoint(0, 0)), graph_box->size());
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    map_23d_t whole = p.map_23d;
    whole.let_pictures_go();
    const bool loaded = p.hooks.trip_flags && (p.hooks.trip_flags() & trip_flag::loaded);
    ASSERT_TRUE(p.hooks.metrics);
    paint_adv_map_graph(whole, p.map_2d, mapping_view_from_link(loaded, p.live_inj_cell),
                        p.hooks.metrics(graph_box, "Settings"), p.graph_texts, graph_box->font(), graph_box->size());
    EXPECT_TRUE(screen.copy(graph) == whole.graph_bitmap.convertToFormat(QImage::Format_RGB32)) << poll;
  };
  for (int k = 0; k < 12; ++k) {
    drive.poll(p);
    ASSERT_TRUE(settled(counter));
    screen_shows_the_whole_graph(k);
  }
  // A trace so long that a poll's point moves its mean by less than the
  // window follows: the window holds, the live dot goes on moving.
  p.map_23d.live_trace_limit = 1000000;
  p.map_23d.live_trace.insert(p.map_23d.live_trace.begin(), 200000, p.map_23d.live_trace.back());
  drive.poll(p);
  ASSERT_TRUE(settled(counter));
  int dot_moves = 0;
  for (int k = 0; k < 12; ++k) {
    box.area = 0;
    qApp->installEventFilter(&box);
    drive.poll(p);
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&box);
    screen_shows_the_whole_graph(100 + k);
    EXPECT_LT(box.area, 0.25 * box_area) << k;
    dot_moves += box.area > 0;
  }
  EXPECT_GE(dot_moves, 6);
  qApp->removeEventFilter(&counter);
}

// As the engine's working point moves from poll to poll, each sheet's grid
// repaints only where its live mark was and is, and the screen shows what
// the whole grid painted at once shows.
TEST_F(MappingPage, TheGridsLiveMarksMoveAsAWholeRepaintShowsThem) {
  start_sim();
  TMainForm& w = open_still();
  mapping_page_t& p = page_of(w);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  restless_drive_t drive;
  // Axes the engine's working point crosses as it drives.
  drv::set_rpm_type(2);
  const inj_time_preset_t* inj = inj_time_preset(6);
  const rpm_preset_t* rpm = rpm_preset(6);
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, static_cast<double>(inj->ms[i - 1]));
  for (unsigned c = 1; c <= 8; ++c) drv::set_rpm_axis(c, rpm->rpm[c - 1]);
  for (const auto& [sheet, grid] : {std::pair{0, p.StringGridMapa2D}, std::pair{1, p.StringGridMapa}}) {
    p.show_sheet(sheet);
    ASSERT_TRUE(settled(counter));
    int moves = 0;
    for (int k = 0; k < 400 && moves < 6; ++k) {
      const std::pair<std::int32_t, std::int32_t> was{p.live_inj_row, p.live_rpm_col};
      // A few of the engine's frames between two polls: it drives on faster.
      drive.poll(p, 4);
      ASSERT_TRUE(settled(counter));
      const bool moved = sheet == 0 ? p.live_inj_row != was.first
                                    : std::pair{p.live_inj_row, p.live_rpm_col} != was;
      if (!moved) continue;
      ++moves;
      const QRect at(grid->mapTo(&w, QPoint(0, 0)), grid->size());
      const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_TRUE(screen.copy(at) == whole.copy(at)) << sheet << " " << k;
    }
    EXPECT_GE(moves, 3) << sheet;
  }
  qApp->removeEventFilter(&counter);
}

// Whatever a handler changes of what the mapping graph shows reaches the
// screen: after each kind of change, the graph on the screen is the whole
// graph composed afresh from what the page shows then.
TEST_F(MappingPage, EveryChangeOfWhatTheGraphShowsReachesTheScreen) {
  start_sim();
  TMainForm& w = open_still();
  mapping_page_t& p = page_of(w);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  restless_drive_t drive;
  const auto poll = [&] { drive.poll(p); };
  const auto screen_shows_the_whole_graph = [&](const std::string& what) {
    ASSERT_TRUE(settled(counter)) << what;
    QWidget* box = p.PaintBoxMapowanie;
    const QRect graph(box->mapTo(&w, QPoint(0, 0)), box->size());
    const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    map_2d_t whole = p.map_2d;
    whole.let_pictures_go();
    const bool loaded = p.hooks.trip_flags && (p.hooks.trip_flags() & trip_flag::loaded);
    ASSERT_TRUE(p.hooks.metrics);
    paint_mapping_graphs(whole, mapping_view_from_link(loaded, p.live_inj_cell), p.hooks.metrics(box, "Settings"),
                         p.hooks.metrics(box, "LegendCor-"), p.graph_texts, box->font(), box->size());
    EXPECT_TRUE(screen.copy(graph) == whole.graph_bitmap.convertToFormat(QImage::Format_RGB32)) << what;
  };
  // Samples enough for both fits and a proposal.
  for (unsigned b = 4; b < 30; ++b) learn(b, 1.2L + b * 0.3L, 1.3L + b * 0.34L);
  for (int k = 0; k < 80 && !(p.map_2d.petrol_fit_ok && p.map_2d.gas_fit_ok); ++k) poll();
  ASSERT_TRUE(p.map_2d.petrol_fit_ok && p.map_2d.gas_fit_ok);
  screen_shows_the_whole_graph("polls with samples learned");

  // The question of "calculate map" answered no, looked at while it is open.
  struct presenter_t final : platform::msgbox_presenter_t {
    std::function<void()> look;
    std::int32_t show(const std::string&, const std::string&, std::uint32_t) override {
      look();
      return platform::id_no;
    }
  } presenter;
  presenter.look = [&] { screen_shows_the_whole_graph("the proposal while asked"); };
  struct step_t {
    const char* what;
    std::function<void()> make;
  };
  const step_t steps[] = {
      {"the pointer moved and a poll", [&] {
         p.PaintBoxMapowanieMouseMove(p.PaintBoxMapowanie->width() / 3, p.PaintBoxMapowanie->height() / 3);
         poll();
       }},
      {"the proposal answered", [&] {
         platform::set_msgbox_presenter(&presenter);
         p.ButtonCallculateMap->click();
         platform::set_msgbox_presenter(&boxes);
       }},
      {"the map stepped", [&] {
         p.StringGridMapa2D->setSelection(TGridRect{3, 1, 6, 1});
         p.ButtonStepClick(5);
       }},
      {"the petrol samples cleared", [&] { p.ButtonResetBenzClick(); }},
      {"the gas samples cleared", [&] { p.ButtonResetGazClick(); }},
      {"another language", [&] { item("MenuPolish")->trigger(); }},
      {"a larger font", [&] {
         QFont f = p.PaintBoxMapowanie->font();
         f.setPixelSize(QFontInfo(f).pixelSize() + 3);
         p.PaintBoxMapowanie->setFont(f);
       }},
      {"the controller's image replaced", [&] {
         for (unsigned i = 1; i <= 16; ++i) drv::set_map_correction(i, static_cast<std::int32_t>(i) - 8);
         w.priv->change_mask |= change_bit::image_replaced;
         w.update_all();
       }},
      {"a larger window", [&] {
         const QSize extra = w.size() - w.PanelAll->size();
         const int width = p.PaintBoxMapowanie->width();
         w.resize(QSize(880, 740) + extra);  // still all on the test's screen
         ASSERT_TRUE(QTest::qWaitFor([&] { return p.PaintBoxMapowanie->width() > width; }, 30000));
       }},
      {"a poll after all", poll},
  };
  for (const step_t& s : steps) {
    s.make();
    screen_shows_the_whole_graph(s.what);
  }
  qApp->removeEventFilter(&counter);
}

// ---------------------------------------------------------------------------
// Pictures of both sheets, connected with ecu-sim animating and samples learned.

TEST_F(MappingPage, ScreenshotsOfBothSheets) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_connected({1000, 768});
  mapping_page_t& p = page_of(w);
  // A controller as a fitter meets it: sane axes, a set-up map, settings
  // inside the spins' ranges.
  drv::set_rpm_type(2);
  const inj_time_preset_t* inj = inj_time_preset(6);
  const rpm_preset_t* rpm = rpm_preset(6);
  for (unsigned i = 1; i <= 16; ++i) drv::set_inj_time_axis(i, static_cast<double>(inj->ms[i - 1]));
  for (unsigned c = 1; c <= 8; ++c) drv::set_rpm_axis(c, rpm->rpm[c - 1]);
  const std::int32_t map[16] = {14, 12, 10, 8, 7, 6, 5, 4, 4, 3, 2, 2, 1, 0, -1, -2};
  for (unsigned i = 1; i <= 16; ++i) drv::set_map_correction(i, map[i - 1]);
  drv::set_main_enrichment(5);
  drv::set_main_offset(0.2);
  drv::set_work_pressure(1.1);
  p.ComboBoxMapReset->setCurrentIndex(2);  // "MEDIUM FLOW"
  w.priv->change_mask |= change_bit::image_replaced;
  w.update_all();
  // Learned samples enough for both fits; then the learned table holds still
  // while the live point goes on moving.
  for (unsigned b = 4; b < 30; ++b) learn(b, 1.2L + b * 0.3L, 1.3L + b * 0.34L);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.map_2d.petrol_fit_ok && p.map_2d.gas_fit_ok; }, 60000));

  // The question of "calculate map", pictured while it is open.
  struct presenter_t final : platform::msgbox_presenter_t {
    TMainForm& w;
    explicit presenter_t(TMainForm& f) : w(f) {}
    std::int32_t show(const std::string&, const std::string&, std::uint32_t) override {
      page_of(w).PaintBoxMapowanie->repaint();
      w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/mapping_proposal_1000x768.png");
      return platform::id_no;
    }
  } presenter(w);
  platform::set_msgbox_presenter(&presenter);
  p.ButtonCallculateMap->click();
  platform::set_msgbox_presenter(&boxes);

  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    for (int sheet = 0; sheet < 2; ++sheet) {
      p.show_sheet(sheet);
      wait_poll_ticks(w, 3);
      // The pointer over the graph shows its readout.
      if (sheet == 0) p.PaintBoxMapowanieMouseMove(p.PaintBoxMapowanie->width() / 3, p.PaintBoxMapowanie->height() / 3);
      QCoreApplication::sendPostedEvents();
      const QString name = QString("/mapping_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(sheet);
      EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name));
    }
  }
}

// A repaint of several tall parts of the graph (a poll that moves the live
// point and a scale) shows the picture's pixels there, copied on the window
// thread: were a part blended span by span, Qt would hand its rows to the
// painting threads and the window thread would wait for them (a voluntary
// switch).
TEST_F(MappingPage, ARepaintOfSeveralPartsCopiesThePictureWithoutWaitingForThreads) {
  start_sim();
  TMainForm& w = open_connected();
  mapping_page_t& p = page_of(w);
  w.Timer1->stop();
  QWidget* box = p.PaintBoxMapowanie;
  box->repaint();
  const QImage& picture = p.map_2d.graph_bitmap;
  ASSERT_EQ(picture.size(), box->size());
  ASSERT_GT(box->height(), 240);
  const int h = box->height() - 20;
  QRegion parts(QRect(10, 10, 30, h));
  parts += QRect(box->width() / 2, 10, 40, h);
  parts += QRect(box->width() - 50, 10, 40, h / 2);
  ASSERT_GT(parts.rectCount(), 1);
  QImage shown(box->size(), QImage::Format_RGB32);
  const auto render = [&] {
    shown.fill(Qt::magenta);
    box->render(&shown, parts.boundingRect().topLeft(), parts, QWidget::RenderFlags());
  };
  render();  // fonts and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (int k = 0; k < 20; ++k) render();
  EXPECT_LE(switches() - before, 2);
  const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
  for (const QRect& r : parts) EXPECT_TRUE(shown.copy(r) == expected.copy(r)) << r.x() << "," << r.y();
}

}  // namespace
}  // namespace main_window_test
