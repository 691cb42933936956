// The parameters page's edits against the controller simulator: the exact
// frames one edit sends, none for an unchanged value or the page's own
// refresh, the other parts told through the hooks, and the temperature grids.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/curve_maps.h"
#include "link/params.h"
#include "params/params_page.h"
#include "params/params_write_rules.h"
#include "readings/modify_value_form.h"
#include "tests/link/param_wire.h"
#include "tests/link/sim_fixture.h"
#include "tests/readings/gui_app.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace {

// The page needs a part to work with, and the tests use only its shared fields: they set
// change_mask before an update and read dirty and update_depth after it. The three overrides stay
// empty so that frames and hook calls come from the page alone.
struct stub_part_t : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

// The byte writes among `frames` that reach image byte `offset`.
std::vector<bytes_t> byte_writes_to(const std::vector<bytes_t>& frames, unsigned offset) {
  std::vector<bytes_t> out;
  // Only the first two bytes are matched: 0xC1 plus offset bits 8 to 11, then the low eight bits,
  // so 0x92 is looked for as C1 92. The value is left out of the match, so a write of a wrong
  // value is still returned and fails the caller's comparison.
  for (const bytes_t& f : frames)
    if (f.size() >= 2 && f[0] == 0xC1 + ((offset >> 8) & 0x0F) && f[1] == (offset & 0xFF)) out.push_back(f);
  return out;
}

// Each test starts with the simulator's image and drv::param_image equal. Most tests compare the
// two again at the end, which also catches a change that reached only one side.
struct ParamsEditSim : SimFixture {
  std::unique_ptr<QWidget> tab;
  stub_part_t part;
  std::vector<std::pair<std::string, std::uint32_t>> told;  // hook calls in order
  // Stands in for the user in a modal dialog. The show_modal hook looks it up at call time, so a
  // test can replace it after the page is built; 1 is used as accepted and 2 as cancelled.
  std::function<int(QDialog*)> dialog = [](QDialog*) { return 0; };
  std::unique_ptr<params_page_t> page;

  void SetUp() override {
    gui_app();
    tab = std::make_unique<QWidget>();
    ParamWire::clear_blocks();
    drv::set_tick_lengths(0);
    ASSERT_TRUE(launch_connected(0, false));
    drv::set_online(true);
    // Takes over the simulator's image so that both ends agree before the page loads its controls
    // from it.
    drv::param_image = sim->image();
    params_page_hooks_t h;
    // Makes one recorder per hook. They all append to the same list, so the order of calls across
    // different hooks can be checked as well as their bits.
    const auto spy = [this](const char* name) {
      return [this, name](std::uint32_t bits) { told.emplace_back(name, bits); };
    };
    h.status_panel = spy("status");
    h.readings = spy("readings");
    h.diagnostic = spy("diagnostic");
    h.adaptation = spy("adaptation");
    h.mapping = spy("mapping");
    h.mapping3d = spy("mapping3d");
    h.obd3d = spy("obd3d");
    // The mode becomes part of the recorded name, so a call for mode 13 appears as "curve13".
    h.curve_window = [this](int mode, std::uint32_t bits) { told.emplace_back("curve" + std::to_string(mode), bits); };
    h.show_modal = [this](QDialog* d) { return dialog(d); };
    page = std::make_unique<params_page_t>(tab.get(), part, std::move(h));
    if (!page->ComboBoxTurbo) GTEST_SKIP() << "the page builds no controls yet";
    page->init();
    part.change_mask = change_bit::image_replaced;
    page->update();
    // The first full load may send frames and call hooks; both records are emptied so that a test
    // sees only what its own edits cause.
    take();
    told.clear();
  }
  void TearDown() override {
    // The page goes first because it was built on the tab and its hooks point into this fixture;
    // the simulator is torn down after both.
    page.reset();
    tab.reset();
    SimFixture::TearDown();
    ParamWire::clear_blocks();
  }

