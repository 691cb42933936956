// The parameters page against an offline link: what the controls show is
// checked against the parameter image, and a reload must leave it unchanged.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui_app.h"
#include "link/blocks.h"
#include "link/params.h"
#include "readings/params_page.h"
#include "widgets/ab_controls.h"

namespace {

// Does nothing itself; the page only needs a part whose change_mask and dirty bits it can read and
// the tests can inspect.
struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

// Builds a fresh page on a bare widget for each test. The parameter image is global, so it is
// saved before the page is made and put back afterwards; otherwise one test's codes would leak
// into the next.
class ParamsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_app();
    saved = drv::param_image;
    tab = std::make_unique<QWidget>();
    page = std::make_unique<params_page_t>(tab.get(), part, params_page_hooks_t{});
    page->init();
  }
  // The page goes before the widget it was built on, and the image is restored last, so nothing
  // done during teardown can alter the restored bytes.
  void TearDown() override {
    page.reset();
    tab.reset();
    drv::param_image = saved;
  }
  // A full reload, as a new data source gives.
  void reload() {
    part.change_mask |= change_bit::image_replaced;
    page->update();
  }

  drv::param_image_t saved{};
  stub_part_t part;
  std::unique_ptr<QWidget> tab;
  std::unique_ptr<params_page_t> page;
};

TEST_F(ParamsPage, EveryControlIsNamedAndTheGridsExist) {
  EXPECT_NE(tab->findChild<QWidget*>("StringGridMapTempGaz"), nullptr);
  EXPECT_NE(tab->findChild<QWidget*>("StringGridMapTempRed"), nullptr);
  // The search starts at the group box, so this checks the check box's parentage as well as its
  // name.
  EXPECT_EQ(page->GroupBoxAdv4->findChild<QWidget*>("CheckBoxReducerVector"),
            page->CheckBoxReducerVector);
  EXPECT_EQ(page->ComboBoxInjTyp->count(), 24);
  EXPECT_EQ(page->ComboBoxMaxRpm->count(), 62);
  EXPECT_EQ(page->ComboBoxMinRpm->count(), 17);
  EXPECT_EQ(page->ComboBoxDifPenEm28->count(), 17);
  EXPECT_TRUE(page->GroupBoxAdv6->isHidden());
}

TEST_F(ParamsPage, InjectorCodesShowTheirListPlace) {
  // Pairs of stored code and list index. Code 23 sits at index 19, which pushes codes 19 to 22 one
  // place down: 19 shows at 20 and 22 at 23.
  const std::pair<int, int> cases[] = {{23, 19}, {19, 20}, {0, 0}, {18, 18}, {22, 23}};
  for (const auto& [code, item] : cases) {
    drv::set_injector_type(code);
    reload();
    EXPECT_EQ(page->ComboBoxInjTyp->currentIndex(), item) << code;
  }
}

TEST_F(ParamsPage, ReloadWritesNothingAndRestoresTheGuards) {
  // The first reload settles the page, so the copy taken next is compared against a second reload
  // alone.
  reload();
  const drv::param_image_t before = drv::param_image;
  reload();
  EXPECT_EQ(drv::param_image, before);
  // The whole mask is compared, so a guard left cleared and an extra one left set both fail.
  EXPECT_EQ(page->handler_guard, params_guard::level | params_guard::beep |
                                     params_guard::gas_start | params_guard::valvetronic);
  EXPECT_EQ(part.dirty, 0u);
  EXPECT_EQ(part.change_mask, 0u);
}

TEST_F(ParamsPage, RpmSignalOneShowsTheVoltage) {
  for (int kind : {0, 1, 2}) {
    drv::set_rpm_signal(kind);
    reload();
    // isHidden reads the control's own hide state, which works although the fixture never shows
    // the tab.
    EXPECT_EQ(!page->AbNumSpinRpmSignalV->isHidden(), kind == 1) << kind;
  }
}

TEST_F(ParamsPage, OutOfRangeCodesShowAValidItemAndWriteNothing) {
  drv::param_image[0x221] = static_cast<std::uint8_t>(drv::param_image[0x221] | 0x3);  // rpm signal 3
  // The field is cleared before 9 is put into bits 3 to 6; a plain OR would mix it with the old
  // code, for example 6 | 9 gives 15.
  drv::param_image[0x225] = static_cast<std::uint8_t>((drv::param_image[0x225] & ~0x78) | (9 << 3));
  drv::param_image[0x96] = 200;  // external relay
  const drv::param_image_t before = drv::param_image;
  reload();
  // The controls fall back to a listed item, while the bytes checked below must keep the odd
  // codes: showing a substitute must not store it.
  EXPECT_EQ(page->ComboBoxRpmSignal->currentIndex(), 2);
  EXPECT_EQ(page->ComboBoxHeatPower->currentIndex(), 5);
  EXPECT_EQ(page->ComboBoxExtRelay->currentIndex(), 14);
  EXPECT_EQ(drv::param_image[0x96], before[0x96]);
  EXPECT_EQ(drv::param_image[0x221], before[0x221]);
  EXPECT_EQ(drv::param_image[0x225], before[0x225]);
}

TEST_F(ParamsPage, UnconnectedShowsHeatPowerAndRelayDriver) {
  // Only the unconnected bit is raised here, without the image_replaced bit that reload() sets.
  part.change_mask |= change_bit::go_unconnected;
  page->update();
  EXPECT_FALSE(page->ComboBoxHeatPower->isHidden());
  EXPECT_TRUE(page->GroupBoxAdv5->isEnabled());
  EXPECT_FALSE(page->ButtonSetSerwis->isEnabled());
  EXPECT_EQ(page->service_state, 0);
}

}  // namespace
