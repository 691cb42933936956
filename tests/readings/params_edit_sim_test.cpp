// The parameters page's edits against the controller simulator: the exact
// frames one edit sends, none for an unchanged value or the page's own
// refresh, the other parts told through the hooks, and the temperature grids.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/curve_maps.h"
#include "link/params.h"
#include "readings/modify_value_form.h"
#include "readings/params_page.h"
#include "tests/link/param_wire.h"
#include "tests/link/sim_fixture.h"
#include "tests/readings/gui_app.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

struct stub_part_t : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

struct ParamsEditSim : SimFixture {
  std::unique_ptr<QWidget> tab;
  stub_part_t part;
  std::vector<std::pair<std::string, std::uint32_t>> told;  // hook calls in order
  std::function<int(QDialog*)> dialog = [](QDialog*) { return 0; };
  std::unique_ptr<params_page_t> page;

  void SetUp() override {
    gui_app();
    tab = std::make_unique<QWidget>();
    ParamWire::clear_blocks();
    drv::set_tick_lengths(0);
    if (!launch_connected(0, false)) return;
    drv::set_online(true);
    drv::param_image = sim->image();
    params_page_hooks_t h;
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
    h.curve_window = [this](int mode, std::uint32_t bits) { told.emplace_back("curve" + std::to_string(mode), bits); };
    h.show_modal = [this](QDialog* d) { return dialog(d); };
    page = std::make_unique<params_page_t>(tab.get(), part, std::move(h));
    if (!page->ComboBoxTurbo) GTEST_SKIP() << "the page builds no controls yet";
    page->init();
    part.change_mask = change_bit::image_replaced;
    page->update();
    take();
    told.clear();
  }
  void TearDown() override {
    page.reset();
    tab.reset();
    SimFixture::TearDown();
    ParamWire::clear_blocks();
  }

  // The frames the simulator took since the last call: a marker write ends
  // them, so "nothing" is known without waiting for a quiet line.
  std::vector<bytes_t> take() {
    const std::int32_t m = drv::get_ref_time() == 10 ? 11 : 10;
    drv::set_ref_time(m);
    const bytes_t mark = word_write(0x17E, static_cast<std::uint16_t>(m));
    std::vector<bytes_t> out;
    const bool seen = QTest::qWaitFor([&] {
      for (const auto& r : sim->frames())
        if (bytes_t(r.bytes.begin(), r.bytes.end()) == mark) return true;
      return false;
    }, 10000);
    EXPECT_TRUE(seen) << "marker frame never arrived";
    for (const auto& r : sim->frames()) {
      bytes_t b(r.bytes.begin(), r.bytes.end());
      if (b == mark) break;
      out.push_back(std::move(b));
    }
    sim->clear_frames();
    return out;
  }
  static void choose(QComboBox* c, int item) {
    c->setCurrentIndex(item);
    emit c->activated(item);
  }
  void key_up(TStringGrid* g, std::uint16_t vk, TShiftState shift) {
    std::uint16_t k = vk;
    g->onKeyUp(g, k, shift);
  }
  void enter(TStringGrid* g) {
    char16_t k = 13;
    g->onKeyPress(g, k);
  }
};

TEST_F(ParamsEditSim, TurboOnWritesTheBitThenClearsTheLearnedSamplesOnce) {
  ASSERT_FALSE(drv::get_turbo());
  choose(page->ComboBoxTurbo, 1);
  const auto frames = take();
  ASSERT_EQ(frames.size(), 5u);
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
  emit page->ComboBoxRpmSet->activated(-1);
  emit page->ComboBoxInjTyp->activated(-1);
  emit page->ComboBoxTurbo->activated(-1);
  page->AbNumSpinHold->setValue(page->AbNumSpinHold->value());
  part.change_mask = change_bit::image_replaced;  // the page's own full reload
  page->update();
  page->request(params_dirty::B0 | params_dirty::B1 | params_dirty::B2 | params_dirty::B3 | params_dirty::A4);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, InjectorTypeItemsWriteTheirCodes) {
  choose(page->ComboBoxInjTyp, 19);  // "AP RAIL"
  EXPECT_EQ(drv::get_injector_type(), 23);
  choose(page->ComboBoxInjTyp, 20);  // "APACHE"
  EXPECT_EQ(drv::get_injector_type(), 19);
  take();
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, SpinSetBeyondItsRangeWritesItsLimit) {
  page->AbNumSpinMaxInj->setValue(500);  // the spin keeps 10..60
  take();
  EXPECT_EQ(drv::get_max_inj(), 60);
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, OtherPartsAreToldInOrder) {
  choose(page->ComboBoxInjNum, 4);
  EXPECT_EQ(told, (decltype(told){{"status", 0x2}, {"diagnostic", 0x1}}));
  told.clear();
  choose(page->ComboBoxLambdaTyp, 2);
  EXPECT_EQ(told, (decltype(told){{"status", 0x1}, {"readings", 0x1}}));
  told.clear();
  choose(page->ComboBoxFuelType, 1);
  EXPECT_EQ(told, (decltype(told){{"adaptation", 0x4}}));
  told.clear();
  page->request(params_dirty::A3 | params_dirty::A1 | params_dirty::A4);
  EXPECT_EQ(told, (decltype(told){{"curve13", 0x2}, {"curve13", 0x1}, {"curve14", 0x1}, {"curve14", 0x2}}));
  take();
}