  // The frames the simulator took since the last call: a marker write ends
  // them, so "nothing" is known without waiting for a quiet line.
  std::vector<bytes_t> take() {
    // The marker value must differ from the one held now, so takes in a row alternate between 10
    // and 11.
    const std::int32_t m = drv::get_ref_time() == 10 ? 11 : 10;
    drv::set_ref_time(m);
    const bytes_t mark = word_write(0x17E, static_cast<std::uint16_t>(m));
    std::vector<bytes_t> out;
    // qWaitFor keeps the event loop running while it polls, and returns as soon as the marker is
    // seen; the minute is only the upper limit.
    const bool seen = QTest::qWaitFor([&] {
      for (const auto& r : sim->frames())
        if (bytes_t(r.bytes.begin(), r.bytes.end()) == mark) return true;
      return false;
    }, 60000);
    // This is not fatal: after a timeout the loop below finds no marker and returns every frame
    // recorded so far, which then shows up in the caller's own checks.
    EXPECT_TRUE(seen) << "marker frame never arrived";
    for (const auto& r : sim->frames()) {
      bytes_t b(r.bytes.begin(), r.bytes.end());
      if (b == mark) break;
      out.push_back(std::move(b));
    }
    // Also removes the marker itself, so the next call starts from an empty record.
    sim->clear_frames();
    return out;
  }
  // A new simulator identifying as hardware `hw`, software `sw`, and the link connected to it.
  [[nodiscard]] bool reconnect(std::uint8_t hw, std::uint8_t sw) {
    // The old link is closed before its simulator is replaced. On a failed connect the function
    // returns false with the image not yet copied, so callers must assert on the result.
    drv::disconnect();
    ecu_sim::options o;
    o.hw_code = hw;
    o.sw_version = sw;
    launch_sim(o, false);
    if (!drv::connect(sim_com, 0)) return false;
    drv::set_online(true);
    drv::param_image = sim->image();
    return true;
  }
  void reload() {
    // The same request SetUp makes: the page treats the image as new and sets its controls from it
    // again.
    part.change_mask = change_bit::image_replaced;
    page->update();
  }
  // The image of both ends, changed behind the link's back (as a loaded file leaves it).
  void store_both(unsigned offset, std::uint8_t value) {
    // Neither assignment goes through a drv setter, so no frame is sent. The page does not know of
    // the new value until reload() is called.
    auto img = sim->image();
    img[offset] = value;
    sim->set_image(img);
    drv::param_image[offset] = value;
  }
  // Types `text` into a line edit over what it holds, then Enter.
  static void type_enter(QLineEdit* e, const QString& text) {
    // Selecting and deleting first means that an empty text leaves the box empty, so Enter on an
    // empty box can be tested too.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
  static void choose(QComboBox* c, int item) {
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
    // emitted by hand. It is emitted even when the item was already current, which is how a
    // repeated choice is tested.
    c->setCurrentIndex(item);
    emit c->activated(item);
  }
  void key_up(TStringGrid* g, std::uint16_t vk, TShiftState shift) {
    // Calls the grid's handler directly instead of sending a Qt key event, so neither focus nor a
    // shown window matters.
    std::uint16_t k = vk;
    g->onKeyUp(g, k, shift);
  }
  void enter(TStringGrid* g) {
    // 13 is the carriage return character that Enter produces.
    char16_t k = 13;
    g->onKeyPress(g, k);
  }
};

TEST_F(ParamsEditSim, TurboOnWritesTheBitThenClearsTheLearnedSamplesOnce) {
  ASSERT_FALSE(drv::get_turbo());
  choose(page->ComboBoxTurbo, 1);
  const auto frames = take();
  ASSERT_EQ(frames.size(), 5u);
  // The expected word is read from the image after the edit, so the frame must carry the whole
  // 16-bit word as it now stands, not just the turbo bit. The four command frames must follow it
  // in exactly this order.
  EXPECT_EQ(frames[0], word_write(0x21E, drv::le_word(&drv::param_image[0x21E])));
  EXPECT_EQ(frames[1], frame(0x5C, 0, 0, 0));
  EXPECT_EQ(frames[2], frame(0x5B, 0, 0, 0));
  EXPECT_EQ(frames[3], frame(0x5E, 0, 0, 0));
  EXPECT_EQ(frames[4], frame(0x5D, 0, 0, 0));
  EXPECT_EQ(told, (decltype(told){{"mapping", 0x20}, {"mapping3d", 0x4}, {"obd3d", 0x2}}));
  told.clear();
  choose(page->ComboBoxTurbo, 1);  // the same item again
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(told.empty());
}

TEST_F(ParamsEditSim, MinRpmWritesTheRpmThenTheEnableBit) {
  choose(page->ComboBoxMinRpm, 16);
  auto frames = take();
  ASSERT_EQ(frames.size(), 2u);
  // Accepts 2000 to 2020 rpm. Only the second frame is compared in full; the rpm itself is checked
  // through the getter.
  EXPECT_NEAR(drv::get_min_rpm(), 2010, 10);  // as close as the controller's rpm ticks hold it
  EXPECT_TRUE(drv::get_min_rpm_on());
  EXPECT_EQ(frames[1], word_write(0x21C, drv::le_word(&drv::param_image[0x21C])));
  choose(page->ComboBoxMinRpm, 0);
  frames = take();
  // No rpm of the handler's own: the enable word, then the setter zeroes the rpm word.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], word_write(0x21C, drv::le_word(&drv::param_image[0x21C])));
  EXPECT_EQ(frames[1], word_write(0x16E, 0));
  EXPECT_FALSE(drv::get_min_rpm_on());
}

TEST_F(ParamsEditSim, NoChoiceAndUnchangedValuesWriteNothing) {
  // An index of -1 is what a combo box reports when nothing is selected; the handlers must not
  // turn it into a code.
  emit page->ComboBoxRpmSet->activated(-1);
  emit page->ComboBoxInjTyp->activated(-1);
  emit page->ComboBoxTurbo->activated(-1);
  page->AbNumSpinHold->setValue(page->AbNumSpinHold->value());
  part.change_mask = change_bit::image_replaced;  // the page's own full reload
  page->update();
  // Asks for several refreshes directly, without a change mask, to show that setting the controls
  // again does not run their edit handlers as if a user had acted.
  page->request(params_dirty::B0 | params_dirty::B1 | params_dirty::B2 | params_dirty::B3 | params_dirty::A4);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, InjectorTypeItemsWriteTheirCodes) {
  // List position and stored code differ at the end of this list: item 19 stores 23 and item 20
  // stores 19. Writing the index itself would therefore pick the wrong injector.
  choose(page->ComboBoxInjTyp, 19);  // "AP RAIL"
  EXPECT_EQ(drv::get_injector_type(), 23);
  choose(page->ComboBoxInjTyp, 20);  // "APACHE"
  EXPECT_EQ(drv::get_injector_type(), 19);
  // The frames are not needed, but take() waits until the simulator has received them; without
  // that wait the images could be compared too early.
  take();
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, SpinSetFromCodeBeyondItsRangeWritesNothing) {
  const std::int32_t was = drv::get_max_inj();
  // A value set from code beyond the limits is dropped without a write. A value typed beyond them
  // is different: it is brought to the limit and written.
  page->AbNumSpinMaxInj->setValue(500);  // the spin keeps 10..60
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(drv::get_max_inj(), was);
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, OtherPartsAreToldInOrder) {
  choose(page->ComboBoxInjNum, 4);
  // The whole list is compared, so an additional call, a missing one or a changed order all fail.
  EXPECT_EQ(told, (decltype(told){{"status", 0x2}, {"diagnostic", 0x1}}));
  told.clear();
  choose(page->ComboBoxLambdaTyp, 2);
  EXPECT_EQ(told, (decltype(told){{"status", 0x1}, {"readings", 0x1}}));
  told.clear();
  choose(page->ComboBoxFuelType, 1);
  EXPECT_EQ(told, (decltype(told){{"adaptation", 0x4}}));
  told.clear();
  // The flags are merged into one mask, so the order of the calls comes from the page and not from
  // the order written here.
  page->request(params_dirty::A3 | params_dirty::A1 | params_dirty::A4);
  EXPECT_EQ(told, (decltype(told){{"curve13", 0x2}, {"curve13", 0x1}, {"curve14", 0x1}, {"curve14", 0x2}}));
  take();
}

TEST_F(ParamsEditSim, ShiftPlusOnSixGasCellsSendsSixWrites) {
  drv::set_gas_temp_correction_on(true);
  // Brings the grid up to date with the map now switched on; the take() after it drops the frame
  // of the switch, so that only the key's writes are counted.
  page->request(params_dirty::A3);
  take();
  TStringGrid* g = page->StringGridMapTempGaz;
  // The selection is given as left, top, right, bottom: columns 0 to 5 of row 1, the corrections.
  // Column i holds correction i + 1.
  g->setSelection({0, 1, 5, 1});
  std::array<std::int32_t, 6> before{};
  for (unsigned i = 1; i <= 6; ++i) before[i - 1] = drv::get_gas_temp_correction(i);
  // 107 is the virtual key code of the numeric keypad's plus.
  key_up(g, 107, ssShift);
  EXPECT_EQ(take().size(), 6u);
  // With Shift each cell goes up by 5 and stops at 100, so 98 would become 100 and not 103.
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_correction(i), std::min(before[i - 1] + 5, 100)) << i;
  // The cell text begins with its sign, plus included; only zero is shown without one.
  EXPECT_EQ(g->cells(0, 1).toStdString().front(), drv::get_gas_temp_correction(1) < 0 ? '-' : (drv::get_gas_temp_correction(1) > 0 ? '+' : '0'));
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, ValueDialogSetAddSpreadAndPercent) {
  // The form is a global that the page's dialog code shares, so it is created only if no earlier
  // test has done so.
  if (!ModifyValueForm) ModifyValueForm = new TModifyValueForm();
  TStringGrid* g = page->StringGridMapTempRed;
  for (unsigned i = 1; i <= 6; ++i) drv::set_reducer_temp_correction(i, 20);
  take();
  // Prepares the next dialog rather than running it. The inner function copies its arguments
  // because it runs later, from enter(), when this call has already returned.
  const auto answer = [this](int action, int value, bool neighbours) {
    dialog = [=](QDialog*) {
      ModifyValueForm->ListBoxSelectOpt->setCurrentRow(action);
      ModifyValueForm->ListBoxSelectOptClick(ModifyValueForm->ListBoxSelectOpt);
      ModifyValueForm->CheckBoxModifyNeighbours->setChecked(neighbours);
      ModifyValueForm->set_int_value(value);
      return 1;
    };
  };
  const auto cells = [] {
    std::array<std::int32_t, 6> c{};
    for (unsigned i = 1; i <= 6; ++i) c[i - 1] = drv::get_reducer_temp_correction(i);
    return c;
  };
  g->setSelection({1, 1, 3, 1});  // cells 2..4
  answer(0, -50, false);
  enter(g);
  // The entered -50 is below the range of these corrections and is stored as -25 in the three
  // selected cells; the others keep 20.
  EXPECT_EQ(cells(), (std::array<std::int32_t, 6>{20, -25, -25, -25, 20, 20}));
  g->setSelection({2, 1, 2, 1});  // cell 3
  answer(1, 10, true);
  enter(g);
  // The added 10 is halved with each step away from cell 3 and cut to a whole number: 5 for cells
  // 2 and 4, 2 for cells 1 and 5, 1 for cell 6. So -25 becomes -15, its neighbours -20, and the
  // last three end at -20, 22 and 21.
  EXPECT_EQ(cells(), (std::array<std::int32_t, 6>{22, -20, -15, -20, 22, 21}));
  g->setSelection({0, 1, 0, 1});
  answer(2, 10, false);
  enter(g);
  // Ten percent of 22 would be only 2.2. The 4.7 is a tenth of 47, which is 22 counted from the
  // lower limit of -25.
  EXPECT_EQ(cells()[0], 22 + 5);  // 22 + floor(4.7 + 0.5)
  dialog = [](QDialog*) { return 2; };  // cancelled
  enter(g);
  EXPECT_EQ(cells()[0], 27);
  take();
  EXPECT_EQ(sim->image(), drv::param_image);
  EXPECT_EQ(g->cells(0, 1), QString("+27"));
}

