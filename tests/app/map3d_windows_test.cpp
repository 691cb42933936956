// The 3D windows of the main window against the controller simulator: the
// menu items open them, they rebuild on the change broadcast, follow the
// live operating point and the learned grids, and the buttons clear the
// learned grids on the controller.
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>

#include <optional>

#include "app/auto_detect_form.h"
#include "app/program.h"
#include "link/blocks.h"
#include "link/learned.h"
#include "link/param_image.h"
#include "link/readings.h"
#include "mapping/mapping_page.h"
#include "diag/diag_page.h"
#include "widgets/string_grid.h"
#include "tests/app/main_window_fixture.h"
#include "view3d/gl_control.h"
#include "view3d/obd_map3d_form.h"
#include "link/params.h"

using namespace main_window_test;

namespace {

// A learned hill on both fuels over most of the grid.
void learn_grids() {
  for (unsigned i = 0; i < 128; ++i) {
    const unsigned row = i / 8, col = i % 8;
    const bool learned = row >= 1 && row <= 11 && col <= 6;
    drv::mapping_grid[i] = learned ? static_cast<std::uint8_t>(25 + row * 5 + col * 3) : 0;
    drv::mapping_grid[128 + i] = learned ? static_cast<std::uint8_t>(23 + row * 5 + col * 2) : 0;
  }
}

int coloured_pixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QRgb p = img.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 90) ++n;
    }
  return n;
}

// The cursor a window's showing and its first paint meet.
struct cursor_watch_t : QObject {
  std::optional<Qt::CursorShape> at_show, at_paint;
  bool eventFilter(QObject*, QEvent* e) override {
    const QCursor* c = QGuiApplication::overrideCursor();
    const std::optional<Qt::CursorShape> now = c ? std::optional(c->shape()) : std::nullopt;
    if (e->type() == QEvent::Show && !at_show) at_show = now.value_or(Qt::ArrowCursor);
    if (e->type() == QEvent::Paint && !at_paint) at_paint = now.value_or(Qt::ArrowCursor);
    return false;
  }
};

// A 3D window takes a while to show the first time: the wait cursor stands
// from the menu item until the window has painted, then goes.
TEST_F(MainWindow, A3DWindowShowsTheWaitCursorUntilItHasPainted) {
  TMainForm& w = open_window();
  const struct {
    QAction* item;
    QWidget* window;
  } cases[] = {{w.MenuItemAll3D, w.mapping3d_window()}, {w.MenuItemShow, w.map3d_window(0)},
               {w.MenuItemDiff3D, w.map3d_window(2)}};
  for (const auto& c : cases) {
    const std::string name = c.window->objectName().toStdString();
    cursor_watch_t watch;
    c.window->installEventFilter(&watch);
    for (QWidget* child : c.window->findChildren<QWidget*>()) child->installEventFilter(&watch);
    c.item->trigger();
    EXPECT_EQ(watch.at_show, Qt::WaitCursor) << name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.at_paint.has_value(); }, 60000)) << name;
    EXPECT_EQ(watch.at_paint, Qt::WaitCursor) << name;
    ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::overrideCursor(); }, 60000)) << name;
    c.window->removeEventFilter(&watch);
    for (QWidget* child : c.window->findChildren<QWidget*>()) child->removeEventFilter(&watch);
    // Brought up again while it shows: nothing to wait for.
    c.item->trigger();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << name;
  }
}

