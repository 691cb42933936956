// The adaptation page in the real window against the controller simulator:
// a whole run driven by the live blocks, STOP in the middle of one, the
// refusal while unconnected, the fuel type setting the nozzle range, the
// page and the welcome page laid out by their tables, and screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "adaptation/adaptation_page.h"
#include "app/auto_detect_form.h"
#include "app/program.h"
#include "diag/diag_page.h"
#include "layout/adaptation_tab_layout.h"
#include "layout/welcome_tab_layout.h"
#include "link/blocks.h"
#include "link/connection.h"
#include "link/readings.h"
#include "link/requests.h"
#include "link/serial_io.h"
#include "tests/app/main_window_fixture.h"
#include "tools/ecu_sim/engine_image.h"
#include "widgets/ab_controls.h"

using namespace main_window_test;

namespace {

namespace a = adaptation;
using namespace std::chrono_literals;

struct AdaptationPage : MainWindow {
  std::int16_t reducer = 60;
  double petrol_ms = 3.0, gas_ms = 4.2;  // a nozzle sample of -0.4: "normal" on LPG
  // The fuel mode the live block shows, when not the one the commands left
  // (a controller that has not switched yet).
  std::optional<ecu_sim::fuel_mode> shown_fuel;
  std::chrono::steady_clock::duration elapsed{};

  static std::uint16_t ticks(double ms) { return static_cast<std::uint16_t>(std::lround(ms / 0.0044)); }
  // The block the simulator answers with next: the fuel mode and request
  // word its commands left, as a controller shows them.
  void controller() {
    ecu_sim::readings_block b{};
    ecu_sim::put_word(b.data(), ecu_sim::field::reducer_temp, static_cast<std::uint16_t>(reducer));
    const ecu_sim::fuel_mode fuel = shown_fuel.value_or(sim->fuel());
    ecu_sim::put_word(b.data(), ecu_sim::field::fuel_state, static_cast<std::uint16_t>(static_cast<unsigned>(fuel) << 7));
    ecu_sim::put_word(b.data(), ecu_sim::field::emulation_request, sim->emulation_request());
    ecu_sim::put_word(b.data(), ecu_sim::field::petrol_inj, ticks(petrol_ms));
    ecu_sim::put_word(b.data(), ecu_sim::field::gas_inj, ticks(gas_ms));
    ecu_sim::put_word(b.data(), ecu_sim::field::diff_pressure, 1250);
    sim->set_readings(b);
  }
  bool until(const std::function<bool()>& done, int ms = 60000) {
    return QTest::qWaitFor([&] {
      controller();
      return done();
    }, ms);
  }
  adaptation_page_t& page() {
    MainForm->build_page(MainForm->TabAdaptation);
    return *MainForm->priv->tab_adaptation.page;
  }
  int state() { return page().wizard.state(); }

