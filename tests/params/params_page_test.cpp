// The parameters page against an offline link: what the controls show is
// checked against the parameter image, and a reload must leave it unchanged.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <optional>

#include <gtest/gtest.h>

#include "link/blocks.h"
#include "link/connection.h"
#include "link/conversions.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "params/params_page.h"
#include "readings/modify_value_form.h"
#include "tests/readings/gui_app.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

class ParamsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_app();
    saved = drv::param_image;
    saved_readings = drv::readings;
    drv::readings.fill(0);
    drv::put_le_dword(&drv::readings[0xB4], gas_worked);
    tab = std::make_unique<QWidget>();
    page = std::make_unique<params_page_t>(tab.get(), part, params_page_hooks_t{});
    page->init();
  }
  void TearDown() override {
    page.reset();
    tab.reset();
    drv::param_image = saved;
    drv::readings = saved_readings;
    drv::set_online(false);
  }
  // A full reload, as a new data source gives.
  void reload() {
    part.change_mask |= change_bit::image_replaced;
    page->update();
  }

  // One tick that saw a live frame.
  void live_tick() {
    tick_status_t ts;
    ts.frame_bits = frame_bit::live;
    page->tick(ts);
  }
  // The service reminder due in `left` seconds of gas work; none when nullopt.
  static void set_service(std::optional<std::int64_t> left) {
    drv::put_le_dword(&drv::param_image[8], left ? static_cast<std::uint32_t>(gas_worked + *left) : 0);
  }
  static constexpr std::uint32_t gas_worked = 100000;  // seconds on gas so far

  drv::param_image_t saved{};
  decltype(drv::readings) saved_readings{};
  stub_part_t part;
  std::unique_ptr<QWidget> tab;
  std::unique_ptr<params_page_t> page;
};

TEST_F(ParamsPage, EveryControlIsNamedAndTheGridsExist) {
  EXPECT_NE(tab->findChild<QWidget*>("StringGridMapTempGaz"), nullptr);
  EXPECT_NE(tab->findChild<QWidget*>("StringGridMapTempRed"), nullptr);
  EXPECT_EQ(page->GroupBoxAdv4->findChild<QWidget*>("CheckBoxReducerVector"),
            page->CheckBoxReducerVector);
  EXPECT_EQ(page->ComboBoxInjTyp->count(), 24);
  EXPECT_EQ(page->ComboBoxMaxRpm->count(), 62);
  EXPECT_EQ(page->ComboBoxMinRpm->count(), 17);
  EXPECT_EQ(page->ComboBoxDifPenEm28->count(), 17);
  EXPECT_TRUE(page->GroupBoxAdv6->isHidden());
}

TEST_F(ParamsPage, InjectorCodesShowTheirListPlace) {
  const std::pair<int, int> cases[] = {{23, 19}, {19, 20}, {0, 0}, {18, 18}, {22, 23}};
  for (const auto& [code, item] : cases) {
    drv::set_injector_type(code);
    reload();
    EXPECT_EQ(page->ComboBoxInjTyp->currentIndex(), item) << code;
  }
}

TEST_F(ParamsPage, ReloadWritesNothingAndRestoresTheGuards) {
  reload();
  const drv::param_image_t before = drv::param_image;
  reload();
  EXPECT_EQ(drv::param_image, before);
  EXPECT_EQ(page->handler_guard, params_guard::level | params_guard::beep |
                                     params_guard::gas_start | params_guard::valvetronic);
  EXPECT_EQ(part.dirty, 0u);
  EXPECT_EQ(part.change_mask, 0u);
}

TEST_F(ParamsPage, RpmSignalOneShowsTheVoltage) {
  for (int kind : {0, 1, 2}) {
    drv::set_rpm_signal(kind);
    reload();
    EXPECT_EQ(!page->AbNumSpinRpmSignalV->isHidden(), kind == 1) << kind;
  }
}

TEST_F(ParamsPage, OutOfRangeCodesShowAValidItemAndWriteNothing) {
  drv::param_image[0x221] = static_cast<std::uint8_t>(drv::param_image[0x221] | 0x3);  // rpm signal 3
  drv::param_image[0x225] = static_cast<std::uint8_t>((drv::param_image[0x225] & ~0x78) | (9 << 3));
  drv::param_image[0x96] = 200;  // external relay
  const drv::param_image_t before = drv::param_image;
  reload();
  EXPECT_EQ(page->ComboBoxRpmSignal->currentIndex(), 2);
  EXPECT_EQ(page->ComboBoxHeatPower->currentIndex(), 5);
  EXPECT_EQ(page->ComboBoxExtRelay->currentIndex(), 14);
  EXPECT_EQ(drv::param_image[0x96], before[0x96]);
  EXPECT_EQ(drv::param_image[0x221], before[0x221]);
  EXPECT_EQ(drv::param_image[0x225], before[0x225]);
}

TEST_F(ParamsPage, UnconnectedShowsHeatPowerAndRelayDriver) {
  part.change_mask |= change_bit::go_unconnected;
  page->update();
  EXPECT_FALSE(page->ComboBoxHeatPower->isHidden());
  EXPECT_TRUE(page->GroupBoxAdv5->isEnabled());
  EXPECT_FALSE(page->ButtonSetSerwis->isEnabled());
  EXPECT_EQ(page->service_state, 0);
}

