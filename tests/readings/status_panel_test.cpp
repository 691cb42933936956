// The status panel: its texts, lamps and cylinder rows as tables, and the
// panel itself driven by a replayed drive recording and by broadcasts.
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gui_app.h"
#include "link/blocks.h"
#include "link/drive_record.h"
#include "link/obd.h"
#include "link/params.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/work_time.h"
#include "readings/status_panel.h"
#include "tools/ecu_sim/live_block.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"

namespace sp = status_panel;

TEST(StatusPanelRules, PanelTextsConnectedAndUnconnected) {
  const sp::letters_t en;
  struct row_t {
    std::string got, want;
  };
  // Hex numbers have at least two digits but are not cut to two, as 0x1AB shows. An OBD index past
  // the table gives "n/a" in place of the protocol, yet the flags still follow it. -3.125 is an
  // exact tie and must round away from zero, to -3.13.
  const row_t rows[] = {
      {sp::identification(en, 0x02, 0x04), "F:0x02 S:0x04"},
      {sp::identification(en, 0x21, 0x1AB), "F:0x21 S:0x1AB"},
      {sp::identification_unknown(en), "F:0x-- S:0x--"},
      {sp::work_time_unknown(en), "P[--h --m] G[--h --m] --.--/--.--%"},
      {sp::obd_line(0, true, false, true), "0:CAN 250k/11b |cOK:1|cFail:0|Pid:1"},
      {sp::obd_line(3, false, true, false), "3:CAN 500k/11b |cOK:0|cFail:1|Pid:0"},
      {sp::obd_line(7, true, true, true), "n/a |cOK:1|cFail:1|Pid:1"},  // past the table
      {sp::obd_idle_text(false, 0), "OBD -/-"},
      {sp::obd_idle_text(true, 4), "4: CAN -/-"},
      {sp::obd_idle_text(true, 7), "n/a"},
      {sp::trim_text(-3.125L, true), "-3.13"},
      {sp::trim_text(0, true), "0.00"},
      {sp::trim_text(12.5L, false), "n/a"},
      {sp::link_state_text(255), "n/a"},
  };
  for (const row_t& r : rows) EXPECT_EQ(r.got, r.want);
  // Replacing all seven letters shows that no English text is built into the two functions.
  sp::letters_t other{"A", "B", "C", "D", "u", "v", "pc"};
  EXPECT_EQ(sp::identification(other, 1, 2), "A:0x01 B:0x02");
  EXPECT_EQ(sp::work_time_unknown(other), "C[--u --v] D[--u --v] --.--/--.--pc");
}

TEST(StatusPanelRules, WorkTimeTexts) {
  const sp::letters_t en;
  // Hours are not folded into days, so 103 stays 103, and minutes are not padded. The shares are
  // passed in, not derived from the times, and each is rounded on its own to two decimals: 0.0056
  // becomes 0.01.
  const std::pair<sp::work_time_t, std::string> rows[] = {
      {{12, 5, 103, 41, 10.41L, 89.59L}, "P[12h 5m] G[103h 41m] 10.41/89.59%"},
      {{0, 0, 0, 0, 0, 0}, "P[0h 0m] G[0h 0m] 0.00/0.00%"},
      {{1, 59, 0, 1, 99.9944L, 0.0056L}, "P[1h 59m] G[0h 1m] 99.99/0.01%"},
  };
  for (const auto& [w, want] : rows) EXPECT_EQ(sp::work_time_text(en, w), want);
}

// A count of 0 shows all eight cylinders, as does one above eight. The second bank appears for 0
// and from five injectors up.
TEST(StatusPanelRules, CylindersShownPerInjectorCount) {
  // Injector count -> cylinders shown (bit k-1) and the second bank.
  const std::tuple<std::uint8_t, unsigned, bool> rows[] = {
      {0, 0xFF, true}, {1, 0x01, false}, {4, 0x0F, false}, {5, 0x1F, true},
      {6, 0x3F, true}, {8, 0xFF, true},  {12, 0xFF, true},
  };
  for (const auto& [n, mask, bank] : rows) {
    unsigned shown = 0;
    // Collects the answers into one mask so that a single comparison covers all eight cylinders;
    // five injectors give bits 0 to 4, which is 0x1F.
    for (unsigned k = 1; k <= 8; ++k) shown |= sp::cylinder_shown(n, k) ? 1u << (k - 1) : 0;
    EXPECT_EQ(shown, mask) << int(n);
    EXPECT_EQ(sp::second_bank_shown(n), bank) << int(n);
  }
}

