// The readings page's layout table on the page itself (built as the program
// builds it): fonts and bounds at the design size, at twice the size and at
// half the height, and no two sibling controls on top of each other at the
// page sizes the main window gives it.
#include "layout/readings_tab_layout.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "readings/readings_page.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

class ReadingsTabLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    tab = std::make_unique<QWidget>();
    tab->setObjectName("TabReadings");
    page = std::make_unique<readings_page_t>(tab.get(), part, readings_page_hooks_t{});
    root[tab.get()].own_client_size = 1;
    init_layout_tab_readings(root, tab.get());
    root.close();
  }
  void TearDown() override {
    page.reset();
    tab.reset();
  }
  void relayout(int w, int h) {
    tab->resize(w, h);
    tab->show();
    root.compute();
    root.apply();
    QCoreApplication::processEvents();
  }
  QWidget* w(const char* name) const {
    auto* c = tab->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  int font_of(const char* name) const {
    const auto* body = root.body_of(w(name));
    return static_cast<int>(std::trunc(body->streams.h().out()[2]));
  }
  std::array<int, 2> named(const char* name) {
    const auto& s = root[w("PanelReadings")].named(name).h();
    return {static_cast<int>(std::trunc(s.out()[0])), static_cast<int>(std::trunc(s.out()[1]))};
  }

  stub_part_t part;
  std::unique_ptr<QWidget> tab;
  std::unique_ptr<readings_page_t> page;
  hierarhic_control_resizer_t root;
};

// Page size, the meters' unit and scale fonts, the thermometers' scale font.
struct font_case_t {
  int w, h;
  std::array<int, 2> rpm, difp;
  int thermometer;
};

TEST_F(ReadingsTabLayout, FontsFollowTheSmallerRatio) {
  const font_case_t cases[] = {
      {730, 579, {18, 22}, {24, 16}, 14},
      {1460, 1158, {36, 44}, {48, 32}, 28},
      {1460, 579, {18, 22}, {24, 16}, 14},
      {730, 290, {9, 11}, {12, 8}, 7},
  };
  for (const font_case_t& c : cases) {
    relayout(c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(named("Ab270MeterRPMFontsFix"), c.rpm);
    EXPECT_EQ(named("Ab180MeterDIFPFontsFix"), c.difp);
    EXPECT_EQ(font_of("AbThermometer1"), c.thermometer);
    EXPECT_EQ(font_of("AbThermometer2"), c.thermometer);
  }
}

// Every row's bounds at the design size and doubled; the scope's boxes are
// one design pixel taller than their panel.
TEST_F(ReadingsTabLayout, BoundsAtTheDesignSizeAndTwice) {
  for (const int k : {1, 2}) {
    relayout(readings_design_width * k, readings_design_height * k);
    for (const readings_layout_row_t& r : readings_layout_rows()) {
      const QRect g = w(r.control)->geometry();
      const QRect want(r.h[0] * k, r.v[0] * k, r.h[1] * k, r.v[1] * k);
      if (qobject_cast<QComboBox*>(w(r.control))) {
        // A drop-down list keeps its own height, centred in its cell.
        EXPECT_EQ(std::make_pair(g.x(), g.width()), std::make_pair(want.x(), want.width())) << r.control << " x" << k;
        EXPECT_NEAR(g.center().y(), want.center().y(), 2) << r.control << " x" << k;
        continue;
      }
      EXPECT_EQ(std::make_pair(g.topLeft(), g.size()), std::make_pair(want.topLeft(), want.size()))
          << r.control << " x" << k;
    }
    EXPECT_EQ(w("PaintBoxScope")->height(), w("PanelScope")->height() + k);
  }
}

// The legends and selectors lie over the paint boxes by design; apart from
// that, no two siblings share a pixel.
TEST_F(ReadingsTabLayout, NoSiblingsOverlap) {
  for (const QSize size : {QSize(805, 695), QSize(1000, 768), QSize(1600, 1000)}) {
    relayout(size.width(), size.height());
    for (const char* parent : {"TabReadings", "PanelReadings", "PanelScope"}) {
      std::vector<QWidget*> kids;
      for (const readings_layout_row_t& r : readings_layout_rows())
        if (std::string(r.parent) == parent) kids.push_back(w(r.control));
      for (std::size_t i = 0; i < kids.size(); ++i)
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
          const bool box_i = dynamic_cast<TPaintBox*>(kids[i]) != nullptr;
          const bool box_j = dynamic_cast<TPaintBox*>(kids[j]) != nullptr;
          if (box_i != box_j) continue;  // an overlay on a paint box
          EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry()))
              << kids[i]->objectName().toStdString() << " and " << kids[j]->objectName().toStdString() << " at "
              << size.width() << "x" << size.height();
        }
    }
  }
}

}  // namespace