TEST_F(MainWindow, Map3DWindowsFollowTheController) {
  start_sim();
  // A controller set up as delivered, with a correction map that rises with
  // rpm and falls with injection time, and one cell outside -40..80.
  drv::load_defaults(1);
  ecu_sim::param_image image{};
  std::copy(drv::param_image.begin(), drv::param_image.end(), image.begin());
  for (unsigned r = 1; r <= 16; ++r)
    for (unsigned c = 1; c <= 8; ++c) image[0xA7 + (r - 1) * 8 + (c - 1)] = static_cast<std::uint8_t>(100 + 4 * c - r);
  image[0xA7 + 127] = 250;
  sim->set_image(image);
  ecu_sim::readings_block live{};
  ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state, 1u << 7);
  ecu_sim::put_word(live.data(), ecu_sim::field::manifold_pressure, 640);
  sim->set_readings(live);
  TMainForm& w = open_window();
  // Unconnected the plots are built from the defaults.
  EXPECT_EQ(w.mapping3d_window()->model().data.enr.live_cell.x(), 1u);
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());

  w.MenuItemAll3D->trigger();
  w.MenuItemShow->trigger();
  w.MenuItemMPG3D->trigger();
  w.MenuItemDiff3D->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Mapping3DForm, 60000));
  for (TMap3DForm* v : Map3DForm) EXPECT_TRUE(v->isVisible());
  // The OBD sheet's button shows the OBD correction window.
  w.priv->tab_diagnostic.page->ButtonObdCorr3D->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(OBDMap3DForm, 60000));

  // One correction byte lies outside -40..80; the z range stays within it.
  const auto& enr = Mapping3DForm->model().data.enr;
  EXPECT_EQ(enr.z_min, 4 * 1 - 16 - 5);
  EXPECT_EQ(enr.z_max, 80);

  learn_grids();
  const std::uint32_t from = w.priv->tick_status.poll_count;
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->tick_status.poll_count >= from + 14; }, 60000));
  const auto& pg = Mapping3DForm->model().data.pg;
  EXPECT_NEAR(pg.live_point.x(), 0.64f, 1e-6);
  EXPECT_GE(pg.samples[0].count(), 70u);
  EXPECT_GE(Mapping3DForm->model().data.diff.samples.count(), 70u);
  EXPECT_LE(pg.block_lo[0].x(), pg.block_hi[0].x());  // resampled on a twelfth poll
  // The OBD window's band spans the pressure axis points around the live 0.64 bar.
  const rpoint2d_t band = OBDMap3DForm->data().live_band;
  EXPECT_LE(band.x(), 0.64L);
  EXPECT_GT(band.y(), 0.64L);
  EXPECT_NEAR(static_cast<double>(band.y() - band.x()), 2 * (drv::get_turbo() ? 0.078 : 0.034), 1e-9);

  if (TGLControl::opengl_available()) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mapping3DForm->GLControlEnr->GLInitSuccess(); }, 20000));
    EXPECT_GT(coloured_pixels(Mapping3DForm->GLControlEnr->grabFramebuffer()), 1000);
    EXPECT_GT(coloured_pixels(Map3DForm[1]->GLControl->grabFramebuffer()), 200);
  }
  EXPECT_TRUE(Mapping3DForm->grab().save(TALVOR_SCREENSHOT_DIR "/mapping3d_with_simulator.png"));

  // The correction plot follows the cells picked in the advanced map's grid,
  // held inside the map (the headers and what lies beyond are not cells).
  w.build_page(w.TabAdjustment);
  TStringGrid* grid = w.priv->tab_adjustment.page->StringGridMapa;
  const std::pair<TGridRect, std::array<std::uint32_t, 4>> picks[] = {
      {{2, 3, 4, 6}, {2, 3, 4, 6}},
      {{0, 0, 8, 16}, {1, 1, 8, 16}},
  };
  for (const auto& [picked, shown] : picks) {
    grid->setSelection(picked);
    wait_poll_ticks(w, 2);
    EXPECT_EQ(enr.selection, shown);
  }

  // Rotate turns the plots on even ticks.
  const matrix4d_t before = Mapping3DForm->priv.rotators[1].committed();
  Mapping3DForm->CheckBoxRotate->setChecked(true);
  wait_poll_ticks(w, 2);
  EXPECT_NE(Mapping3DForm->priv.rotators[1].committed(), before);
  Mapping3DForm->CheckBoxRotate->setChecked(false);

  // The gas button clears the controller's learned gas grid.
  Mapping3DForm->ButtonResetGaz->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->stats().clear_gas_grid == 1; }, 20000));
  for (unsigned i = 0; i < 128; ++i) EXPECT_FALSE(drv::has_grid_sample(i, false)) << i;
  wait_poll_ticks(w, 2);
  EXPECT_EQ(pg.samples[1].count(), 0u);
  EXPECT_EQ(sim->stats().clear_petrol_grid, 0u);

  // Going unconnected resets the live state.
  w.MenuDisconnect->trigger();
  EXPECT_EQ(pg.samples[0].count(), 0u);
  EXPECT_EQ(pg.live_point.x(), 0.f);
  Mapping3DForm->ButtonResetBenz->click();  // offline: nothing is sent
  EXPECT_EQ(sim->stats().clear_petrol_grid, 0u);
}

}  // namespace