TEST(StatusPanelRules, LevelLampsAndStatusWord) {
  using lamps = std::array<bool, 5>;
  const std::pair<std::uint8_t, lamps> levels[] = {
      {0, {true, false, false, false, false}}, {2, {false, true, true, false, false}},
      {4, {false, true, true, true, true}},    {9, {false, true, true, true, true}},
  };
  for (const auto& [step, want] : levels) EXPECT_EQ(sp::level_leds(step), want) << int(step);

  struct row_t {
    sp::fuel_state_t in;
    std::uint32_t id;
    bool flashing;
  };
  // The last two rows reuse flags that gave steady words above, but a missing or faulty rpm signal
  // outranks them and gives 100228. The seventh flag turns 100226 into 100227.
  const row_t words[] = {
      {{true, false, false, false, true, true, false}, 100222, false},
      {{false, true, false, false, true, true, false}, 100218, false},
      {{false, false, true, false, true, true, false}, 100220, false},
      {{false, false, false, true, true, true, false}, 100226, true},
      {{false, false, false, true, true, true, true}, 100227, true},
      {{false, false, true, false, false, true, false}, 100228, true},  // rpm signal missing
      {{true, false, false, false, true, false, false}, 100228, true},  // rpm signal faulty
  };
  for (const row_t& r : words) {
    const sp::status_word_t w = sp::status_word(r.in);
    EXPECT_EQ(w.text_id, r.id);
    EXPECT_EQ(w.flashing, r.flashing) << r.id;
  }
  // The age is the first argument minus the second: 49 is still fresh, 50 is stale. Unsigned
  // subtraction carries this over the wrap, where 40 - 0xFFFFFFF0 is 56 and 30 - 0xFFFFFFF0 is 46.
  EXPECT_FALSE(sp::is_stale(100, 51));
  EXPECT_TRUE(sp::is_stale(101, 51));
  EXPECT_TRUE(sp::is_stale(40, 0xFFFFFFF0u));
  EXPECT_FALSE(sp::is_stale(30, 0xFFFFFFF0u));  // across the counter's wrap
}

namespace {

// Stands in for the page that owns the panel. The tests need only its change_mask and dirty bits,
// so the overrides do nothing.
struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

// The frame's part of the bottom panel, as the main window builds it.
std::unique_ptr<QWidget> make_frame() {
  // Every widget made here descends from this one, so deleting it frees them all. The six numbered
  // panels must exist before the button, whose parent is looked up by object name.
  auto down = std::make_unique<QWidget>();
  down->setObjectName("PanelDown");
  for (int k = 1; k <= 6; ++k) (new QWidget(down.get()))->setObjectName(QString("PanelP%1").arg(k));
  (new QPushButton(down->findChild<QWidget*>("PanelP1")))->setObjectName("BitBtn1");
  (new QProgressBar(down.get()))->setObjectName("ProgressBar1");
  auto* status = new QWidget(down.get());
  status->setObjectName("PanelStatus");
  (new QLabel(status))->setObjectName("LabelFirmSoft");
  return down;
}

// Gives each test a fresh panel in the unconnected state. The parameter image, the readings and
// the drive samples are globals, so the first two are saved and put back and the samples are
// cleared; without that, one test's data would reach the next.
class StatusPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is created, so this comes ahead of
    // make_frame.
    gui_app();
    saved_image = drv::param_image;
    saved_readings = drv::readings;
    frame = make_frame();
    panel = std::make_unique<status_panel_t>(frame.get(), part, status_panel_hooks_t{});
    panel->init();
    broadcast(change_bit::go_unconnected);
  }
  void TearDown() override {
    // The panel goes first, while the widgets it was built on still exist.
    panel.reset();
    frame.reset();
    drv::param_image = saved_image;
    drv::readings = saved_readings;
    // Replay addresses samples by index, so leftovers would shift sample 0 of the next test.
    drv::drive_samples.clear();
  }
  // Adds bits to those already pending and lets one update handle them. The update is expected to
  // clear the mask itself.
  void broadcast(std::uint32_t bits) {
    part.change_mask |= bits;
    panel->update();
  }
  // Copies a recorded sample back into the readings, marks the frame as replay and advances the
  // tick count before the panel looks at it. A failed restore leaves only this helper, and the
  // calling test carries on.
  void replay_tick(std::uint32_t i) {
    ASSERT_TRUE(drv::drv_exp::restore(i, true));
    ts.frame_bits = frame_bit::replay;
    ++ts.tick_count;
    panel->tick(ts);
  }

  drv::param_image_t saved_image{};
  std::array<std::uint8_t, drv::readings_size> saved_readings{};
  // Declared before the panel, which works on this same object, so that it is also destroyed after
  // it.
  stub_part_t part;
  tick_status_t ts;
  std::unique_ptr<QWidget> frame;
  std::unique_ptr<status_panel_t> panel;
};

}  // namespace