TEST_F(ParamsEditSim, AxisModeWritesTheTypedAxisBackOnlyWhenLeftByTheBox) {
  drv::set_gas_temp_correction_on(true);
  page->request(params_dirty::A3);
  take();
  TStringGrid* g = page->StringGridMapTempGaz;
  // In axis mode the grid shrinks to the single axis row, which is why the cells typed below are
  // all in row 0.
  page->CheckBoxGazVector->setChecked(true);
  EXPECT_EQ(g->rowCount(), 1);
  const char* typed[] = {"10", "5", "30", "40", "50", "60"};
  for (int i = 0; i < 6; ++i) g->setCells(i, 0, typed[i]);
  page->CheckBoxGazVector->setChecked(false);
  EXPECT_EQ(g->rowCount(), 2);
  // The typed 5 is lower than the 10 before it and is raised to 10, so the stored axis does not
  // fall at a typed point.
  const std::int32_t want[] = {10, 10, 30, 40, 50, 60};
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_axis(i), want[i - 1]) << i;
  EXPECT_EQ(g->cells(1, 0), QString("+10"));
  EXPECT_FALSE(g->cells(0, 1).isEmpty());  // corrections back in row 1
  take();

  // Switching the map off while in axis mode leaves it without storing.
  page->CheckBoxGazVector->setChecked(true);
  for (int i = 0; i < 6; ++i) g->setCells(i, 0, "70");
  // The switch is changed from code, so clicked is emitted by hand to run the page's handler. That
  // handler must untick the axis box without the usual storing, or the six values of 70 would
  // reach the controller.
  page->AbToggleSwitchTempCorProp->setChecked(false);
  emit page->AbToggleSwitchTempCorProp->clicked();
  EXPECT_FALSE(page->CheckBoxGazVector->isChecked());
  EXPECT_FALSE(drv::get_gas_temp_correction_on());
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_axis(i), want[i - 1]) << i;
  const auto frames = take();
  EXPECT_EQ(frames.size(), 1u);  // the switch alone
  EXPECT_EQ(sim->image(), drv::param_image);
}

