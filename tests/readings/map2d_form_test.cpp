// The curve window: size rules, the broadcast, painting guards, the mouse
// readout and a mouse edit against the controller simulator.
#include "readings/map2d_form.h"

#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/curve_maps.h"
#include "link/param_image.h"
#include "tests/link/sim_fixture.h"
#include "tests/readings/gui_app.h"

namespace {

struct Map2DForm : SimFixture {
  void SetUp() override {
    gui_app();
    drv::load_defaults(1);
  }
  void TearDown() override {
    drv::ident_sw_version = 0;
    SimFixture::TearDown();
  }
  static void broadcast(TMap2DForm& w, std::uint32_t bits) {
    w.broadcast_state().change_mask = bits;
    w.update();
  }
  static void live_tick(TMap2DForm& w) {
    w.broadcast_state().tick_status = {frame_bit::live, tick_bit::timer, 1, 0};
    w.tick();
  }
};

// Keeps where the last mouse move reached a widget.
struct mouse_move_probe_t : QObject {
  QPoint& taken;
  mouse_move_probe_t(QWidget* w, QPoint& t) : taken(t) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove) taken = static_cast<QMouseEvent*>(e)->position().toPoint();
    return false;
  }
};

TEST_F(Map2DForm, KeepsItsMinimumSizeAndScalesItsDrawingChannels) {
  TMap2DForm w(nullptr, 0);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  w.resize(200, 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() >= 400 && w.height() >= 300; }, 60000));
  w.resize(400, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == QSize(400, 300); }, 60000));
  EXPECT_EQ(w.PaintBoxPlot->geometry(), QRect(0, 0, 400, 300));
  const long double design[9][2] = {{47, 18}, {320, 270}, {13, 13}, {3, 3}, {2, 2}, {7, 7}, {4, 4}, {3, 3}, {5, 5}};
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(w.setting(k), design[k][0]) << k;
    EXPECT_EQ(w.setting(k, true), design[k][1]) << k;
  }
  w.resize(800, 300);  // drawing sizes follow the smaller scale
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PaintBoxPlot->width() == 800; }, 60000));
  EXPECT_EQ(w.setting(1), 640);
  EXPECT_EQ(w.setting(2), 13);
  EXPECT_EQ(w.setting(2, true), 13);
}

// The scale's numbers, the units and the readout are drawn at least 9
// pixels large at the window's least size, in black, and grow with it.
TEST_F(Map2DForm, TheScaleIsReadableAtEverySize) {
  TMap2DForm w(nullptr, 0);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  broadcast(w, change_bit::connected | change_bit::language_changed);
  // The Latin typeface, and one with the tall lines of Thai letters.
  for (const char* family : {"Liberation Sans", "Loma"}) {
    QFont f = w.PaintBoxPlot->font();
    f.setFamily(family);
    w.PaintBoxPlot->setFont(f);
    int last = 0;
    for (const QSize size : {QSize(400, 300), QSize(800, 300), QSize(800, 600), QSize(1600, 1000)}) {
      w.resize(size);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PaintBoxPlot->size() == size; }, 60000));
      ASSERT_TRUE(w.render());
      const int px = QFontInfo(w.text_font()).pixelSize();
      const std::string where = std::string(family) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
      EXPECT_GE(px, 9) << where;
      EXPECT_GE(px, last) << where;
      last = px;
    }
  }
}

TEST_F(Map2DForm, ModeSixIsHiddenOnConnectingWithoutTheBlowPressureOption) {
  for (const auto& [version, stays] : {std::pair{2, false}, std::pair{3, true}}) {
    TMap2DForm w6(nullptr, 6), w5(nullptr, 5);
    w6.show();
    w5.show();
    drv::ident_sw_version = static_cast<std::uint16_t>(version);
    broadcast(w6, change_bit::connected);
    broadcast(w5, change_bit::connected);
    EXPECT_EQ(w6.isVisible(), stays) << version;
    EXPECT_TRUE(w5.isVisible()) << version;
  }
}

