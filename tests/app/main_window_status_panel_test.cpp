// The main window's status panel: its layout tables, the frames its buttons
// send, the connection error on its lamp, and its pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QToolButton>
#include <QPushButton>

#include <functional>
#include <map>
#include <numeric>
#include <vector>

#include "layout/caption_fit.h"
#include "layout/status_panel_layout.h"
#include "link/params.h"
#include "link/requests.h"
#include "readings/status_panel.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/ab_controls.h"
#include "widgets/tool_button.h"

using namespace main_window_test;

namespace {

// Frames the panel's actions send: word writes, fuel commands, cylinder masks.
std::vector<std::array<std::uint8_t, 4>> action_frames(const std::vector<ecu_sim::frame_record>& all) {
  std::vector<std::array<std::uint8_t, 4>> out;
  for (const auto& f : all) {
    const std::uint8_t c = f.bytes[0];
    if ((c & 0xF0) == 0xD0 || c == drv::cmd_to_gas || c == drv::cmd_to_auto || c == drv::cmd_to_petrol ||
        c == drv::cmd_cylinder_mask)
      out.push_back({f.bytes[0], f.bytes[1], f.bytes[2], f.bytes[3]});
  }
  return out;
}

void set_live(ecu_sim::simulator& sim, ecu_sim::fuel_mode mode) {
  ecu_sim::readings_block live = sim.readings();
  ecu_sim::put_word(live.data(), ecu_sim::field::fuel_state,
                    static_cast<std::uint16_t>(static_cast<unsigned>(mode) << 7));
  live[ecu_sim::field::rpm_signal] = 0x04;
  sim.set_readings(live);
}

TEST_F(MainWindow, TheStatusPanelFollowsItsLayoutTables) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelLeft->geometry() == QRect(0, 0, 74, 579); }, 30000));
  for (const auto rows : {left_menu_layout_rows(), down_panel_layout_rows()}) {
    for (const panel_layout_row_t& r : rows) {
      if (r.share) continue;
      auto* c = w.PanelAll->findChild<QWidget*>(r.control);
      ASSERT_NE(c, nullptr) << r.control;
      // A caption wider than its box is fitted from the box the table gives.
      const QRect given(r.h[0], r.v[0], r.h[1], r.v[1]);
      if (!caption_fit_keeps_box(c, given)) { EXPECT_EQ(c->geometry(), given) << r.control; }
      if (r.font != 0) {
        EXPECT_EQ(font_height(c), r.font) << r.control;
      }
    }
  }
  const auto* panel = w.priv->down_panel.panel.get();
  EXPECT_EQ(panel->LabelWorkTime->x(), 574);
  EXPECT_EQ(panel->LabelKorektaST->width(), 25);
  EXPECT_EQ(panel->AbBarPasLevel->height(), 16);
  // Twice as wide, same height: the status lamp stays square, the level
  // lamps double in width only; cylinders 5 to 8 stand as 1 to 4 do.
  w.resize(QSize(1610, 695) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelLeft->height() == 579 && w.PanelDown->width() == 1610; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->AbLedPasLev[1]->width() == 20; }, 30000));
  EXPECT_EQ(panel->AbLEDStatus->ledWidth(), 15);
  EXPECT_EQ(panel->AbLEDStatus->ledHeight(), 15);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(panel->AbLedPasLev[k]->size(), panel->PanelLedPasLev[k]->size()) << k;
    EXPECT_EQ(panel->AbLedPasLev[k]->ledWidth(), 20) << k;
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(panel->AbBarPasB[k + 4]->geometry(), panel->AbBarPasB[k]->geometry()) << k;
    EXPECT_EQ(panel->AbColBitBtnPasEmu[k + 4]->geometry(), panel->AbColBitBtnPasEmu[k]->geometry()) << k;
  }
  EXPECT_EQ(panel->ImageObdOK->geometry(), panel->ImageObdBrak->geometry());
  for (int k = 1; k < 7; ++k) EXPECT_EQ(w.SpeedButton[k]->y() - w.SpeedButton[k - 1]->y(), 70) << k;
}