// Makes no call of its own: it checks what the broadcast at the end of SetUp left behind.
TEST_F(StatusPanel, UnconnectedShowsDashesAndTheFlashingConnectionError) {
  EXPECT_EQ(panel->LabelFirmSoft->text(), "F:0x-- S:0x--");
  EXPECT_EQ(panel->LabelWorkTime->text(), "P[--h --m] G[--h --m] --.--/--.--%");
  EXPECT_EQ(panel->AbLEDStatus->caption(), "error COMx");
  EXPECT_TRUE(panel->AbLEDStatus->isFlashing());
  EXPECT_TRUE(panel->AbLEDStatus->isLit());
  // The reset's "..." is replaced in the same pass by the OBD display.
  EXPECT_EQ(panel->LabelCanStatus->text(), drv::get_obd_on() ? "4: CAN -/-" : "OBD -/-");
  EXPECT_EQ(panel->EditObdKST->text(), "0.00");
  // Both masks must be used up by the update, or the next one would repeat the same work.
  EXPECT_EQ(part.change_mask, 0u);
  EXPECT_EQ(part.dirty, 0u);
}

TEST_F(StatusPanel, CylinderRowsFollowTheInjectorCount) {
  // The counts go up and down, so cylinders hidden for one count have to come back for a later
  // one: after 4 the 0 shows all eight, and after 6 the 8 brings back the last two.
  for (const std::uint8_t n : {4, 0, 6, 8}) {
    drv::param_image[0x85] = n;
    // Changing the byte alone does not tell the panel anything; the dirty bit asks the next update
    // to lay out the rows again.
    part.dirty |= status_dirty::cylinders;
    panel->update();
    for (unsigned k = 1; k <= 8; ++k) {
      // isHidden reports the widget's own setting. isVisible would be false throughout, because
      // the frame is never shown in this test.
      EXPECT_EQ(!panel->AbBarPasB[k - 1]->isHidden(), sp::cylinder_shown(drv::get_injector_count(), k)) << int(n) << k;
      EXPECT_EQ(!panel->AbColBitBtnPasEmu[k - 1]->isHidden(), !panel->LabelPasInj[k - 1]->isHidden());
    }
    EXPECT_EQ(!panel->PanelP[3]->isHidden(), sp::second_bank_shown(drv::get_injector_count())) << int(n);
  }
}

TEST_F(StatusPanel, LambdaTypesIncludingOnesPastTheTableGiveAValidScale) {
  for (const std::uint8_t type : {0, 1, 4, 5, 7, 255}) {
    drv::param_image[0x8B] = type;  // raw, as a controller or a file may hold it
    part.dirty |= status_dirty::lambda;
    panel->update();
    // The expectation uses the getter, not the raw byte, since the two may differ for types past
    // the table.
    EXPECT_EQ(panel->AbBarPasL->isHidden(), drv::get_lambda_type() == 0) << int(type);
    // A lower end of minus infinity would pass the comparison below, so it is ruled out first.
    EXPECT_TRUE(std::isfinite(panel->AbBarPasL->valueFrom())) << int(type);
    EXPECT_LT(panel->AbBarPasL->valueFrom(), panel->AbBarPasL->valueTo()) << int(type);
  }
}

