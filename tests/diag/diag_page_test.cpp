// The diagnostic page on its own, without a window or a controller: its
// part's update and tick on data blocks set by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QTabWidget>
#include <QWidget>

#include <sys/resource.h>

#include "diag/diag_page.h"
#include "link/blocks.h"
#include "link/drive_record.h"
#include "link/error_memory.h"
#include "link/param_image.h"
#include "link/params.h"
#include "link/obd.h"
#include "link/readings.h"
#include "link/readings_fields.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/group_box.h"
#include "widgets/string_grid.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "diag_page_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct part_state_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

void put_word(unsigned offset, std::uint16_t v) {
  drv::readings[offset] = static_cast<std::uint8_t>(v & 0xFF);
  drv::readings[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

struct DiagPage : ::testing::Test {
  std::unique_ptr<QWidget> tab;
  part_state_t state;
  std::uint8_t trip_flags = 0;
  std::uint32_t trip_index = 0, trip_count = 0;
  std::string trip_file_name;
  tick_status_t ts;
  std::vector<std::pair<int, int>> progress;
  int relayouts = 0;
  std::unique_ptr<diag_page_t> page;

  void SetUp() override {
    app();
    tab = std::make_unique<QWidget>();
    drv::load_defaults(1);
    drv::readings.fill(0);
    drv::error_memory.fill(0);
    page = make_page(tab.get());
    page->init();
    state.change_mask = change_bit::go_unconnected;
    page->update();
  }
  // A page on `parent`, with the fixture's hooks.
  std::unique_ptr<diag_page_t> make_page(QWidget* parent) {
    diag_page_hooks_t h;
    h.trip_flags = &trip_flags;
    h.trip_index = &trip_index;
    h.trip_count = &trip_count;
    h.trip_file_name = &trip_file_name;
    h.tick_status = &ts;
    h.progress = [this](int pos, int max) { progress.emplace_back(pos, max); };
    h.relayout = [this] { ++relayouts; };
    return std::make_unique<diag_page_t>(parent, state, std::move(h));
  }
  void TearDown() override {
    page.reset();
    tab.reset();
    drv::drive_samples.clear();
  }

  void tick(std::uint32_t frame_bits) {
    ts.frame_bits = frame_bits;
    page->tick(ts);
  }
  unsigned visible_panels() const {
    unsigned n = 0;
    for (QWidget* p : page->PanelInj) n += p->isVisibleTo(tab.get()) ? 1 : 0;
    return n;
  }
};

TEST_F(DiagPage, InjectorCountGivesThePanelsAndSequenceRows) {
  const std::pair<int, unsigned> cases[] = {{4, 4}, {0, 8}, {1, 1}, {6, 6}, {8, 8}, {12, 8}};
  for (const auto& [count, shown] : cases) {
    drv::param_image[0x85] = static_cast<std::uint8_t>(count);
    ASSERT_EQ(drv::get_injector_count(), count);
    state.dirty |= diag_dirty::injectors;
    page->update();
    EXPECT_EQ(visible_panels(), shown) << count;
    EXPECT_EQ(page->StringGridSequenceType->rowCount(), static_cast<int>(shown)) << count;
    EXPECT_EQ(page->shown_injectors, shown) << count;
  }
  // An unchanged count changes nothing, not even the window's layout.
  const int before = relayouts;
  state.dirty |= diag_dirty::injectors;
  page->update();
  EXPECT_EQ(relayouts, before);
}

TEST_F(DiagPage, TickWorksOnlyOnFramesAndRewritesLampsOnlyOnChange) {
  put_word(drv::rf::petrol_inj, 1000);  // some petrol time on cylinder 1
  put_word(drv::rf::cut_mask, 0x0004);
  tick(frame_bit::none);
  EXPECT_EQ(page->AbBarDiagInjB[0]->value(), 0.0);
  EXPECT_FALSE(page->AbLEDcut[2]->isLit());
  tick(frame_bit::live);
  EXPECT_GT(page->AbBarDiagInjB[0]->value(), 0.0);
  EXPECT_TRUE(page->AbLEDcut[2]->isLit());
  // Same mask: the lamp is left as it stands.
  page->AbLEDcut[2]->setLit(false);
  tick(frame_bit::replay);
  EXPECT_FALSE(page->AbLEDcut[2]->isLit());
  put_word(drv::rf::cut_mask, 0x0006);
  tick(frame_bit::live);
  EXPECT_TRUE(page->AbLEDcut[1]->isLit());
  EXPECT_TRUE(page->AbLEDcut[2]->isLit());
}

TEST_F(DiagPage, EveryInjectorsBarsShowItsOwnPetrolAndGasTimes) {
  // Distinct times on every cylinder, petrol and gas apart: a bar set from
  // another cylinder or the other fuel, or one left out, shows.
  for (unsigned k = 0; k < 8; ++k) {
    put_word(drv::rf::petrol_inj + 2 * k, static_cast<std::uint16_t>(400 + 100 * k));
    put_word(drv::rf::gas_inj + 2 * k, static_cast<std::uint16_t>(1300 + 70 * k));
  }
  tick(frame_bit::live);
  for (unsigned n = 1; n <= 8; ++n) {
    EXPECT_EQ(page->AbBarDiagInjB[n - 1]->value(), static_cast<double>(drv::get_inj_time(n, true))) << n;
    EXPECT_EQ(page->AbBarDiagInjG[n - 1]->value(), static_cast<double>(drv::get_inj_time(n, false))) << n;
    EXPECT_NE(page->AbBarDiagInjB[n - 1]->value(), page->AbBarDiagInjG[n - 1]->value()) << n;
  }
}

TEST_F(DiagPage, CutOffInjectorLeavesTheSequence) {
  drv::param_image[0x85] = 4;
  state.dirty |= diag_dirty::injectors;
  page->update();
  const std::uint16_t keys[] = {500, 1200, 800, 1200};
  for (unsigned i = 0; i < 4; ++i) put_word(drv::rf::sequence_keys + 2 * i, keys[i]);
  tick(frame_bit::live);
  const diag::injector_order_t expected{{{0, 1}, {1, 3}, {2, 2}, {2, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}};
  EXPECT_EQ(page->injector_order, expected);
  put_word(drv::rf::cut_mask, 0x0001);
  tick(frame_bit::live);
  EXPECT_EQ(page->injector_order[3], (diag::order_pair_t{8, 1}));
  EXPECT_EQ(page->injector_order[0], (diag::order_pair_t{0, 3}));
}

TEST_F(DiagPage, ErrorCountAboveTheMemoryShowsItsThirtyTwoCodes) {
  drv::error_memory[64] = 40;  // a count the memory cannot hold
  for (unsigned i = 0; i < 32; ++i) drv::error_memory[2 * i] = static_cast<std::uint8_t>(i % 30);
  state.dirty |= diag_dirty::errors;
  page->update();
  EXPECT_EQ(page->StringGridErrorMemory->rowCount(), 33);
  EXPECT_EQ(page->StringGridErrorMemory->cells(0, 32).toStdString(), drv::get_error_text(32));
}

TEST_F(DiagPage, ObdLinkLostClearsValuesAndMarks) {
  page->EditOdb[0]->setText("12.34");
  page->CheckBoxObd[0]->setChecked(true);
  page->CheckBoxObd[1]->setEnabled(false);
  state.change_mask = change_bit::obd_no_link;
  page->update();
  EXPECT_EQ(page->EditOdb[0]->text().toStdString(), "0.00");
  EXPECT_EQ(page->EditOdb[14]->text().toStdString(), "0");
  EXPECT_EQ(page->EditActualCorrObd->text().toStdString(), "0.0");
  EXPECT_FALSE(page->CheckBoxObd[0]->isChecked());
  EXPECT_TRUE(page->CheckBoxObd[1]->isEnabled());
  EXPECT_EQ(page->StringGridObdErrors->rowCount(), 7);
}

// The OBD values go onto their sheet only while it is in sight: behind the
// injector sheet, or with the page hidden, the texts stand as they were, and
// the sheet shows the last frame's values as it comes into sight.
TEST_F(DiagPage, ObdValuesWaitForTheirSheetToComeIntoSight) {
  drv::param_image[0x21D] |= 0x01;  // OBD on
  drv::obd_data[0x00] = 0x01;       // item 0 supported
  drv::obd_data[0x04] = 0x01;       // and read
  drv::obd_data[0x08] = 0x00;       // linked
  tab->resize(800, 600);
  tab->show();
  ASSERT_EQ(page->PageControlDiag->currentWidget(), page->TabSheet6);
  const auto frame = [&](std::uint8_t raw, std::uint16_t correction) {
    drv::obd_data[0x20] = raw;
    put_word(drv::rf::obd_cor, correction);
    tick(frame_bit::live);
  };
  const QString row_before = page->EditOdb[0]->text(), correction_before = page->EditActualCorrObd->text();
  frame(128, 25);
  frame(140, 30);
  EXPECT_EQ(page->EditOdb[0]->text(), row_before);
  EXPECT_EQ(page->EditActualCorrObd->text(), correction_before);
  page->PageControlDiag->setCurrentWidget(page->TabSheetOBD);
  EXPECT_EQ(page->EditOdb[0]->text().toStdString(), "9.38");  // 140 * 0.78125 - 100
  EXPECT_EQ(page->EditActualCorrObd->text().toStdString(), "+3.0");
  // In sight, each frame's values at once.
  frame(64, 0xFFEC);
  EXPECT_EQ(page->EditOdb[0]->text().toStdString(), "-50.00");
  EXPECT_EQ(page->EditActualCorrObd->text().toStdString(), "-2.0");
  // The page hidden on that sheet: kept until the page is shown again.
  tab->hide();
  frame(192, 40);
  EXPECT_EQ(page->EditOdb[0]->text().toStdString(), "-50.00");
  tab->show();
  EXPECT_EQ(page->EditOdb[0]->text().toStdString(), "50.00");
  EXPECT_EQ(page->EditActualCorrObd->text().toStdString(), "+4.0");
}

TEST_F(DiagPage, SequenceButtonsUnconnected) {
  // Not online: "set according to engine" does nothing, the reset still writes the image.
  page->Button8Click();
  EXPECT_TRUE(progress.empty());
  drv::set_injector_order(3, 7);
  page->Button9Click();
  ASSERT_EQ(progress.size(), 9u);
  EXPECT_EQ(progress.back(), std::make_pair(8, 8));
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(drv::get_injector_order(n), n - 1) << n;
}

TEST_F(DiagPage, OffsetsFromTheImageWriteNothingBack) {
  drv::set_inj_offset(2, 1.5);
  drv::set_inj_offset(3, 6.0);  // beyond the spin's range
  const long double stored = drv::get_inj_offset(3);
  ASSERT_GT(stored, 4.0L);
  state.change_mask = change_bit::image_replaced;
  page->update();
  EXPECT_DOUBLE_EQ(page->AbNumSpinDiagOffsetIn[1]->value(), static_cast<double>(drv::get_inj_offset(2)));
  // Shown as the controller holds it, marked beyond the range; the image
  // keeps it.
  EXPECT_DOUBLE_EQ(page->AbNumSpinDiagOffsetIn[2]->value(), static_cast<double>(stored));
  EXPECT_TRUE(page->AbNumSpinDiagOffsetIn[2]->outOfRange());
  EXPECT_EQ(drv::get_inj_offset(3), stored);
}

// The OBD readings box and its rows as the layout places them, on the OBD
// sheet, with rows checked, greyed out (not supported) and holding values.
void lay_out_obd_box(diag_page_t& p) {
  p.PageControlDiag->setGeometry(0, 0, 760, 560);
  p.PageControlDiag->setCurrentWidget(p.TabSheetOBD);
  p.GroupBoxObdInfo->setGeometry(0, 328, 722, 202);
  for (unsigned k = 0; k < 6; ++k) p.PanelObd[k]->setGeometry(6 + 238 * (k % 3), 16 + 92 * (k / 3), 230, 86);
  for (unsigned k = 0; k < 21; ++k) {
    const int y = 22 * static_cast<int>(k % 4);
    p.CheckBoxObd[k]->setGeometry(0, y, 172, 20);
    p.EditOdb[k]->setGeometry(172, y, 58, 20);
    p.CheckBoxObd[k]->setChecked(k % 2 == 0);
    p.CheckBoxObd[k]->setEnabled(k % 3 != 1);
    p.EditOdb[k]->setText(QString::number(k * 7.25));
  }
}

// The colours the box had from style sheets: a title grey or black, the rows
// grey or black.
void colour_with_style_sheets(diag_page_t& p, bool on) {
  p.GroupBoxObdInfo->setFlat(!on);
  p.GroupBoxObdInfo->setStyleSheet(on ? "QGroupBox { color: #c0c0c0; }" : "QGroupBox { color: black; }");
  for (unsigned k = 0; k < 21; ++k) {
    p.CheckBoxObd[k]->setStyleSheet(on ? "color: #808080;" : "color: black;");
    p.EditOdb[k]->setStyleSheet(on ? "color: #808080;" : "color: black;");
  }
}

long voluntary_switches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

TEST_F(DiagPage, ObdBoxColoursDrawTheSamePixelsAsTheStyleSheetsDid) {
  QWidget window;
  window.resize(1540, 570);
  auto* ours = new QWidget(&window);
  auto* sheets = new QWidget(&window);
  ours->setGeometry(0, 0, 760, 560);
  sheets->setGeometry(770, 0, 760, 560);
  const auto page_ours = make_page(ours), page_sheets = make_page(sheets);
  for (diag_page_t* p : {page_ours.get(), page_sheets.get()}) {
    p->init();
    lay_out_obd_box(*p);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  // Mixture correction on (rows grey), off (black), on again; with a title in
  // Thai, whose taller line reaches below the title's room.
  for (const auto& [mode, title] : {std::pair<std::uint8_t, const char*>{2, nullptr}, {0, nullptr}, {1, nullptr},
                                    {1, "\u0e04\u0e48\u0e32\u0e17\u0e35\u0e48\u0e2d\u0e48\u0e32\u0e19\u0e44\u0e14\u0e49 OBD"}}) {
    if (title)
      for (diag_page_t* p : {page_ours.get(), page_sheets.get()}) p->GroupBoxObdInfo->setTitle(QString::fromUtf8(title));
    drv::set_obd_correction_mode(mode);
    state.dirty |= diag_dirty::obd_colours;
    page_ours->update();
    colour_with_style_sheets(*page_sheets, mode != 0);
    for (diag_page_t* p : {page_ours.get(), page_sheets.get()})
      for (unsigned k = 0; k < 21; ++k) p->EditOdb[k]->setText(QString::number(k * 7.25 + mode));
    const QImage a = ours->grab().toImage(), b = sheets->grab().toImage();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "mode " << int(mode) << (title ? ", Thai title" : "");
  }
  // Repainting the box and its rows sends none of their fills to Qt's
  // painting threads (a wait for them is a voluntary switch of the window
  // thread); the style sheets sent a few each time.
  QImage canvas(page_ours->GroupBoxObdInfo->size(), QImage::Format_ARGB32_Premultiplied);
  page_ours->GroupBoxObdInfo->render(&canvas);
  const long before = voluntary_switches();
  for (int k = 0; k < 20; ++k) page_ours->GroupBoxObdInfo->render(&canvas);
  EXPECT_LE(voluntary_switches() - before, 2);
}

}  // namespace