// Ticking and unticking the axis box with nothing typed writes nothing, even
// over an axis the controller holds falling (point 4 below point 3); one
// typed point is written alone.
TEST_F(ParamsEditSim, AxisModeLeftUntouchedWritesNothing) {
  drv::set_gas_temp_correction_on(true);
  // Set through drv directly, since typing such an axis into the grid would have its falling point
  // raised.
  const std::int32_t axis[] = {0, 10, 20, 15, 40, 50};
  for (unsigned i = 1; i <= 6; ++i) drv::set_gas_temp_axis(i, axis[i - 1]);
  page->request(params_dirty::A3);
  take();
  TStringGrid* g = page->StringGridMapTempGaz;
  page->CheckBoxGazVector->setChecked(true);
  page->CheckBoxGazVector->setChecked(false);
  EXPECT_TRUE(take().empty());
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_axis(i), axis[i - 1]) << i;

  page->CheckBoxGazVector->setChecked(true);
  // Column 4 is axis point 5. Leaving the mode must store this cell only: point 4 stays at 15
  // although it lies below point 3, because it was not typed.
  g->setCells(4, 0, "45");
  page->CheckBoxGazVector->setChecked(false);
  EXPECT_EQ(take().size(), 1u);
  EXPECT_EQ(drv::get_gas_temp_axis(5), 45);
  EXPECT_EQ(drv::get_gas_temp_axis(4), 15);
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, ConnectingShowsOnlyTheFeaturesTheControllerHas) {
  struct row_t {
    std::uint8_t hw, sw;
    bool heat_power, relay_driver;
  };
  // In these rows the relay driver goes with hardware 0x27, while the heat power box is hidden for
  // software 3 and shown for 4 and 5.
  const row_t rows[] = {{0x27, 3, false, true}, {0x27, 4, true, true}, {3, 5, true, false}, {3, 3, false, false}};
  for (const row_t& r : rows) {
    // The casts matter: a std::uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << "hw " << int(r.hw) << " sw " << int(r.sw));
    ASSERT_TRUE(reconnect(r.hw, r.sw));
    part.change_mask = change_bit::connected;
    page->update();
    // isHidden() tells whether the page hid the box itself. isVisible() would be no use here,
    // because the fixture never shows the tab.
    EXPECT_EQ(!page->ComboBoxHeatPower->isHidden(), r.heat_power);
    EXPECT_EQ(page->GroupBoxAdv5->isEnabled(), r.relay_driver);
    EXPECT_TRUE(page->ButtonSetSerwis->isEnabled());
    drv::disconnect();
    part.change_mask = change_bit::go_unconnected;
    page->update();
    // Without a controller both features are offered again, so that settings can be prepared
    // offline, but the service button needs a connection.
    EXPECT_FALSE(page->ComboBoxHeatPower->isHidden());
    EXPECT_TRUE(page->GroupBoxAdv5->isEnabled());
    EXPECT_FALSE(page->ButtonSetSerwis->isEnabled());
  }
}

