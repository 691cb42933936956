// The adaptation and welcome pages' layout tables, on the adaptation page as
// the program builds it and on the welcome page's controls: bounds and fonts
// at the design size and twice it, the spread of the welcome screen's wider
// page, the step text and the nozzle bar where their rows differ from the
// design, and the nozzle caption one pixel above its table font however
// often the page is laid out.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "adaptation/adaptation_page.h"
#include "layout/adaptation_tab_layout.h"
#include "layout/welcome_tab_layout.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"
#include "widgets/pictures.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

class PageLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    adapt = std::make_unique<QWidget>();
    adapt->setObjectName("TabAdaptation");
    page = std::make_unique<adaptation_page_t>(adapt.get(), part, adaptation_page_hooks_t{});
    welcome = std::make_unique<QWidget>();
    welcome->setObjectName("TabWelcome");
    for (const char* name : {"Readings", "Settings", "Mapping", "AdvancedMap", "Diagnostic", "Autoadaptation",
                             "Advanced"}) {
      new QToolButton(welcome.get());
      welcome->children().back()->setObjectName(QString("SpeedButtonWelcomeShow") + name);
      new widgets::picture_control_t(welcome.get());
      welcome->children().back()->setObjectName(QString("Image32WelcomeShow") + name);
    }
    (new QCheckBox(welcome.get()))->setObjectName("CheckBoxShowWelcomeScr");
    root[adapt.get()].own_client_size = 1;
    root[welcome.get()].own_client_size = 1;
    init_layout_tab_adaptation(root, adapt.get());
    init_layout_tab_welcome(root, welcome.get());
    root.close();
  }
  void TearDown() override {
    page.reset();
    adapt.reset();
    welcome.reset();
  }
  void relayout(QSize size) {
    for (QWidget* tab : {adapt.get(), welcome.get()}) {
      tab->resize(size);
      tab->show();
    }
    root.compute();
    root.apply();
    QCoreApplication::processEvents();
  }
  QWidget* w(const char* name) const {
    QWidget* c = adapt->findChild<QWidget*>(name);
    if (!c) c = welcome->findChild<QWidget*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  stub_part_t part;
  std::unique_ptr<QWidget> adapt, welcome;
  std::unique_ptr<adaptation_page_t> page;
  hierarhic_control_resizer_t root;
};

template <class Row>
void expect_rows_at(std::span<const Row> rows, const std::function<QWidget*(const char*)>& w, int k) {
  for (const Row& r : rows) {
    const QRect g = w(r.control)->geometry();
    EXPECT_EQ(g, QRect(r.h[0] * k, r.v[0] * k, r.h[1] * k, r.v[1] * k)) << r.control << " x" << k;
    if (r.font != 0) { EXPECT_EQ(font_height(w(r.control)), r.font * k) << r.control << " x" << k; }
  }
}

TEST_F(PageLayouts, EveryRowAtTheDesignSizeAndTwice) {
  const auto find = [this](const char* n) { return w(n); };
  for (const int k : {1, 2}) {
    relayout(QSize(730, 579) * k);
    expect_rows_at(adaptation_layout_rows(), find, k);
    expect_rows_at(welcome_layout_rows(), find, k);
  }
  EXPECT_EQ(font_height(w("CheckBoxShowWelcomeScr")), 40);
}

TEST_F(PageLayouts, WhereTheAdaptationRowsDifferFromTheDesign) {
  relayout(QSize(730, 579));
  EXPECT_EQ(w("RichEditAdapt")->geometry(), QRect(0, 270, 730, 309));
  EXPECT_EQ(w("AbBarAdaptNozzle")->height(), 34);
  EXPECT_EQ(bar_font_height(w("AbBarAdaptNozzle")), 0);
  EXPECT_EQ(page->StaticTextAdaptNozzle->shownFontHeight(), 19);
  // Laid out again and again, the caption stays one above its table font.
  for (int i = 0; i < 10; ++i) {
    relayout(QSize(1000 + i, 700));
    relayout(QSize(730, 579));
  }
  EXPECT_EQ(page->StaticTextAdaptNozzle->shownFontHeight(), 19);
  EXPECT_EQ(font_height(page->StaticTextAdaptNozzle), 18);
  relayout(QSize(1460, 1158));
  EXPECT_EQ(page->StaticTextAdaptNozzle->shownFontHeight(), 37);
}

TEST_F(PageLayouts, NextStandsExactlyWhereStartStands) {
  for (const QSize s : {QSize(730, 579), QSize(805, 579), QSize(906, 639), QSize(1525, 885), QSize(555, 385)}) {
    relayout(s);
    EXPECT_EQ(w("ButtonAdaptNext")->geometry(), w("ButtonAdaptacjaStart")->geometry()) << s.width();
  }
}

// On the welcome screen the page is 805 wide: the buttons spread out, their
// heights stay.
TEST_F(PageLayouts, TheWelcomeScreenSpreadsTheButtons) {
  relayout(QSize(805, 579));
  for (const welcome_layout_row_t& r : welcome_layout_rows()) {
    const QRect g = w(r.control)->geometry();
    EXPECT_EQ(g.x(), r.h[0] * 805 / 730) << r.control;
    EXPECT_EQ(g.width(), r.h[1] * 805 / 730) << r.control;
    EXPECT_EQ(std::pair(g.y(), g.height()), std::pair(r.v[0], r.v[1])) << r.control;
  }
}

// Apart from NEXT over START and the frames behind the means, no two
// controls of one parent share a pixel at the sizes the window gives.
TEST_F(PageLayouts, NoSiblingsOverlap) {
  const auto by_design = [](const std::string& a, const std::string& b) {
    const auto pair = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
    if (pair("ButtonAdaptNext", "ButtonAdaptacjaStart")) return true;
    const bool shape = a.rfind("Shape", 0) == 0 || b.rfind("Shape", 0) == 0;
    // A button's picture lies inside it.
    const bool picture = a.substr(a.find("WelcomeShow") + 1) == b.substr(b.find("WelcomeShow") + 1);
    return shape || picture;
  };
  for (const QSize s : {QSize(730, 579), QSize(805, 579), QSize(906, 639), QSize(1525, 885)}) {
    relayout(s);
    for (QWidget* parent : {adapt.get(), welcome.get(), w("PanelAdaptInjT"), w("PanelAdaptNozzle")}) {
      const auto kids = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j) {
          const std::string a = kids[i]->objectName().toStdString(), b = kids[j]->objectName().toStdString();
          if (a.empty() || b.empty() || by_design(a, b)) continue;
          EXPECT_FALSE(kids[i]->geometry().intersects(kids[j]->geometry())) << a << " / " << b << " at " << s.width();
        }
    }
  }
}

}  // namespace