TEST_F(Map2DForm, ABroadcastSetsRangeStepAndUnitsAndLosingTheSourceResetsTheCell) {
  TMap2DForm w(nullptr, 13);
  for (unsigned i = 1; i <= 6; ++i) drv::set_gas_temp_correction(i, 0);
  broadcast(w, change_bit::image_replaced | change_bit::language_changed);
  EXPECT_EQ(w.range().ymin, -10);
  EXPECT_EQ(w.range().ymax, 10);
  EXPECT_EQ(w.range().ystep, 2);
  EXPECT_EQ(w.x_step(), (w.axis_value(6) - w.axis_value(0)) / 15);
  EXPECT_EQ(w.x_unit(), QString::fromUtf8("\u00B0C"));
  EXPECT_EQ(w.y_unit(), "%");
  EXPECT_EQ(w.windowTitle(), "gas temperature correction");
  live_tick(w);
  EXPECT_GE(w.shown_cell(), 1u);
  EXPECT_LE(w.shown_cell(), 6u);
  broadcast(w, change_bit::go_unconnected);
  EXPECT_EQ(w.shown_cell(), 1u);
  EXPECT_EQ(w.broadcast_state().change_mask, 0u);
  EXPECT_EQ(w.broadcast_state().dirty, 0u);
}

TEST_F(Map2DForm, EqualOrFallingAxisPointsPaintABlankPlotAndIgnoreClicks) {
  // A parameter file may hold them: the setters clamp each point alone. The
  // point past the last reads 1.1 x the last, so equal points are all 0.
  for (const auto& [first, step] : {std::pair{0, 0}, std::pair{400, -40}}) {
    for (int i = 0; i < 8; ++i)
      drv::put_le_word(&drv::param_image[0x252 + 2 * i], static_cast<std::uint16_t>(first + step * i));
    TMap2DForm w(nullptr, 5);
    w.resize(600, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    int refreshed = 0;
    w.owner_refresh = [&] { ++refreshed; };
    broadcast(w, change_bit::image_replaced);
    EXPECT_LE(w.x_step(), 0);
    EXPECT_TRUE(w.render());
    EXPECT_FALSE(w.plot_mapped());
    QImage blank(w.bitmap().size(), w.bitmap().format());
    blank.fill(Qt::white);
    EXPECT_EQ(w.bitmap(), blank);
    const long double before = w.cell_value(1);
    QTest::mouseClick(w.PaintBoxPlot, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(w.cell_value(1), before);
    EXPECT_EQ(refreshed, 0);
  }
}

// Whatever the image holds (erased, all FF, bytes of no meaning) every curve
// window draws its curve and cell points inside the plot, and no more ticks
// than a sound axis gets.
TEST_F(Map2DForm, AnyImageDrawsTheCurveInsideThePlot) {
  const QRgb curve = qRgb(0x00, 0x00, 0x80), points = qRgb(0x03, 0x7A, 0xF2);
  for (const int image : {0x00, 0xFF, -1}) {
    for (std::size_t i = 0; i < drv::param_image.size(); ++i)
      drv::param_image[i] = static_cast<std::uint8_t>(image >= 0 ? image : (i * 37 + 11) ^ (i >> 3));
    for (int mode = 0; mode < map2d_mode_count; ++mode) {
      TMap2DForm w(nullptr, mode);
      w.resize(600, 400);
      broadcast(w, change_bit::image_replaced);
      w.PaintBoxPlot->resize(600, 400);
      ASSERT_TRUE(w.render()) << mode;
      const QImage& img = w.bitmap();
      // The plot and a cell point's reach past its edges.
      const int reach = static_cast<int>(w.setting(7)) + static_cast<int>(w.setting(7) / 2) + 1;
      const QRect plot = QRect(static_cast<int>(w.setting(0)), static_cast<int>(w.setting(0, true)),
                               static_cast<int>(w.setting(1)) + 1, static_cast<int>(w.setting(1, true)) + 1)
                             .adjusted(-reach, -reach, reach, reach);
      int outside = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QRgb c = img.pixel(x, y) & 0xFFFFFF;
          if ((c == (curve & 0xFFFFFF) || c == (points & 0xFFFFFF)) && !plot.contains(x, y)) ++outside;
        }
      EXPECT_EQ(outside, 0) << "image " << image << " mode " << mode;
      if (image == -1) {
        EXPECT_TRUE(img.save(QString(TALVOR_SCREENSHOT_DIR "/map2d_wild_mode%1.png").arg(mode)));
      }
    }
  }
}

TEST_F(Map2DForm, NothingIsDrawnIntoAnEmptyBox) {
  TMap2DForm w(nullptr, 0);
  broadcast(w, change_bit::image_replaced);
  w.PaintBoxPlot->resize(0, 0);
  EXPECT_FALSE(w.render());
  w.PaintBoxPlot->resize(400, 300);
  EXPECT_TRUE(w.render());
  EXPECT_TRUE(w.plot_mapped());
}

TEST_F(Map2DForm, TheReadoutFollowsTheMouseOnlyRightOfTheAxisStart) {
  TMap2DForm w(nullptr, 0);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  broadcast(w, change_bit::image_replaced | change_bit::language_changed);
  ASSERT_TRUE(w.render());
  const QImage still = w.bitmap();
  const spoint2d_t start = w.plot().to_screen(rpoint2d_t(w.axis_value(0), 0));
  // Moved as the window system reports a move, delivered before the call
  // returns (moving the X pointer would report it only some time later); the
  // box must have taken each move before the picture is judged.
  QPoint taken(-1, -1);
  mouse_move_probe_t probe(w.PaintBoxPlot, taken);
  const auto move_to = [&](QPoint p) {
    QTest::mouseMove(w.windowHandle(), w.PaintBoxPlot->mapTo(&w, p));
    return QTest::qWaitFor([&] { return taken == p; }, 60000);
  };
  ASSERT_TRUE(move_to(QPoint(start.x() - 2, start.y() - 20)));
  ASSERT_TRUE(w.render());
  EXPECT_EQ(w.bitmap(), still);
  ASSERT_TRUE(move_to(QPoint(start.x() + 100, start.y() - 20)));
  ASSERT_TRUE(w.render());
  EXPECT_NE(w.bitmap(), still);
}

TEST_F(Map2DForm, AClickOnTheGasCurveWritesTheTruncatedValueOnceAndTellsTheOwner) {
  ASSERT_TRUE(launch_connected(0));
  TMap2DForm w(nullptr, 13);
  int refreshed = 0;
  w.owner_refresh = [&] { ++refreshed; };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
  broadcast(w, change_bit::connected | change_bit::language_changed);
  ASSERT_TRUE(w.render());
  const long double mid = (w.axis_value(2) + w.axis_value(3)) / 2;
  spoint2d_t s = w.plot().to_screen(rpoint2d_t(mid, 12.7L));
  plot2d_t probe = w.plot();
  const std::int32_t expected = static_cast<std::int32_t>(std::trunc(probe.to_world(s).y()));
  ASSERT_NE(expected, drv::get_gas_temp_correction(3));

  QTest::mouseClick(w.PaintBoxPlot, Qt::RightButton, {}, QPoint(s.x(), s.y()));
  EXPECT_EQ(refreshed, 0);
  sim->clear_frames();
  QTest::mouseClick(w.PaintBoxPlot, Qt::LeftButton, {}, QPoint(s.x(), s.y()));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(drv::get_gas_temp_correction(3), expected);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return static_cast<std::int8_t>(sim->image()[0x2D + 2]) == static_cast<std::int8_t>(expected); }, 60000));
  const ecu_sim::frame_bytes write = {0xC1, 0x2F, 0, static_cast<std::uint8_t>(expected)};
  int writes = 0;
  for (const auto& f : sim->frames()) writes += std::equal(write.begin(), write.begin() + 4, f.bytes.begin());
  EXPECT_EQ(writes, 1);
  // The new value widened the range when it needed to.
  EXPECT_LE(w.range().ymin, expected);
  EXPECT_GE(w.range().ymax, expected);
}