TEST_F(MainWindow, StatusPanelEmulationAndFuelSwitchSendTheirFrames) {
  start_sim();
  ecu_sim::param_image image = sim->image();
  image[0x188] = 25;  // the emulation switch-on value, little-endian
  image[0x189] = 0;
  sim->set_image(image);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  set_live(*sim, ecu_sim::fuel_mode::petrol);
  ASSERT_TRUE(QTest::qWaitFor([] { return drv::is_petrol_mode(); }, 30000));
  status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "petrol"; }, 30000));

  // Cylinder 3's button on petrol: the single-cylinder gas test.
  sim->clear_frames();
  emit panel.AbColBitBtnPasEmu[2]->clicked();
  using f4 = std::array<std::uint8_t, 4>;
  const std::vector<f4> test = {
      {0xD1, 0xC4, 0x00, 10}, {drv::cmd_to_gas, 0, 0, 0}, {drv::cmd_cylinder_mask, 0, 0x00, 0xFB}, {0xD1, 0xC4, 0x00, 25}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return action_frames(sim->frames()).size() >= test.size(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), test);
  EXPECT_EQ(drv::get_emu_switch_on(), 25);

  // The fuel switch: petrol asks for gas; auto asks for petrol.
  sim->clear_frames();
  w.BitBtn1->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), (std::vector<f4>{{drv::cmd_to_gas, 0, 0, 0}}));
  set_live(*sim, ecu_sim::fuel_mode::automatic);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 30000));
  sim->clear_frames();
  w.BitBtn1->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  EXPECT_EQ(action_frames(sim->frames()), (std::vector<f4>{{drv::cmd_to_petrol, 0, 0, 0}}));

  // On gas a button only toggles its own cylinder.
  set_live(*sim, ecu_sim::fuel_mode::gas);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "gas"; }, 30000));
  sim->clear_frames();
  const std::uint16_t before = drv::get_emulated_mask();
  (void)before;
  emit panel.AbColBitBtnPasEmu[4]->clicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !action_frames(sim->frames()).empty(); }, 30000));
  const auto sent = action_frames(sim->frames());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], drv::cmd_cylinder_mask);
  const unsigned word = sent[0][2] * 256u + sent[0][3];
  const unsigned live_word = ecu_sim::get_word(sim->readings().data(), ecu_sim::field::emulation_request);
  EXPECT_EQ(word, live_word ^ 0x10u);

  // Offline nothing is sent.
  w.MenuDisconnectClick();
  ASSERT_FALSE(drv::is_online());
  sim->clear_frames();
  w.BitBtn1->click();
  emit panel.AbColBitBtnPasEmu[0]->clicked();
  QCoreApplication::processEvents();
  EXPECT_TRUE(action_frames(sim->frames()).empty());
}

TEST_F(MainWindow, AControllerThatStopsAnsweringShowsTheConnectionError) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  set_live(*sim, ecu_sim::fuel_mode::automatic);
  const status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 30000));
  EXPECT_FALSE(panel.AbLEDStatus->isFlashing());
  sim->set_fault(ecu_sim::fault::silence);
  const std::uint32_t quiet_from = w.priv->tick_status.tick_count;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "error COMx"; }, 60000));
  // Not before a second of ticks without an answer.
  EXPECT_GE(w.priv->tick_status.tick_count - quiet_from, status_panel::stale_ticks);
  EXPECT_TRUE(panel.AbLEDStatus->isFlashing());
  EXPECT_TRUE(panel.AbLEDStatus->isLit());
  EXPECT_TRUE(drv::is_online());  // the link stays as it is; nothing reconnects
  sim->set_fault(ecu_sim::fault::none);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "auto"; }, 60000));
  EXPECT_FALSE(panel.AbLEDStatus->isFlashing());
}

// The window's flushes, and the paints of its flashing lamps: whether each
// paint came in the first flush after a poll, and what the lamp showed.
struct lamp_paints_t : QObject {
  lamp_paints_t(TMainForm& w, std::vector<TAbLED*> lamps) : window(w), lamps(std::move(lamps)) {
    qApp->installEventFilter(this);
  }
  ~lamp_paints_t() override { qApp->removeEventFilter(this); }
  TMainForm& window;
  std::vector<TAbLED*> lamps;
  std::uint32_t polls_at_flush = 0;
  bool after_poll = false;
  int flushes = 0;
  int between_polls = 0;  // lamp paints in a flush with no poll since the one before
  std::map<TAbLED*, std::vector<bool>> shown;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == &window && e->type() == QEvent::UpdateRequest) {
      const std::uint32_t polls = window.priv->tick_status.poll_count;
      after_poll = polls != polls_at_flush;
      polls_at_flush = polls;
      ++flushes;
    }
    if (e->type() == QEvent::Paint)
      for (TAbLED* lamp : lamps)
        if (o == lamp) {
          if (!after_poll) ++between_polls;
          shown[lamp].push_back(lamp->showsLit());
        }
    return false;
  }
};