TEST_F(ParamsPage, ServiceStateColourAndTextFollowLiveFrames) {
  drv::readings[0x87] = 2;  // status byte: beeps
  struct row_t {
    std::optional<std::int64_t> left;
    QColor colour;
    const char* text;
  };
  const row_t rows[] = {
      {3000, QColor(255, 0, 0), "service time left [50 m] beeps: 2"},
      {std::nullopt, QColor(0, 0, 0), "service off"},
      {6000, QColor(255, 0, 0), "service time left [100 m] beeps: 2"},
      {6001, QColor(255, 255, 0), "service time left [100 m] beeps: 2"},
      {0, QColor(128, 0, 0), "service required!"},
      {-500, QColor(128, 0, 0), "service required!"},
      {60000, QColor(255, 255, 0), "service time left [1000 m] beeps: 2"},
      {60001, QColor(0, 128, 0), "service time left [1000 m] beeps: 2"},
  };
  for (const row_t& r : rows) {
    set_service(r.left);
    live_tick();
    EXPECT_EQ(page->LabelSerwisWhen->text(), QString(r.text)) << r.text;
    EXPECT_EQ(page->LabelSerwisWhen->textColor(), r.colour) << r.text;
    EXPECT_EQ(page->ButtonDeleteSerwis->isEnabled(), r.left.has_value()) << r.text;
  }
  // A tick without a live frame or a replay sample leaves everything as it is.
  set_service(std::nullopt);
  page->tick(tick_status_t{0, 0, 0, 0});
  EXPECT_EQ(page->LabelSerwisWhen->text(), QString("service time left [1000 m] beeps: 2"));
  EXPECT_TRUE(page->ButtonDeleteSerwis->isEnabled());
}

TEST_F(ParamsPage, LanguageChangeRewritesTheServiceTextAtOnceOnlyOffline) {
  const auto second_language = [](std::uint32_t id) { return QString("L2-%1").arg(id); };
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    page->texts = nullptr;
    set_service(0);  // due: "service required!"
    live_tick();
    ASSERT_EQ(page->LabelSerwisWhen->text(), QString("service required!"));
    drv::set_online(online);
    page->apply_texts(second_language);
    part.change_mask |= change_bit::language_changed;
    page->update();
    drv::set_online(false);
    if (online) {
      // Online the text waits for the next live frame, then comes in the new language.
      EXPECT_EQ(page->LabelSerwisWhen->text(), QString("service required!"));
      live_tick();
      EXPECT_EQ(page->LabelSerwisWhen->text(), QString("L2-102540"));
      EXPECT_EQ(page->service_state, 1);
    } else {
      EXPECT_EQ(page->LabelSerwisWhen->text(), QString("L2-100566"));
    }
    EXPECT_EQ(part.change_mask, 0u);
    // Back to the built-in texts with a state the next pass must see changed.
    page->service_state = 0;
  }
}

// Which detail groups are open, as bits of the group table.
std::uint16_t open_groups(const params_page_t& p) {
  const std::pair<QGroupBox*, std::uint16_t> boxes[] = {
      {p.GroupBoxPar2x, 0x01}, {p.GroupBoxPar5x, 0x02}, {p.GroupBoxAdv1x, 0x04}, {p.GroupBoxPar3, 0x08},
      {p.GroupBoxAdv6, 0x10},  {p.GroupBoxAdv7x, 0x20}, {p.GroupBoxAdv8, 0x40}};
  std::uint16_t bits = 0;
  for (const auto& [box, bit] : boxes)
    if (!box->isHidden()) bits |= bit;
  return bits;
}

TEST_F(ParamsPage, DetailButtonsToggleTheirGroupsAndCloseTheirPlaceMates) {
  drv::set_inj_heat(true);  // the heating and filter buttons work only while their switch is on
  drv::set_adv7(true);
  reload();
  const std::pair<QPushButton* params_page_t::*, std::uint16_t> clicks[] = {
      {&params_page_t::ButtonAdvancedShow1, 0x01}, {&params_page_t::Button2, 0x02},
      {&params_page_t::Button4, 0x0A},             {&params_page_t::Button3, 0x06},
      {&params_page_t::Button3, 0x02},             {&params_page_t::Button1, 0x12},
      {&params_page_t::Button5, 0x22},             {&params_page_t::Button7, 0x42},
      {&params_page_t::Button7, 0x02},             {&params_page_t::Button2, 0x00},
  };
  int n = 0;
  for (const auto& [button, want] : clicks) {
    (page.get()->*button)->click();
    EXPECT_EQ(open_groups(*page), want) << "click " << n;
    EXPECT_EQ(page->shown_groups, want) << "click " << n;
    ++n;
  }
}