  // The window at the design size on the normal screen, connected, on the
  // adaptation page, the wizard on the test's clock.
  TMainForm& open_connected() {
    start_sim();
    TMainForm& w = open_window();
    const QSize extra = w.size() - w.PanelAll->size();
    w.resize(QSize(805, 695) + extra);
    w.CheckBoxShowWelcomeScr->click();
    connect_online();
    press(Qt::Key_F7);
    EXPECT_EQ(w.current_tab(), "TabAdaptation");
    page().wizard.now = [this] { return std::chrono::steady_clock::time_point{} + elapsed; };
    controller();
    // The live values the link keeps are this controller's from here on, not
    // those an earlier test's left.
    wait_poll_ticks(w, 2);
    return w;
  }
  // START, NEXT on petrol, the petrol samples, gas, and the wait on gas.
  void run_to_enrichment() {
    ASSERT_TRUE(until([&] { return drv::get_reducer_temp() == reducer; }));
    page().ButtonAdaptacjaStart->click();
    ASSERT_EQ(state(), a::load_engine);
    ASSERT_TRUE(until([] { return drv::is_petrol_mode(); }));
    page().ButtonAdaptNext->click();
    ASSERT_EQ(state(), a::petrol_samples);
    ASSERT_TRUE(until([&] { return state() == a::pressure_settle; }));
    elapsed += 10s + 1ms;
    ASSERT_TRUE(until([&] { return state() == a::enrichment_cyl1; }));
  }
  void shoot(TMainForm& w, const QString& name) {
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(w.grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/" + name + ".png"));
  }
  // Index in the simulator's log of the last frame of command `cmd`, -1 when none.
  int last_of(std::uint8_t cmd) const {
    const auto log = sim->frames();
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
      if (log[static_cast<std::size_t>(i)].bytes[0] == cmd) return i;
    return -1;
  }
  std::uint16_t image_word(unsigned at) const {
    const auto img = sim->image();
    return static_cast<std::uint16_t>(img[at] | img[at + 1] << 8);
  }
};

TEST_F(AdaptationPage, ARunOnTheSimulatorFromStartToDone) {
  TMainForm& w = open_connected();
  adaptation_page_t& p = page();
  EXPECT_EQ(p.RichEditAdapt->text().toStdString(), "Adaptation - press START, to proceed adaptation.");
  run_to_enrichment();
  // Entering the gas phase wrote the start values; the parameters page shows
  // the new cylinder time.
  EXPECT_EQ(image_word(0x154), (10 + 100) * 10);
  EXPECT_EQ(image_word(0x188), 200);
  // The working pressure is written as the wait on gas ends, the moment the
  // state changes: the simulator may not have taken that frame yet.
  EXPECT_TRUE(until([&] { return std::abs(image_word(0x164) - 1150) <= 1; }));
  EXPECT_NEAR(image_word(0x164), 1150, 1);  // working pressure 1.25 - 0.1 bar, in mbar
  auto* cyl_time = w.findChild<TAbNumSpin*>("AbNumSpinCylinderTime");
  ASSERT_NE(cyl_time, nullptr);
  EXPECT_NEAR(cyl_time->value(), 2.0, 0.001);
  EXPECT_EQ(p.RichEditAdapt->text().toStdString(), "setting enrichment for cylinder 1 on gas");
  EXPECT_EQ(p.ProgressBarAdaptacja->value(), a::enrichment_cyl1);
  EXPECT_TRUE(p.ButtonAdaptacjaStop->isVisible());
  EXPECT_FALSE(p.ButtonAdaptacjaStart->isVisible());

  // A while into the first measurement: the nozzle bar judges the injectors.
  ASSERT_TRUE(until([&] { return p.PanelAdaptNozzle->isVisible() && p.wizard.step_samples.size() >= 20; }));
  EXPECT_EQ(p.LabelAdaptNozzleStatus->text().toStdString(), "normal");
  EXPECT_NEAR(p.AbBarAdaptNozzle->value(), -0.4, 0.01);
  shoot(w, "adaptation_run_805x695");
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(1600, 1000) + extra);
  ASSERT_TRUE(until([&] { return w.TabAdaptation->width() > 1400 && p.RichEditAdapt->width() > 1400; }));
  shoot(w, "adaptation_run_1600x1000");

  // The petrol time on gas equals the petrol mean: every step settles.
  ASSERT_TRUE(until([&] { return state() == a::done; }, 120000));
  EXPECT_EQ(p.RichEditAdapt->text().toStdString(), "Adaptation successfully completed.");
  EXPECT_EQ(p.ProgressBarAdaptacja->value(), a::progress_max);
  EXPECT_TRUE(p.ButtonAdaptacjaStart->isVisible());
  EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::gas);
  EXPECT_TRUE(until([&] { return sim->emulation_request() == 0; }));
  EXPECT_EQ(image_word(0x154), (10 + 100) * 10);
  shoot(w, "adaptation_done_1600x1000");
}