TEST_F(ParamsEditSim, StoredBrightnessFiftyIsShownAndKept) {
  store_both(0x92, 200);  // a brightness the bar can show: loading it writes nothing
  reload();
  ASSERT_TRUE(take().empty());
  // This load moves the bar from 200 to its minimum of 55. That move must not count as a user's,
  // or the stored 50 would be overwritten with 55.
  store_both(0x92, 50);
  reload();
  // The track bar cannot show 50: it stands at its minimum 55, the edit
  // shows the stored value's percent, and nothing goes to the controller.
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(drv::get_switch_brightness(), 50);
  EXPECT_EQ(page->TrackBarSwitchBright->value(), 55);
  // 50 * 100 / 255 is 19.6, cut to 19. The text comes from the stored byte; the bar's 55 would
  // give 21.
  EXPECT_EQ(page->EditSwitchBright->text(), QString("19"));
  EXPECT_EQ(part.dirty, 0u);
  EXPECT_EQ(part.update_depth, 0);
  // Entering the shown percent again keeps it too; moving the bar writes.
  page->EditSwitchBright->send_char(13);
  EXPECT_TRUE(take().empty());
  // One key press moves the bar by 5, from 55 to 60. It starts from where the bar stands, not from
  // the stored 50.
  QTest::keyClick(page->TrackBarSwitchBright, Qt::Key_Right);
  EXPECT_EQ(byte_writes_to(take(), 0x92), (std::vector<bytes_t>{byte_write(0x92, 60)}));
  EXPECT_EQ(page->TrackBarSwitchBright->value(), 60);
  EXPECT_EQ(sim->image(), drv::param_image);
}