TEST_F(ParamsEditSim, ShiftPlusOnSixGasCellsSendsSixWrites) {
  drv::set_gas_temp_correction_on(true);
  page->request(params_dirty::A3);
  take();
  TStringGrid* g = page->StringGridMapTempGaz;
  g->setSelection({0, 1, 5, 1});
  std::array<std::int32_t, 6> before{};
  for (unsigned i = 1; i <= 6; ++i) before[i - 1] = drv::get_gas_temp_correction(i);
  key_up(g, 107, ssShift);
  EXPECT_EQ(take().size(), 6u);
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_correction(i), std::min(before[i - 1] + 5, 100)) << i;
  EXPECT_EQ(g->cells(0, 1).toStdString().front(), drv::get_gas_temp_correction(1) < 0 ? '-' : (drv::get_gas_temp_correction(1) > 0 ? '+' : '0'));
  EXPECT_EQ(sim->image(), drv::param_image);
}

TEST_F(ParamsEditSim, ValueDialogSetAddSpreadAndPercent) {
  if (!ModifyValueForm) ModifyValueForm = new TModifyValueForm();
  TStringGrid* g = page->StringGridMapTempRed;
  for (unsigned i = 1; i <= 6; ++i) drv::set_reducer_temp_correction(i, 20);
  take();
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
  EXPECT_EQ(cells(), (std::array<std::int32_t, 6>{20, -25, -25, -25, 20, 20}));
  g->setSelection({2, 1, 2, 1});  // cell 3
  answer(1, 10, true);
  enter(g);
  EXPECT_EQ(cells(), (std::array<std::int32_t, 6>{22, -20, -15, -20, 22, 21}));
  g->setSelection({0, 1, 0, 1});
  answer(2, 10, false);
  enter(g);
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
  page->CheckBoxGazVector->setChecked(true);
  EXPECT_EQ(g->rowCount(), 1);
  const char* typed[] = {"10", "5", "30", "40", "50", "60"};
  for (int i = 0; i < 6; ++i) g->setCells(i, 0, typed[i]);
  page->CheckBoxGazVector->setChecked(false);
  EXPECT_EQ(g->rowCount(), 2);
  const std::int32_t want[] = {10, 10, 30, 40, 50, 60};
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_axis(i), want[i - 1]) << i;
  EXPECT_EQ(g->cells(1, 0), QString("+10"));
  EXPECT_FALSE(g->cells(0, 1).isEmpty());  // corrections back in row 1
  take();

  // Switching the map off while in axis mode leaves it without storing.
  page->CheckBoxGazVector->setChecked(true);
  for (int i = 0; i < 6; ++i) g->setCells(i, 0, "70");
  page->AbToggleSwitchTempCorProp->setChecked(false);
  emit page->AbToggleSwitchTempCorProp->clicked();
  EXPECT_FALSE(page->CheckBoxGazVector->isChecked());
  EXPECT_FALSE(drv::get_gas_temp_correction_on());
  for (unsigned i = 1; i <= 6; ++i) EXPECT_EQ(drv::get_gas_temp_axis(i), want[i - 1]) << i;
  const auto frames = take();
  EXPECT_EQ(frames.size(), 1u);  // the switch alone
  EXPECT_EQ(sim->image(), drv::param_image);
}

}  // namespace