// The wizard against the simulated engine itself: a fitted controller on a
// warm idling car whose gas injectors have the size each case gives. The
// engine's time runs by live answers, not by the clock, so the window ticks
// every 2 ms instead of 20: the same exchanges on the line, each reply still
// awaited whole, the wizard's road several times shorter. Its one wait on the
// clock, the 10 s on gas, runs on the test's clock.
struct AdaptationOnEngine : MainWindow {
  std::chrono::steady_clock::duration elapsed{};

  adaptation_page_t& page() {
    MainForm->build_page(MainForm->TabAdaptation);
    return *MainForm->priv->tab_adaptation.page;
  }
  int state() { return page().wizard.state(); }

  void open_on_engine(double injector_size) {
    ecu_sim::options o;
    o.warm_engine = true;
    sim = std::make_unique<ecu_sim::simulator>(o);
    sim->set_image(ecu_sim::engine_image());
    sim->set_idle(true);
    sim->set_injector_size(injector_size);
    sim->start();
    const std::string ports = "COM" + std::to_string(sim_com) + "=" + sim->slave_path();
    setenv("TALVOR_PORTS", ports.c_str(), 1);
    TMainForm& w = open_window();
    w.CheckBoxShowWelcomeScr->click();
    connect_with_f10();
    EXPECT_TRUE(drv::is_online());
    press(Qt::Key_F7);
    EXPECT_EQ(w.current_tab(), "TabAdaptation");
    w.Timer1->setInterval(2);
    page().wizard.now = [this] { return std::chrono::steady_clock::time_point{} + elapsed; };
    // The live values the link keeps are this engine's from here on: those
    // an earlier run left (warm, on petrol) would start this one at once.
    wait_poll_ticks(w, 2);
  }

  // START, NEXT once on petrol, and on to an end; the wait on gas passes at once.
  int run_wizard() {
    if (!QTest::qWaitFor([&] { return drv::get_reducer_temp() > a::reducer_warm_c; }, 60000)) return -1;
    page().ButtonAdaptacjaStart->click();
    if (state() != a::load_engine) return -1;
    if (!QTest::qWaitFor([] { return drv::is_petrol_mode(); }, 60000)) return -1;
    page().ButtonAdaptNext->click();
    // A wizard that never comes to rest gives no end to compare.
    if (!QTest::qWaitFor(
            [&] {
              if (state() == a::pressure_settle) elapsed += 10s + 1ms;
              return a::resting(state());
            },
            280000))
      return -1;
    return state();
  }

  // The values of the word writes to image word `index`, in the order sent.
  std::vector<std::uint16_t> writes_of(unsigned index) const {
    std::vector<std::uint16_t> out;
    for (const auto& f : sim->frames())
      if (f.bytes[0] == drv::cmd_write_word + (index >> 8) && f.bytes[1] == (index & 0xFF))
        out.push_back(static_cast<std::uint16_t>(f.bytes[2] << 8 | f.bytes[3]));
    return out;
  }
  int last_of(std::uint8_t cmd) const {
    const auto log = sim->frames();
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
      if (log[static_cast<std::size_t>(i)].bytes[0] == cmd) return i;
    return -1;
  }
  std::uint16_t image_word(unsigned at) const {
    const auto img = sim->image();
    return static_cast<std::uint16_t>(img[at] | img[at + 1] << 8);
  }
};

struct engine_case {
  const char* name;
  double injector_size;
  int end;
  const char* text;
  int enrichment_min, enrichment_max;  // where the main enrichment ends
};

class AdaptationEnds : public AdaptationOnEngine, public ::testing::WithParamInterface<engine_case> {};