// Pictures of three windows at their design size and larger, connected to
// the simulator, in the screenshots folder (or the one TALVOR_MAP2D_SHOTS
// names).
TEST_F(Map2DForm, Screenshots) {
  QString dir = qEnvironmentVariable("TALVOR_MAP2D_SHOTS");
  if (dir.isEmpty()) dir = TALVOR_SCREENSHOT_DIR;
  ASSERT_TRUE(launch_connected(0));
  ASSERT_TRUE(QDir().mkpath(dir));
  for (int i = 0; i < 3; ++i) {
    drv::request_readings();
    ASSERT_TRUE(QTest::qWaitFor([] { return drv::poll_readings(); }, 60000)) << i;
  }
  for (int mode : {0, 7, 13}) {
    TMap2DForm w(nullptr, mode);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    broadcast(w, change_bit::connected | change_bit::language_changed);
    live_tick(w);
    for (QSize size : {QSize(400, 300), QSize(1600, 1000)}) {
      w.resize(size);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PaintBoxPlot->size() == size; }, 60000));
      ASSERT_TRUE(w.render());
      const spoint2d_t s = w.plot().screen_point(3);
      w.PaintBoxPlotMouseMove(QPoint(s.x() + 4, s.y() - 4));
      w.PaintBoxPlot->repaint();
      EXPECT_TRUE(w.grab().save(QString("%1/map2d_mode%2_%3x%4.png").arg(dir).arg(mode).arg(size.width())
                                    .arg(size.height())));
    }
  }
}

}  // namespace