// Enter pressed, or the box left, on the value it shows writes nothing, however
// often; a changed value writes once, and the box then shows the stored value.
TEST_F(ParamsEditSim, PercentEditsWriteOnlyAChangedValueOnce) {
  // The edits are named by member pointers because the page, and with it the controls, is created
  // anew for each test.
  struct row_t {
    TEdit* params_page_t::*edit;
    unsigned offset;
    std::uint8_t stored;  // a value whose percent does not write back to itself
    const char* typed;
    int written;
  };
  const row_t rows[] = {
      {&params_page_t::EditSwitchBright, 0x92, 198, "80", brightness_from_percent(80)},
      {&params_page_t::EditBeepTime, 0x91, 20, "50", beep_from_percent(50)},
  };
  for (const row_t& r : rows) {
    TEdit* e = page.get()->*r.edit;
    SCOPED_TRACE(e->objectName().toStdString());
    store_both(r.offset, r.stored);
    reload();
    ASSERT_TRUE(take().empty());
    const QString shown = e->text();
    // Repeating shows any drift. 198 is shown as 77 percent, and 77 percent converts back to 196,
    // then 76 percent to 193, so writing the shown text back would lower the value each time.
    for (int n = 0; n < 5; ++n) {
      e->send_char(13);  // Enter, as typed and as sent on leaving the box
      type_enter(e, shown);
    }
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(drv::param_image[r.offset], r.stored);
    EXPECT_EQ(e->text(), shown);
    type_enter(e, r.typed);
    // For the beeper, 50 stores 16 and then shows 53. A second Enter that converted the shown 53
    // would write 17, so the single write checked below matters.
    e->send_char(13);  // then left
    const auto written = static_cast<std::uint8_t>(r.written);
    EXPECT_EQ(byte_writes_to(take(), r.offset), (std::vector<bytes_t>{byte_write(r.offset, written)}));
    EXPECT_EQ(drv::param_image[r.offset], r.written);
  }
  EXPECT_EQ(sim->image(), drv::param_image);
}