// Injectors of the size the engine needs settle at once; much too small ones
// drive the enrichment up one step per measurement past its limit, much too
// big ones down past its other. The frames on the line step the enrichment
// by one from the start value to where the image holds it, and a failed run
// leaves the car asked back on petrol with no cylinder emulated.
TEST_P(AdaptationEnds, TheWizardEndsAsTheInjectorsSizeSays) {
  const engine_case& c = GetParam();
  open_on_engine(c.injector_size);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run_wizard(), c.end);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("wizard_seconds", std::to_string(seconds));
  RecordProperty("enrichment_percent", image_word(0x154) / 10 - 100);
  RecordProperty("offset_ticks", static_cast<std::int16_t>(image_word(0x13A)));
  RecordProperty("work_pressure_mbar", image_word(0x164));
  EXPECT_EQ(page().RichEditAdapt->text().toStdString(), c.text);
  EXPECT_TRUE(page().ButtonAdaptacjaStart->isVisible());

  const std::vector<std::uint16_t> enrichment = writes_of(0x154 / 2);
  ASSERT_FALSE(enrichment.empty());
  EXPECT_EQ(enrichment.front(), (a::start_enrichment + 100) * 10);
  for (std::size_t i = 1; i < enrichment.size(); ++i)
    EXPECT_EQ(std::abs(enrichment[i] - enrichment[i - 1]), 10) << i;
  EXPECT_EQ(image_word(0x154), enrichment.back());
  const int ends_at = enrichment.back() / 10 - 100;
  EXPECT_GE(ends_at, c.enrichment_min);
  EXPECT_LE(ends_at, c.enrichment_max);
  // Working pressure: the reducer's 1 bar less the margin, in mbar; the
  // fitted image holds about that already, so it may need no write.
  EXPECT_NEAR(image_word(0x164), 900, 25);
  const std::vector<std::uint16_t> pressure = writes_of(0x164 / 2);
  EXPECT_LE(pressure.size(), 1u);
  if (!pressure.empty()) { EXPECT_EQ(image_word(0x164), pressure.back()); }
  EXPECT_EQ(image_word(0x188), 200);  // cylinder time 2.0 s
  // The offset starts at 0.8 ms; only a run that got past the enrichment moves it.
  const std::vector<std::uint16_t> offset = writes_of(0x13A / 2);
  ASSERT_FALSE(offset.empty());
  EXPECT_NEAR(offset.front() * 0.0044, a::start_offset_ms, 0.005);
  EXPECT_EQ(image_word(0x13A), offset.back());

  if (c.end == a::done) {
    EXPECT_GT(last_of(drv::cmd_to_gas), last_of(drv::cmd_to_petrol));
    EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::gas);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->emulation_request() == 0; }, 60000));
    // Settled: the petrol time on gas as on petrol, within the offset step's tolerance.
    EXPECT_NEAR(page().wizard.gas_mean, page().wizard.petrol_mean, 0.15);
  } else {
    EXPECT_EQ(offset.size(), 1u);
    EXPECT_GT(last_of(drv::cmd_to_petrol), last_of(drv::cmd_to_gas));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drv::is_petrol_mode() && sim->emulation_request() == 0; }, 60000));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, AdaptationEnds,
    ::testing::Values(
        engine_case{"Matched", 100, a::done, "Adaptation successfully completed.", 8, 14},
        engine_case{"TooSmall", 70, a::too_small, "Incorrect injector size.\n Injector too small", 40, 40},
        engine_case{"TooBig", 160, a::too_big, "Incorrect injector size.\n Injector too big", -10, -10}),
    [](const ::testing::TestParamInfo<engine_case>& i) { return std::string(i.param.name); });

// STOP while measuring on gas: the last fuel command asks petrol, the last
// request word holds no cylinder, and the page says so.
TEST_F(AdaptationPage, StopOnGasHandsTheCarBackOnPetrol) {
  TMainForm& w = open_connected();
  run_to_enrichment();
  ASSERT_TRUE(until([&] { return page().wizard.step_samples.size() >= 5; }));
  page().ButtonAdaptacjaStop->click();
  EXPECT_EQ(state(), a::stopped);
  ASSERT_TRUE(until([&] { return drv::is_petrol_mode() && sim->emulation_request() == 0; }));
  EXPECT_GT(last_of(drv::cmd_to_petrol), last_of(drv::cmd_to_gas));
  const auto log = sim->frames();
  const int word = [&] {
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
      if (log[static_cast<std::size_t>(i)].bytes[0] == drv::cmd_cylinder_mask) return i;
    return -1;
  }();
  ASSERT_GE(word, 0);
  EXPECT_EQ(log[static_cast<std::size_t>(word)].bytes[2] | log[static_cast<std::size_t>(word)].bytes[3], 0);
  EXPECT_EQ(page().RichEditAdapt->text().toStdString(),
            "Adaptation was interrupted. Click START to make adaptation again.");
  EXPECT_TRUE(page().ButtonAdaptacjaStart->isVisible());
  EXPECT_FALSE(page().ButtonAdaptacjaStop->isVisible());
  shoot(w, "adaptation_stopped_805x695");
}