TEST_F(MainWindow, FlashingLampsRepaintInThePollsFlushAndStillAlternate) {
  start_sim();
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  set_live(*sim, ecu_sim::fuel_mode::error);
  status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.AbLEDStatus->caption() == "error"; }, 30000));
  ASSERT_TRUE(panel.AbLEDStatus->isFlashing());
  ASSERT_TRUE(panel.AbLED_BG->isFlashing());

  lamp_paints_t paints(w, {panel.AbLEDStatus, panel.AbLED_BG});
  const std::uint32_t from = w.priv->tick_status.poll_count;
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.priv->tick_status.poll_count >= from + 40; }, 60000));
  EXPECT_EQ(paints.between_polls, 0) << paints.flushes << " flushes over 40 polls";
  for (TAbLED* lamp : paints.lamps) {
    const std::vector<bool>& seen = paints.shown[lamp];
    const auto turns = std::inner_product(seen.begin() + 1, seen.end(), seen.begin(), 0, std::plus<>(),
                                          std::not_equal_to<>());
    // Lit and dark in turn, not held in either.
    EXPECT_GE(turns, 10) << lamp->objectName().toStdString();
  }
}

TEST_F(MainWindow, StatusLampOpensTheDiagnosticPage) {
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  emit w.priv->down_panel.panel->AbLEDStatus->clicked();
  EXPECT_EQ(w.current_tab(), "TabDiagnostic");
}

// The left bar, the welcome page and the status panel have grounds of their
// own colours; the frames and buttons on them draw their edges in the
// application's shades, as they would standing anywhere else, and the left
// bar's caption stays yellow and bold whatever the language and the size.
TEST_F(MainWindow, ControlsOnColouredGroundsKeepTheApplicationsShades) {
  TMainForm& w = open_window();
  for (const QWidget* ground : {w.PanelLeft, w.TabWelcome, w.PanelDown})
    EXPECT_NE(ground->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window))
        << ground->objectName().toStdString();
  // The left edge, the corners left out: what shows through a rounded corner
  // is the ground behind, and the panel's pictures reach over the top edge.
  const auto edge = [](const QImage& image) {
    std::vector<QRgb> out;
    for (int y = 3; y < image.height() - 3; ++y) out.push_back(image.pixel(0, y));
    return out;
  };
  for (QWidget* shown : {static_cast<QWidget*>(w.PanelP[0]), static_cast<QWidget*>(w.PanelP[4])}) {
    QFrame alone;
    alone.setFrameShape(QFrame::StyledPanel);
    alone.setFrameShadow(QFrame::Sunken);
    alone.resize(shown->size());
    EXPECT_TRUE(edge(shown->grab().toImage()) == edge(alone.grab().toImage())) << shown->objectName().toStdString();
  }
  QPushButton alone(w.BitBtn1->text());
  alone.setFont(w.BitBtn1->font());
  alone.resize(w.BitBtn1->size());
  EXPECT_TRUE(edge(w.BitBtn1->grab().toImage()) == edge(alone.grab().toImage()));
  for (QToolButton* shown : {w.SpeedButton[0], w.SpeedButtonWelcome[0]}) {
    TToolButton twin;
    twin.setText(shown->text());
    twin.setFont(shown->font());
    twin.resize(shown->size());
    EXPECT_TRUE(edge(shown->grab().toImage()) == edge(twin.grab().toImage())) << shown->objectName().toStdString();
  }

  w.CheckBoxShowWelcomeScr->click();
  for (const auto& [language, size] :
       {std::pair{"MenuThai", QSize(1610, 695)}, std::pair{"MenuEnglish", QSize(805, 695)}}) {
    item(language)->trigger();
    QCoreApplication::sendPostedEvents();
    // The menu bar's height is the language's.
    w.resize(size + w.size() - w.PanelAll->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.LabelMenu->isVisible() && w.LabelMenu->width() > 10; }, 30000));
    EXPECT_TRUE(w.LabelMenu->font().bold()) << language;
    const QImage caption = w.LabelMenu->grab().toImage();
    int yellow = 0;
    for (int y = 0; y < caption.height(); ++y)
      for (int x = 0; x < caption.width(); ++x) yellow += caption.pixel(x, y) == QColor(Qt::yellow).rgb();
    EXPECT_GT(yellow, 10) << language;
  }
}

// The status panel while the simulator animates, at the design size and large.
TEST_F(MainWindow, ScreenshotStatusPanel) {
  start_sim();
  sim->set_animate(true);
  TMainForm& w = open_window();
  connect_with_f10();
  ASSERT_TRUE(drv::is_online());
  w.MenuReadingsClick();
  const status_panel_t& panel = *w.priv->down_panel.panel;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.LabelWorkTime->text().contains("--"); }, 30000));
  for (const QSize size : {QSize(805, 695), QSize(1600, 1000)}) {
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(size + extra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelAll->size() == size; }, 30000));
    wait_poll_ticks(w, 6);
    QCoreApplication::sendPostedEvents();
    const QString name = QString("/status_panel_%1x%2").arg(size.width()).arg(size.height());
    EXPECT_TRUE(w.PanelDown->grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + ".png"));
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + name + "_window.png"));
  }
}

}  // namespace