TEST_F(ParamsPage, FullReloadClosesTheHeatingAndFilterDetailsOnly) {
  drv::set_inj_heat(true);
  drv::set_adv7(true);
  reload();
  for (QPushButton* b : {page->Button1, page->Button5, page->Button7}) {
    b->click();
    ASSERT_NE(open_groups(*page), 0u);
    reload();
    // Heating and filter details close on a reload; the extras stay open.
    EXPECT_EQ(open_groups(*page), b == page->Button7 ? 0x40 : 0x00) << b->objectName().toStdString();
    if (b == page->Button7) b->click();
  }
  page->Button1->click();
  ASSERT_FALSE(page->GroupBoxAdv6->isHidden());
  drv::set_inj_heat(false);
  reload();
  EXPECT_TRUE(page->GroupBoxAdv6->isHidden());
  EXPECT_FALSE(page->Button1->isEnabled());
}

// Cell drawing, checked on the grabbed grid: the live frame and the colours
// of a switched-off map.
class ParamsGridDrawing : public ParamsPage {
 protected:
  QImage grab_gas(int live_cell, bool on) {
    drv::set_gas_temp_correction_on(on);
    for (unsigned i = 1; i <= 6; ++i) drv::set_gas_temp_correction(i, 0);
    reload();
    page->gas_live_cell = live_cell;
    TStringGrid* g = page->StringGridMapTempGaz;
    g->setSelection({5, 0, 5, 0});  // nothing selected in the corrections row
    g->resize(6 * 72 + 4, 2 * 22 + 4);
    return g->viewport()->grab().toImage();
  }
  // A point on the left edge of a corrections cell, half way down.
  QPoint left_edge(int col) const {
    const TRect r = page->StringGridMapTempGaz->cellRect(col, 1);
    return {r.left, (r.top + r.bottom) / 2};
  }
  static bool has_colour(const QImage& img, QColor c, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (img.pixelColor(x, y) == c) return true;
    return false;
  }
  QRect cell_area(int col, int row) const {
    const TRect r = page->StringGridMapTempGaz->cellRect(col, row);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  }
};

// Framed in the mark that reads on the cell: on these white cells not lime,
// which does not read there.
TEST_F(ParamsGridDrawing, LiveCellIsFramedInAReadableMarkWhileTheMapIsOn) {
  const tcolor cell = drv::cell_color(0);
  const QColor mark = to_qcolor(live_mark_color(cell));
  const QImage img = grab_gas(3, true);
  EXPECT_EQ(img.pixelColor(left_edge(2)), mark);
  EXPECT_GE(contrast_ratio(to_tcolor(img.pixelColor(left_edge(2))), cell), readable_contrast);
  for (int col : {0, 1, 3, 4, 5}) EXPECT_NE(img.pixelColor(left_edge(col)), mark) << col;
  const TRect axis = page->StringGridMapTempGaz->cellRect(2, 0);  // the axis row carries no live mark
  EXPECT_NE(img.pixelColor(axis.left, (axis.top + axis.bottom) / 2), mark);
  EXPECT_EQ(img.pixelColor(cell_area(0, 0).topLeft() + QPoint(2, 2)), QColor(0xBE, 0xC5, 0xCD));
}

TEST_F(ParamsGridDrawing, SwitchedOffGridIsSilverOnWhiteWithoutALiveFrame) {
  const QImage img = grab_gas(3, false);
  const QColor lime(0, 255, 0), silver(192, 192, 192), white(255, 255, 255);
  for (int col = 0; col < 6; ++col) {
    const QRect cell = cell_area(col, 1);
    EXPECT_FALSE(has_colour(img, lime, cell)) << col;
    EXPECT_EQ(img.pixelColor(cell.topLeft() + QPoint(1, 1)), white) << col;
    EXPECT_TRUE(has_colour(img, silver, cell)) << col;  // the "0" in silver
    EXPECT_FALSE(has_colour(img, QColor(0, 0, 0), cell.adjusted(2, 2, -2, -2))) << col;
  }
  EXPECT_TRUE(has_colour(img, QColor(128, 128, 128), cell_area(0, 0)));  // the axis in grey
}

TEST_F(ParamsPage, EnterInAxisEditModeNeverOpensTheValueDialog) {
  if (!ModifyValueForm) ModifyValueForm = new TModifyValueForm();
  int opened = 0;
  page->hooks.show_modal = [&opened](QDialog*) {
    ++opened;
    return 2;  // cancelled
  };
  drv::set_reducer_temp_correction_on(true);
  reload();
  TStringGrid* g = page->StringGridMapTempRed;
  QTest::keyClick(g, Qt::Key_Return);
  ASSERT_EQ(opened, 1);  // outside axis-edit mode Enter asks for a value
  page->CheckBoxReducerVector->click();
  ASSERT_EQ(g->rowCount(), 1);
  const drv::param_image_t before = drv::param_image;
  QTest::keyClick(g, Qt::Key_Return);  // the grid holds the key
  g->setSelection({1, 0, 1, 0});
  g->onClick(g);  // the axis row's editor opens
  ASSERT_TRUE(g->editorMode());
  QTest::keyClick(g, Qt::Key_Return);  // the key goes to the cell editor
  QTest::keyClick(g->inplaceEditor(), Qt::Key_Return);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(drv::param_image, before);
}

}  // namespace