// Closing the window in the middle of a run, by the keys and buttons the
// fitter uses: F7, START, NEXT and Ctrl+Q. The question comes inside the
// close while the run goes on behind it; the presenter notes the step it
// came in, answers it as the test says and may first let time pass, as a
// box's own loop would. Other boxes are answered as the fixture's are.
struct ClosingDuringAdaptation : AdaptationPage {
  static constexpr const char* question = "Adaptation running";
  std::int32_t answer = platform::id_no;
  int asked_in = -1;
  std::function<void()> meanwhile;

  struct presenter_t final : platform::msgbox_presenter_t {
    ClosingDuringAdaptation& t;
    explicit presenter_t(ClosingDuringAdaptation& test) : t(test) {}
    std::int32_t show(const std::string& caption, const std::string& text, std::uint32_t style) override {
      if (caption != question) return t.boxes.show(caption, text, style);
      t.boxes.shown.push_back({caption, text, style});
      t.asked_in = t.state();
      if (t.meanwhile) std::exchange(t.meanwhile, {})();
      return t.answer;
    }
  } presenter{*this};

  void SetUp() override {
    AdaptationPage::SetUp();
    platform::set_msgbox_presenter(&presenter);
  }

  void click(QPushButton* b) {
    ASSERT_TRUE(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // From START to `step`. The steps that end by themselves are caught as
  // they begin: a measurement takes 60 live blocks, at least 4.8 s.
  void reach(int step) {
    if (step == a::warm_up) reducer = 40;
    ASSERT_TRUE(until([&] { return drv::get_reducer_temp() == reducer; }));
    click(page().ButtonAdaptacjaStart);
    ASSERT_EQ(state(), step == a::warm_up ? a::warm_up : a::load_engine);
    if (step <= a::load_engine) return;
    ASSERT_TRUE(until([] { return drv::is_petrol_mode(); }));
    // The controller that has not gone over to gas yet holds the run there.
    if (step == a::wait_for_gas) shown_fuel = ecu_sim::fuel_mode::petrol;
    click(page().ButtonAdaptNext);
    ASSERT_EQ(state(), a::petrol_samples);
    if (step == a::petrol_samples) return;
    ASSERT_TRUE(until([&] { return state() == std::min(step, +a::pressure_settle); })) << state();
    if (step <= a::pressure_settle) return;
    elapsed += 10s + 1ms;
    ASSERT_TRUE(until([&] { return state() == step; }, 120000));
  }

  // The frames from `from` on that are not reads.
  std::vector<frame_t> sent_since(std::size_t from) const {
    const auto log = sim->frames();
    std::vector<frame_t> out;
    for (std::size_t i = from; i < log.size(); ++i)
      if (!only_reads(log[i])) out.push_back(log[i]);
    return out;
  }

  // Ctrl+Q with the question answered `a`; where the frame log stood.
  std::size_t close_answering(std::int32_t a) {
    const std::size_t from = sim->frames().size();
    answer = a;
    asked_in = -1;
    press(QKeyCombination(Qt::CTRL, Qt::Key_Q));
    return from;
  }

  // What STOP sends when it ends a run in `step`: from the gas phase on, the
  // car asked back to petrol with no cylinder emulated; leaving the wait on
  // gas also sets the working pressure.
  static std::vector<std::pair<int, int>> stop_commands(int step) {
    std::vector<std::pair<int, int>> out;
    if (step < a::wait_for_gas) return out;
    if (step == a::pressure_settle) out.emplace_back(drv::cmd_write_word, 0x164 / 2);
    out.emplace_back(drv::cmd_to_petrol, 0);
    out.emplace_back(drv::cmd_cylinder_mask, 0);
    return out;
  }
  static std::vector<std::pair<int, int>> commands(const std::vector<frame_t>& frames) {
    std::vector<std::pair<int, int>> out;
    for (const frame_t& f : frames) out.emplace_back(f.bytes[0], f.bytes[1]);
    return out;
  }
  static std::uint16_t word_of(const ecu_sim::param_image& img, unsigned at) {
    return static_cast<std::uint16_t>(img[at] | img[at + 1] << 8);
  }
};

struct close_case {
  const char* name;
  int step;
};

class ClosingInStep : public ClosingDuringAdaptation, public ::testing::WithParamInterface<close_case> {};

// No keeps the window, the run and the car as they were. Yes ends the run
// as STOP does: its frames reach the controller before the port closes,
// and nothing else of the image changes (STOP keeps the enrichment, offset
// and cylinder time the run has set so far).
TEST_P(ClosingInStep, NoKeepsTheRunAndYesEndsItAsStopBeforeThePortCloses) {
  const int step = GetParam().step;
  TMainForm& w = open_connected();
  ASSERT_NO_FATAL_FAILURE(reach(step));

  std::size_t from = close_answering(platform::id_no);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The adaptation is still running.\nStop it and close the program?");
  EXPECT_EQ(boxes.shown[0].style & platform::mb_type_mask, platform::mb_yesno);
  EXPECT_EQ(asked_in, step);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Timer1->isActive());
  wait_poll_ticks(w, 3);
  EXPECT_TRUE(drv::is_online());
  EXPECT_EQ(state(), step);
  EXPECT_TRUE(sent_since(from).empty());

  boxes.shown.clear();
  const ecu_sim::param_image before = sim->image();
  const std::uint16_t request_before = sim->emulation_request();
  from = close_answering(platform::id_yes);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(asked_in, step);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(drv::port_open);
  const std::vector<frame_t> sent = sent_since(from);
  EXPECT_EQ(commands(sent), stop_commands(step));
  ecu_sim::param_image after = sim->image();
  if (step >= a::wait_for_gas) {
    EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::petrol);
    EXPECT_EQ(sim->emulation_request(), 0);
    if (!sent.empty()) { EXPECT_EQ(sent.back().bytes[2] | sent.back().bytes[3], 0); }
  } else {
    EXPECT_EQ(sim->emulation_request(), request_before);
  }
  if (step == a::pressure_settle) {
    EXPECT_NEAR(word_of(after, 0x164), 1150, 1);  // 1.25 - 0.1 bar, in mbar
    after[0x164] = before[0x164];
    after[0x165] = before[0x165];
  }
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClosingInStep,
    ::testing::Values(close_case{"WarmUp", a::warm_up}, close_case{"LoadEngine", a::load_engine},
                      close_case{"PetrolSamples", a::petrol_samples}, close_case{"WaitForGas", a::wait_for_gas},
                      close_case{"PressureSettle", a::pressure_settle},
                      close_case{"EnrichmentCylinder1", a::enrichment_cyl1},
                      close_case{"EnrichmentCylinder2", a::enrichment_cyl2}, close_case{"Offset", a::offset}),
    [](const ::testing::TestParamInfo<close_case>& i) { return std::string(i.param.name); });