TEST_F(StatusPanel, ReplayedSamplesDriveEveryInstrument) {
  // Two samples of a drive: idling on petrol, then on gas with cylinder 2's
  // gas injector switched off and an rpm beyond the bar's end.
  using namespace ecu_sim;
  drv::readings.fill(0);
  std::uint8_t* b = drv::readings.data();
  // The fuel state sits from bit 7 up; 0 is shown as petrol and the 2 used further down as gas.
  put_word(b, field::fuel_state, 0u << 7);
  b[field::rpm_signal] = 0x04;
  b[field::tank_level] = 0;
  // Stores the readings as they are now. The second sample then overwrites only what differs, so
  // the rpm signal byte set above carries over.
  drv::drv_exp::capture();
  put_word(b, field::fuel_state, 2u << 7);
  b[field::tank_level] = 2;
  put_word(b, field::gas_level_voltage, 500);
  // Each cylinder gets its own time, 1000 to 1700 on petrol and 1200 to 1900 on gas, so bars wired
  // to the wrong cylinder would show.
  for (unsigned k = 0; k < 8; ++k) {
    put_word(b, field::petrol_inj + 2 * k, static_cast<std::uint16_t>(1000 + 100 * k));
    put_word(b, field::gas_inj + 2 * k, static_cast<std::uint16_t>(1200 + 100 * k));
  }
  // The high byte has one switch-off bit per cylinder, so bit 9 stands for cylinder 2.
  put_word(b, field::gas_injector_flags, 0x00FF | (1u << (8 + 1)));
  // Bit 2 is cylinder 3, the one button expected to be checked below.
  b[field::emulated_mask] = 0x04;
  // Work times are stored in seconds: 43500 is 12 h 5 min, and the gas time of 373260 is 103 h 41
  // min.
  put_dword(b, field::petrol_work_time, 12 * 3600 + 5 * 60);
  put_dword(b, field::gas_work_time, 103 * 3600 + 41 * 60);
  put_word(b, field::rpm_count, 1);  // a very short period: a huge rpm
  drv::drv_exp::capture();

  replay_tick(0);
  EXPECT_EQ(panel->AbLEDStatus->caption(), "petrol");
  EXPECT_FALSE(panel->AbLEDStatus->isFlashing());
  EXPECT_TRUE(panel->AbLedPasLev[0]->isLit());
  EXPECT_FALSE(panel->AbLED_BG->isLit());

  replay_tick(1);
  EXPECT_EQ(panel->AbLEDStatus->caption(), "gas");
  EXPECT_TRUE(panel->AbLED_BG->isLit());
  const std::array<bool, 5> lamps{false, true, true, false, false};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(panel->AbLedPasLev[k]->isLit(), lamps[k]) << k;
  // The expected value is narrowed to float as well; otherwise the lost digits could exceed the
  // few units in the last place that EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(panel->AbBarPasLevel->value(), static_cast<float>(drv::get_gas_level_voltage()));
  for (unsigned k = 1; k <= 8; ++k) {
    EXPECT_DOUBLE_EQ(panel->AbBarPasB[k - 1]->value(), static_cast<float>(drv::get_inj_time(k, true))) << k;
    const double gas = k == 2 ? 0.0 : static_cast<float>(drv::get_inj_time(k, false));
    EXPECT_DOUBLE_EQ(panel->AbBarPasG[k - 1]->value(), gas) << k;
    EXPECT_EQ(panel->AbColBitBtnPasEmu[k - 1]->isChecked(), k == 3) << k;
  }
  // The reading for cylinder 2 is not zero, so its empty gas bar above comes from the switch-off
  // bit and not from missing data.
  EXPECT_GT(drv::get_inj_time(2, false), 0);
  EXPECT_EQ(panel->LabelWorkTime->text(), QString::fromStdString(sp::work_time_text(
                                              {}, {12, 5, 103, 41, drv::get_work_share(true),
                                                   drv::get_work_share(false)})));
  // A reading past the bar's end is drawn at the end, not wrapped.
  EXPECT_GT(panel->AbBarPasRpm->value(), panel->AbBarPasRpm->valueTo());
  // The bar keeps the true value, and only the drawn fraction is limited to its end.
  EXPECT_DOUBLE_EQ(panel->AbBarPasRpm->fraction(), 1.0);

  // A tick without data changes nothing; ejecting the recording resets.
  ts.frame_bits = frame_bit::none;
  // Zeroed readings mean petrol, so the caption would change if this tick looked at them despite
  // the empty frame bits.
  drv::readings.fill(0);
  panel->tick(ts);
  EXPECT_EQ(panel->AbLEDStatus->caption(), "gas");
  broadcast(change_bit::recording_ejected);
  EXPECT_EQ(panel->AbBarPasB[0]->value(), 0);
  EXPECT_EQ(panel->AbLEDStatus->caption(), "error COMx");
}

