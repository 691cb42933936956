// The advanced page's layout table on the page itself (built as the program
// builds it): the group boxes at their design places and scaled with the
// page control, the grids' cell sizes and outline widths.
#include "layout/advanced_tab_layout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QTabWidget>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "tests/widgets/test_app.h"
#include "widgets/string_grid.h"

namespace {

// The page's constructor takes a part to work with. These tests only lay controls out, so empty
// overrides are enough to build it.
struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

class AdvancedTabLayout : public ::testing::Test {
 protected:
  // The order matters: the page builds its controls on the tab, the table is then attached to that
  // tab, and close() comes once the rows are in. No TearDown is needed, because members are
  // destroyed in reverse order, so the resizer and the page go before the tab they point to.
  void SetUp() override {
    widgets_test_app();
    tab = std::make_unique<QWidget>();
    tab->setObjectName("TabAdvanced");
    page = std::make_unique<adv_page_t>(tab.get(), part, adv_page_hooks_t{});
    root[tab.get()].own_client_size = 1;
    init_layout_tab_advanced(root, tab.get());
    root.close();
  }
  // Resizes the tab first, since compute() works from its current size. apply() then moves the
  // controls, and the event loop runs once so that geometry read afterwards is settled.
  void relayout(int w, int h) {
    tab->resize(w, h);
    tab->show();
    root.compute();
    root.apply();
    QCoreApplication::processEvents();
  }

  stub_part_t part;
  std::unique_ptr<QWidget> tab;
  std::unique_ptr<adv_page_t> page;
  hierarhic_control_resizer_t root;
};

struct box_t {
  const char* name;
  int top, height;
};
// Two stacks of five, each box starting where the one above ends: 0 + 96 = 96, then 192, 288 and
// 379. The tops start again from 0 at GroupBoxM1. Changing a height means moving every top below
// it in the same stack.
const box_t boxes[] = {{"GroupBoxDiffPEnr", 0, 96},    {"GroupBoxDiffPOffset", 96, 96}, {"GroupBoxMinInjDifP", 192, 96},
                       {"GroupBoxAdvSwithToGas", 288, 91}, {"GroupBoxEmission", 379, 152}, {"GroupBoxM1", 0, 87},
                       {"GroupBoxM2", 87, 107},        {"GroupBoxM4", 194, 107},        {"GroupBoxM3", 301, 87},
                       {"GroupBox1", 388, 120}};

TEST_F(AdvancedTabLayout, EveryControlHasItsOwnRows) {
  std::set<std::string> seen;
  for (const advanced_layout_row_t& r : advanced_layout_rows()) {
    // insert() reports false in second when the name is already in the set, so a control listed
    // twice fails here by name.
    EXPECT_TRUE(seen.insert(r.control).second) << r.control;
    EXPECT_NE(page->control(r.control), nullptr) << r.control;
    EXPECT_EQ(r.h_copy, nullptr) << r.control;
    EXPECT_EQ(r.v_copy, nullptr) << r.control;
  }
  EXPECT_EQ(seen.size(), 130u);
}

TEST_F(AdvancedTabLayout, GroupBoxesStandAtTheirDesignPlaces) {
  relayout(730, 579);
  for (const box_t& b : boxes)
    EXPECT_EQ(page->control(b.name)->geometry(), QRect(0, b.top, 718, b.height)) << b.name;
  // Column width first, then row height, as the grid's defaults at the design size.
  const std::pair<TStringGrid*, std::pair<int, int>> cells[] = {
      {page->StringGridDiffPOffset, {27, 20}}, {page->StringGridDiffPEnr, {26, 20}},
      {page->StringGridMinInjDifP, {27, 20}},  {page->StringGridM3, {45, 18}}};
  for (const auto& [g, size] : cells) {
    EXPECT_EQ(std::pair(g->defaultColWidth(), g->defaultRowHeight()), size) << g->objectName().toStdString();
    EXPECT_EQ(adv::outline_of(grid_outline_width(g)).width, 5) << g->objectName().toStdString();
  }
}

TEST_F(AdvancedTabLayout, GroupBoxesFollowThePageControl) {
  relayout(730, 2 * 579);  // the page control twice as high
  // Asserted first because the boxes are measured against the page control, which takes 571 of the
  // tab's 579 pixels. The width is unchanged, so the boxes stay 718 wide while tops and heights
  // double.
  ASSERT_EQ(page->PageControlAdvanced->height(), 2 * 571);
  for (const box_t& b : boxes)
    EXPECT_EQ(page->control(b.name)->geometry(), QRect(0, 2 * b.top, 718, 2 * b.height)) << b.name;
}

TEST_F(AdvancedTabLayout, HalfTheSizeThinsTheOutlines) {
  relayout(365, 290);  // half the design size, rounded up
  for (TStringGrid* g : {page->StringGridDiffPEnr, page->StringGridM1}) {
    // The grid's own width goes through outline_of before drawing: 2 becomes an outline of 3 here,
    // against 5 at the design size.
    EXPECT_EQ(grid_outline_width(g), 2) << g->objectName().toStdString();
    EXPECT_EQ(adv::outline_of(grid_outline_width(g)).width, 3);
  }
}

}  // namespace