// Enter on an unchanged spin, leaving it, and the page's own reload of values
// beyond its spins' limits write nothing; a typed change writes once.
TEST_F(ParamsEditSim, SpinsWriteOnlyTheFittersChange) {
  // The two bytes form one little-endian word, so 0xFF in both makes 65535.
  store_both(0x182, 0xFF);  // the maximum injection time, beyond the spin's 10..60
  store_both(0x183, 0xFF);
  reload();
  ASSERT_EQ(page->AbNumSpinMaxInj->value(), 65535);  // shown as it is, marked
  ASSERT_TRUE(page->AbNumSpinMaxInj->outOfRange());
  EXPECT_TRUE(take().empty());
  // Each spin goes through Enter on the untouched text, the same text typed again, and loss of
  // focus. The first of them shows a value outside its limits, which must not be pulled to 60
  // here.
  for (TAbNumSpin* s : {page->AbNumSpinMaxInj, page->AbNumSpinHold, page->AbNumSpinOnDelay}) {
    SCOPED_TRACE(s->objectName().toStdString());
    QTest::keyClick(s->editor(), Qt::Key_Return);
    type_enter(s->editor(), s->text());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(s->editor(), &out);
  }
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(sim->image(), drv::param_image);
  type_enter(page->AbNumSpinMaxInj->editor(), "40");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // Focus loss is sent as an event of its own, because the tab is not shown and its editors cannot
  // gain or lose real focus.
  QApplication::sendEvent(page->AbNumSpinMaxInj->editor(), &out);
  const auto frames = take();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), word_write(0x182, 40));
  // Counted instead of checking the total, since other frames may follow the spin's own. Enter and
  // the focus loss after it must give one write between them.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), word_write(0x182, 40)), 1);
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, LevelSensorWritesTypeDifferingPresetPointsThenFlags) {
  constexpr double preset[] = {0.35, 0.30, 0.22, 0.12};  // "90R-0 (reversed)"
  // The choice must be a real change of type, or no type byte would be expected as the first
  // frame.
  ASSERT_NE(drv::get_level_sensor(), 2);
  // 4.0 is far from all preset values, so points 1, 3 and 4 must be written, while point 2 already
  // matches and must be skipped.
  for (int k = 1; k <= 4; ++k) drv::set_level_point(k, k == 2 ? preset[1] : 4.0);  // point 2 already right
  take();
  choose(page->ComboBoxLevSensor, 2);
  const auto frames = take();
  ASSERT_EQ(frames.size(), 5u);  // type, points 1, 3 and 4, flags
  EXPECT_EQ(frames.front(), byte_write(0x82, drv::param_image[0x82]));
  EXPECT_EQ(frames.back(), word_write(0x21C, drv::le_word(&drv::param_image[0x21C])));
  EXPECT_EQ(drv::get_level_sensor(), 2);
  EXPECT_TRUE(drv::get_level_sensor_negative());
  EXPECT_FALSE(drv::get_indicator_powered());
  // These four spins show points 1 to 4 in this order, although their names do not follow one
  // pattern.
  TAbNumSpin* spins[] = {page->AbNumSpinE, page->AbNumSpin14, page->AbNumSpin24, page->AbNumSpin34};
  for (int k = 0; k < 4; ++k) {
    // The points are stored in the controller's own units, so the value read back can be slightly
    // off the preset.
    EXPECT_NEAR(static_cast<double>(drv::get_level_point(k + 1)), preset[k], 0.02) << k;
    EXPECT_NEAR(spins[k]->value(), preset[k], 0.02) << k;
  }
  EXPECT_TRUE(page->CheckBoxLevelSensorNegativ->isChecked());
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, GuardedBoxesWriteOnceOnAClickAndNeverOnAReload) {
  struct row_t {
    QCheckBox* params_page_t::*box;
    bool (*get)();
    bool (*set)(bool);
    unsigned word;  // the even offset of the word holding the box's bit
    bool alone;     // the setter writes nothing besides
  };
  // Where the last column is false, the setter may send further frames, so only the box's own word
  // is counted and not the total.
  const row_t rows[] = {
      {&params_page_t::CheckBoxGazStart, drv::get_gas_start, drv::set_gas_start, 0x220, false},
      {&params_page_t::CheckBoxValvetronic, drv::get_valvetronic, drv::set_valvetronic, 0x21E, false},
      {&params_page_t::CheckBoxBeepWhenGazOn, drv::get_beep_when_gas_on, drv::set_beep_when_gas_on, 0x224, true},
      {&params_page_t::CheckBoxBeepWhenSwClick, drv::get_beep_when_sw_click, drv::set_beep_when_sw_click, 0x224, true},
      {&params_page_t::CheckBoxBeepWhenError, drv::get_beep_when_error, drv::set_beep_when_error, 0x224, true},
      {&params_page_t::CheckBoxSilentMode, drv::get_silent_mode, drv::set_silent_mode, 0x21E, true},
      {&params_page_t::CheckBoxLevelSensorNegativ, drv::get_level_sensor_negative, drv::set_level_sensor_negative, 0x21C, true},
      {&params_page_t::CheckBoxWskaznikZasilany, drv::get_indicator_powered, drv::set_indicator_powered, 0x21C, true},
  };
  ASSERT_FALSE(drv::get_silent_mode());  // the beep boxes take clicks only while the beeper is on
  for (const row_t& r : rows) {
    QCheckBox* box = page.get()->*r.box;
    SCOPED_TRACE(box->objectName().toStdString());
    const bool was = r.get();
    ASSERT_EQ(box->isChecked(), was);
    box->click();
    // Built after the click, so the expected word already has the new bit; frames holding the old
    // word do not match it.
    const bytes_t own = word_write(r.word, drv::le_word(&drv::param_image[r.word]));
    const auto frames = take();
    EXPECT_EQ(r.get(), !was);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), own), 1);
    if (r.alone) { EXPECT_EQ(frames.size(), 1u); }
    // Changed back behind the page; its reload follows without a write.
    r.set(was);
    take();
    reload();
    EXPECT_EQ(box->isChecked(), was);
    EXPECT_TRUE(take().empty());
  }
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, PercentEditsWriteTheirValueOnEnter) {
  struct row_t {
    TEdit* params_page_t::*edit;
    const char* typed;
    unsigned offset;
    // The typed percent times 255 or 33 over 100, cut to a whole number: 50 gives 127 or 16. The
    // ends are limited: 150 percent stores 255, and 100 percent on the beeper stores 30, not 33.
    int stored;
    // Worked out again from the stored byte, so it can differ from what was typed: 127 of 255
    // shows as 49, and 16 of 30 as 53.
    const char* shown;
  };
  // Brightness uses 255 both ways; the beeper writes with 33 but shows with 30.
  const row_t rows[] = {
      {&params_page_t::EditSwitchBright, "", 0x92, 56, "21"},
      {&params_page_t::EditSwitchBright, "150", 0x92, 255, "100"},
      {&params_page_t::EditSwitchBright, "50", 0x92, 127, "49"},
      {&params_page_t::EditBeepTime, "50", 0x91, 16, "53"},
      {&params_page_t::EditBeepTime, "100", 0x91, 30, "100"},
      {&params_page_t::EditBeepTime, "9", 0x91, 3, "10"},
  };
  for (const row_t& r : rows) {
    TEdit* e = page.get()->*r.edit;
    SCOPED_TRACE(e->objectName().toStdString() + " " + r.typed);
    // An unchanged value sends nothing, so each row must differ from what the row before it left
    // behind. Keep this in mind when adding or moving rows.
    ASSERT_NE(drv::param_image[r.offset], r.stored);
    type_enter(e, r.typed);
    const auto frames = take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), byte_write(r.offset, static_cast<std::uint8_t>(r.stored)));
    EXPECT_EQ(drv::param_image[r.offset], r.stored);
    EXPECT_EQ(e->text(), QString(r.shown));
  }
  // The bars follow the edits and stand at the stored bytes of the last row for each: 3 for the
  // beeper, 127 for the brightness.
  EXPECT_EQ(page->TrackBarBeepTime->value(), 3);
  EXPECT_EQ(page->TrackBarSwitchBright->value(), 127);
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, SpinTypedBeyondItsRangeWritesItsLimitOnce) {
  struct row_t {
    TAbNumSpin* params_page_t::*spin;
    const char* typed;
    double limit;
    // The on-delay is stored in tenths, so its limit of 25 is written as 250. The heating
    // temperature goes out as a single byte, the other two as words.
    bytes_t own;  // the write of the limit
  };
  const row_t rows[] = {
      {&params_page_t::AbNumSpinMaxInj, "500", 60, word_write(0x182, 60)},
      {&params_page_t::AbNumSpinAdvTempHeat, "150", 90, byte_write(0x19, 90)},
      {&params_page_t::AbNumSpinOnDelay, "99", 25, word_write(0x150, 250)},
  };
  for (const row_t& r : rows) {
    TAbNumSpin* s = page.get()->*r.spin;
    SCOPED_TRACE(s->objectName().toStdString());
    // If the spin already stood at its limit, the typed value would end as no change and no frame
    // would come.
    ASSERT_NE(s->value(), r.limit);
    type_enter(s->editor(), r.typed);
    const auto frames = take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), r.own);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), r.own), 1);
    EXPECT_EQ(s->value(), r.limit);
  }
  EXPECT_EQ(sim->image(), drv::param_image);
}

}  // namespace