// The order in which Qt paints the controls a frame changed.
class paint_order_t final : public QObject {
 public:
  explicit paint_order_t(std::vector<QWidget*> watched) : watched_(std::move(watched)) {
    // A filter on the application object sees the events of all the widgets, so none of them needs
    // a filter of its own.
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~paint_order_t() override { QCoreApplication::instance()->removeEventFilter(this); }
  std::vector<QWidget*> painted;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && std::find(watched_.begin(), watched_.end(), o) != watched_.end())
      painted.push_back(static_cast<QWidget*>(o));
    // Lets the event through; returning true would keep the widget from being painted at all.
    return false;
  }

 private:
  std::vector<QWidget*> watched_;
};

TEST_F(StatusPanel, ALiveFrameRepaintsItsControlsRowByRowTopFirst) {
  // The panels side by side, their rows as the layout table places them:
  // the rows of neighbouring panels overlap without lining up.
  frame->resize(6 * 150, 90);
  // Six panels, each starting 150 pixels after the last, fill the 900 pixel frame.
  for (std::size_t k = 0; k < 6; ++k) panel->PanelP[k]->setGeometry(static_cast<int>(150 * k), 1, 146, 85);
  panel->AbBarPasLevel->setGeometry(3, 63, 65, 16);
  const std::array<TAbBar*, 3> left{panel->AbBarPasRpm, panel->AbBarPasVacum, panel->AbBarPasL};
  const std::array<TAbBar*, 3> right{panel->AbBarPasDifP, panel->AbBarPasTg, panel->AbBarPasTr};
  // These bars start at 3, 30 and 57 in their panels, while the cylinder rows below start at 0,
  // 21, 42 and 63. Painting top first therefore has to switch between panels instead of finishing
  // one before the next.
  for (int row = 0; row < 3; ++row) {
    left[static_cast<std::size_t>(row)]->setGeometry(55, 3 + 27 * row, 54, 24);
    right[static_cast<std::size_t>(row)]->setGeometry(68, 3 + 27 * row, 53, 24);
  }
  for (std::size_t k = 0; k < 8; ++k) {
    const int y = 21 * static_cast<int>(k % 4);
    panel->AbBarPasB[k]->setGeometry(11, y, 45, 20);
    panel->AbColBitBtnPasEmu[k]->setGeometry(56, y, 39, 20);
    panel->AbBarPasG[k]->setGeometry(96, y, 48, 20);
  }
  panel->EditObdKST->setGeometry(28, 46, 72, 18);
  panel->EditObdKLT->setGeometry(28, 65, 72, 18);
  // On a plain panel colour, as in the window: the bars paint it themselves
  // and Qt paints each on its own, in the order they asked.
  frame->setAutoFillBackground(true);
  frame->show();
  // Paint events arrive only once the window is exposed, so nothing after this would hold without
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

  // Two samples in which every reading differs.
  drv::readings.fill(0);
  drv::drv_exp::capture();
  std::uint8_t* b = drv::readings.data();
  // The bytes run 17, 20, 23 and so on, wrapping past 255, against a first sample of zeros.
  for (std::size_t i = 0; i < drv::readings.size(); ++i) b[i] = static_cast<std::uint8_t>(0x11 + 3 * i);
  // Written after the pattern, which would otherwise set switch-off bits; a switched-off gas bar
  // stays at 0 and so would not change.
  ecu_sim::put_word(b, ecu_sim::field::gas_injector_flags, 0x00FF);
  drv::drv_exp::capture();
  // The first sample sets the starting values, and its paints are flushed before recording begins.
  replay_tick(0);
  QCoreApplication::processEvents();

  std::vector<QWidget*> live{panel->AbBarPasLevel, panel->AbBarPasRpm, panel->AbBarPasVacum, panel->AbBarPasL,
                             panel->AbBarPasDifP, panel->AbBarPasTg, panel->AbBarPasTr};
  live.insert(live.end(), panel->AbBarPasB.begin(), panel->AbBarPasB.end());
  live.insert(live.end(), panel->AbBarPasG.begin(), panel->AbBarPasG.end());
  std::vector<std::pair<QWidget*, double>> before;
  for (QWidget* w : live) before.emplace_back(w, static_cast<TAbBar*>(w)->value());
  // Created just before the second sample, so that only the paints caused by it are recorded.
  paint_order_t order(live);
  replay_tick(1);
  std::size_t changed = 0;
  // Counts visible bars whose value moved. A hidden bar may change too but gets no paint event.
  for (const auto& [w, value] : before) changed += w->isVisible() && static_cast<TAbBar*>(w)->value() != value;
  // Of the 23 bars more than 16 must have changed, or the order would prove little.
  ASSERT_GT(changed, 16u);
  // Paints are delivered by the event loop, so this keeps running it until the count matches or
  // time runs out. One paint per changed bar is expected.
  QTRY_COMPARE(order.painted.size(), changed);

  // Positions are mapped to the frame because the bars sit in different panels. Pairs compare y
  // first and then x, which gives rows from the top and left to right within a row.
  const auto at = [&](const QWidget* w) {
    const QPoint p = w->mapTo(frame.get(), QPoint(0, 0));
    return std::make_pair(p.y(), p.x());
  };
  for (std::size_t i = 1; i < order.painted.size(); ++i)
    EXPECT_LE(at(order.painted[i - 1]), at(order.painted[i]))
        << order.painted[i - 1]->objectName().toStdString() << " before " << order.painted[i]->objectName().toStdString();
  // What the window shows is what a paint of all of it draws, once the
  // updates asked for are painted (lamps blink and instruments draw their
  // layers sharp again on timers of their own, which may ask for one between
  // the two grabs on a slow machine).
  const auto shows_whole = [&] {
    // Both grabs are converted to one format, since images of different formats do not compare
    // equal.
    const QImage shown = frame->screen()->grabWindow(frame->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return shown == frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_TRUE(QTest::qWaitFor(shows_whole));
}

TEST_F(StatusPanel, ActionsSendNothingOffline) {
  // Offline the handlers return before touching the link (nothing to send to).
  panel->BitBtn1Click();
  // The handlers are called directly, without simulated clicks; index 2 is the button of cylinder
  // 3.
  panel->AbColBitBtnPasEmuClick(panel->AbColBitBtnPasEmu[2]);
  EXPECT_FALSE(drv::emulation_request_dirty);
}

TEST_F(StatusPanel, DeletingTheInstrumentsLeavesAQuietPanel) {
  panel->delete_instruments();
  // The pointers must be cleared along with the widgets, because ticks and updates can still
  // arrive and would otherwise use freed memory.
  EXPECT_EQ(panel->AbLEDStatus, nullptr);
  EXPECT_EQ(panel->AbBarPasB[7], nullptr);
  // findChild searches the whole tree, so a null result means that no bar is left anywhere, not
  // even a hidden one.
  EXPECT_EQ(frame->findChild<TAbBar*>(), nullptr);
  EXPECT_EQ(frame->findChild<TAbLED*>(), nullptr);
  // The replay bit makes this a tick with data, the kind that would normally write to the
  // instruments.
  ts.frame_bits = frame_bit::replay;
  panel->tick(ts);
  broadcast(change_bit::go_unconnected);
  // Even without instruments the update has to take the broadcast and clear it.
  EXPECT_EQ(part.change_mask, 0u);
}