// Without a run there is nothing to ask: idle, and after a run ended.
TEST_F(ClosingDuringAdaptation, NoQuestionWithoutARun) {
  TMainForm& w = open_connected();
  ASSERT_NO_FATAL_FAILURE(reach(a::load_engine));
  click(page().ButtonAdaptacjaStop);
  ASSERT_EQ(state(), a::stopped);
  close_answering(platform::id_no);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(w.isVisible());
}

// The adapter pulled while the question is open: whether the poll noticed
// before the answer or not, Yes closes the window.
class ClosingAfterALostLink : public ClosingDuringAdaptation, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingAfterALostLink, YesStillCloses) {
  const bool noticed = GetParam();
  TMainForm& w = open_connected();
  ASSERT_NO_FATAL_FAILURE(reach(a::enrichment_cyl1));
  meanwhile = [&] {
    sim->unplug();
    if (noticed) { EXPECT_TRUE(QTest::qWaitFor([] { return !drv::is_online(); }, 30000)); }
  };
  close_answering(platform::id_yes);
  EXPECT_EQ(asked_in, a::enrichment_cyl1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(drv::port_open);
  EXPECT_EQ(state(), a::idle);
  for (const shown_box_t& b : boxes.shown)
    EXPECT_TRUE(b.caption == question || b.caption == "No connection") << b.caption;
}

INSTANTIATE_TEST_SUITE_P(Poll, ClosingAfterALostLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Noticed" : "Unnoticed");
                         });