namespace {

// Whatever the controller's image holds, the 3D windows and the mapping
// graphs keep the live poll's pace: an erased controller (all 00) reads an
// rpm axis of 1.2 billion rpm, an all-FF one falls and runs off every scale.
class Map3DWindowsOnImage : public MainWindow, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(Map3DWindowsOnImage, KeepThePollsPace) {
  start_sim();
  ecu_sim::param_image image{};
  image.fill(GetParam());
  sim->set_image(image);
  ecu_sim::readings_block live{};
  ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state, 1u << 7);
  ecu_sim::put_word(live.data(), ecu_sim::field::manifold_pressure, 350);
  sim->set_readings(live);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  press(Qt::Key_F4);  // the mapping graphs
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabAdjustment->isVisible(); }, 30000));
  w.MenuItemAll3D->trigger();
  w.MenuItemMPG3D->trigger();
  w.MenuItemDiff3D->trigger();
  w.priv->tab_diagnostic.page->ButtonObdCorr3D->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Mapping3DForm, 60000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(OBDMap3DForm, 60000));
  wait_poll_ticks(w, 2);

  // Ten seconds of the simulator's frame log, from the first live request on.
  sim->clear_frames();
  constexpr std::uint64_t span_us = 10000000;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<frame_t> polls = frames_of(0x05);
        return polls.size() >= 2 && polls.back().t_us - polls.front().t_us >= span_us;
      },
      60000));
  const std::vector<frame_t> polls = frames_of(0x05);
  std::size_t in_span = 0;
  double longest_gap = 0;
  for (std::size_t i = 0; i < polls.size() && polls[i].t_us - polls.front().t_us < span_us; ++i) {
    ++in_span;
    if (i) longest_gap = std::max(longest_gap, gap_ms(polls[i - 1], polls[i]));
  }
  std::printf("image %02X: %zu live requests in 10 s, longest gap %.0f ms\n", GetParam(), in_span, longest_gap);
  // One every fourth 20 ms tick; a loaded machine may stretch a few of them,
  // never to seconds.
  EXPECT_LE(longest_gap, 2000.0);
  EXPECT_GE(in_span, 20u);
  // The OBD band holds the live 0.35 bar whatever the image.
  EXPECT_LE(OBDMap3DForm->data().live_band.x(), 0.35L);
  EXPECT_GT(OBDMap3DForm->data().live_band.y(), 0.35L);
  EXPECT_TRUE(Mapping3DForm->grab().save(QString(TALVOR_SCREENSHOT_DIR "/mapping3d_image_%1.png").arg(GetParam(), 2, 16, QChar('0'))));
  EXPECT_TRUE(OBDMap3DForm->grab().save(QString(TALVOR_SCREENSHOT_DIR "/obd3d_image_%1.png").arg(GetParam(), 2, 16, QChar('0'))));
  EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR "/mapping_tab_image_%1.png").arg(GetParam(), 2, 16, QChar('0'))));
}

INSTANTIATE_TEST_SUITE_P(Images, Map3DWindowsOnImage, ::testing::Values(std::uint8_t{0x00}, std::uint8_t{0xFF}));

}  // namespace