// With a log whose save failed as well, the run is asked about first, so
// that No leaves the log going too; the run ends only once the window is
// sure to go: a close the log's question keeps open leaves it running.
TEST_F(ClosingDuringAdaptation, TheRunIsAskedAboutFirstAndEndsOnlyWhenTheWindowGoes) {
  TMainForm& w = open_connected();
  w.build_page(w.TabDiagnostic);
  diag_page_t& diag = *w.priv->tab_diagnostic.page;
  files.answer = (home / "gone" / "trip").string();
  diag.AbColBitBtnLogStart->clicked();
  ASSERT_TRUE(diag.logger.logging());
  ASSERT_NO_FATAL_FAILURE(reach(a::enrichment_cyl1));

  // The log keeps its records in memory: its file could not be made.
  boxes.shown.clear();
  std::size_t from = close_answering(platform::id_no);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(diag.logger.logging());
  EXPECT_TRUE(w.isVisible());

  // Yes to the run, then Cancel to the log's save.
  boxes.shown.clear();
  boxes.answers = {platform::id_ok, platform::id_cancel};
  close_answering(platform::id_yes);
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].caption, question);
  EXPECT_EQ(boxes.shown[2].text, "The log or the drive recording could not be saved.\nSave it before closing?");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(state(), a::enrichment_cyl1);
  EXPECT_TRUE(sent_since(from).empty());

  // Yes, and No to the log: STOP's frames, then the port closes.
  boxes.shown.clear();
  boxes.answers = {platform::id_no};
  from = close_answering(platform::id_yes);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, question);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(drv::port_open);
  EXPECT_EQ(commands(sent_since(from)), stop_commands(a::enrichment_cyl1));
  EXPECT_EQ(sim->emulation_request(), 0);
}

// Going unconnected in the middle of a run, by the port menu or by F10's
// new connect, ends the run as STOP does while the controller still hears
// it: STOP's frames come before the port closes, and before a new connect's
// first frame.
struct unconnect_case {
  const char* name;
  bool reconnect;
};

class UnconnectingDuringAdaptation : public ClosingDuringAdaptation,
                                     public ::testing::WithParamInterface<unconnect_case> {};

TEST_P(UnconnectingDuringAdaptation, TheRunEndsAsStopBeforeThePortCloses) {
  TMainForm& w = open_connected();
  ASSERT_NO_FATAL_FAILURE(reach(a::enrichment_cyl1));
  const std::size_t from = sim->frames().size();
  if (GetParam().reconnect) {
    connect_with_f10();
    EXPECT_TRUE(drv::is_online());
  } else {
    w.MenuDisconnect->trigger();
    EXPECT_FALSE(drv::port_open);
  }
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(a::resting(state()));
  const auto log = sim->frames();
  std::vector<frame_t> before_connect;
  for (std::size_t i = from; i < log.size() && log[i].bytes[0] != drv::cmd_identify; ++i)
    if (!only_reads(log[i])) before_connect.push_back(log[i]);
  EXPECT_EQ(commands(before_connect), stop_commands(a::enrichment_cyl1));
  EXPECT_EQ(sim->fuel(), ecu_sim::fuel_mode::petrol);
  EXPECT_EQ(sim->emulation_request(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnconnectingDuringAdaptation,
                         ::testing::Values(unconnect_case{"PortMenuDisconnect", false},
                                           unconnect_case{"F10Reconnect", true}),
                         [](const ::testing::TestParamInfo<unconnect_case>& i) { return std::string(i.param.name); });

TEST_F(AdaptationPage, StartUnconnectedShowsNoConnection) {
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F7);
  page().ButtonAdaptacjaStart->click();
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().caption, "No connection");
  EXPECT_EQ(state(), a::idle);
}

// A language change shows the current step, the buttons and the size words
// in the new texts at once.
TEST_F(AdaptationPage, ANewLanguageShowsTheCurrentStepInIt) {
  TMainForm& w = open_window();
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F7);
  page().apply_texts([](std::uint32_t id) { return QString("<%1>").arg(id); });
  w.priv->change_mask |= change_bit::language_changed;
  w.update_all();
  EXPECT_EQ(page().RichEditAdapt->text().toStdString(), "<101200>");
  EXPECT_EQ(page().ButtonAdaptacjaStart->text().toStdString(), "<101101>");
  EXPECT_EQ(page().LabelAdaptInjTPetrU->text().toStdString(), "[<100280>]");
}

TEST_F(AdaptationPage, TheFuelTypeSetsTheNozzleRange) {
  TMainForm& w = open_connected();
  auto* fuel = w.findChild<QComboBox*>("ComboBoxFuelType");
  ASSERT_NE(fuel, nullptr);
  const int other = fuel->currentIndex() == 0 ? 1 : 0;
  fuel->setCurrentIndex(other);
  emit fuel->activated(other);
  const float from = other == 1 ? -1.525f : -1.35f;
  EXPECT_FLOAT_EQ(static_cast<float>(page().AbBarAdaptNozzle->valueFrom()), from);
}

// Both pages stand where their tables put them at the design size; the
// welcome page's buttons spread over the wider welcome screen.
TEST_F(AdaptationPage, BothPagesAtTheirTablesAndScreenshots) {
  TMainForm& w = open_window();
  const QSize extra = w.size() - w.PanelAll->size();
  w.resize(QSize(805, 695) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabWelcome->size() == QSize(805, 579); }, 30000));
  for (const welcome_layout_row_t& r : welcome_layout_rows()) {
    auto* c = w.TabWelcome->findChild<QWidget*>(r.control);
    ASSERT_NE(c, nullptr) << r.control;
    EXPECT_EQ(c->geometry(), QRect(r.h[0] * 805 / 730, r.v[0], r.h[1] * 805 / 730, r.v[1])) << r.control;
  }
  shoot(w, "welcome_805x695");
  w.resize(QSize(1600, 1000) + extra);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabWelcome->width() == 1600; }, 30000));
  shoot(w, "welcome_1600x1000");

  w.resize(QSize(805, 695) + extra);
  w.CheckBoxShowWelcomeScr->click();
  press(Qt::Key_F7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.TabAdaptation->size() == QSize(730, 579); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page().RichEditAdapt->geometry() == QRect(0, 270, 730, 309); }, 30000));
  for (const adaptation_layout_row_t& r : adaptation_layout_rows()) {
    auto* c = w.TabAdaptation->findChild<QWidget*>(r.control);
    ASSERT_NE(c, nullptr) << r.control;
    EXPECT_EQ(c->geometry(), QRect(r.h[0], r.v[0], r.h[1], r.v[1])) << r.control;
    if (r.font != 0) { EXPECT_EQ(font_height(c), r.font) << r.control; }
  }
  EXPECT_EQ(page().StaticTextAdaptNozzle->shownFontHeight(), 19);
  EXPECT_EQ(w.TabAdaptation->findChild<QWidget*>("LabelPageTitle4"), nullptr);
  shoot(w, "adaptation_idle_805x695");
}

}  // namespace
