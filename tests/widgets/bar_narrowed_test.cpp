// A bar's new value puts together only the columns it can change, the rest
// of its frame being the one shown: the window then holds, pixel for pixel,
// what a whole frame put together from scratch shows.
#include "widgets/ab_controls.h"

#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct bar_case_t {
  bool horizontal_kind;  // TAbHBar, else TAbBar
  bool named;
  bool scale;
  bool gradient;  // on a picture of its backdrop, else on a plain colour
};

std::string what(const bar_case_t& c, const ab_bar_base_t& b) {
  return std::string(c.horizontal_kind ? "TAbHBar" : "TAbBar") + (c.named ? " named" : "") +
         (c.scale ? " scaled" : "") + (c.gradient ? " on a gradient" : " on a plain colour") + " " +
         std::to_string(b.width()) + " wide";
}

// The values a step sets, as fractions of the range: slow sweeps up and down
// that walk the bar's end under the texts and over the ticks, jumps from one
// side of the texts to the other, the same value again, past the ends.
std::vector<double> fractions() {
  std::vector<double> f;
  for (double x = 0.28; x < 0.74; x += 0.017) f.push_back(x);
  for (double x = 0.74; x > 0.25; x -= 0.023) f.push_back(x);
  for (const double x : {0.1, 0.9, 0.12, 0.5, 0.5, 0.88, 0.05, 1.2, 0.97, -0.3, 0.02, 0.61, 0.6, 0.601, 0.35})
    f.push_back(x);
  return f;
}

}  // namespace

TEST(BarNarrowed, FramesPutTogetherInTheChangedColumnsLookAsWholeFrames) {
  widgets_test_app();
  QWidget host;
  host.resize(900, 470);
  host.setAutoFillBackground(true);
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, QColor(0xd9, 0xde, 0xe3));
  host.setPalette(pal);
  // The right half lies over a gradient: its bars are drawn on a picture of
  // it; the left half's on the panel's plain colour.
  auto* gradient = new TAbGradient(&host);
  gradient->setGradientStyle(TAbGradient::style_t::vertical);
  gradient->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
  gradient->setColorTo(QColor(0xC9, 0xD3, 0xDD));
  gradient->setGeometry(450, 0, 450, 470);
  auto* plain_panel = new QWidget(&host);
  plain_panel->setGeometry(0, 0, 450, 470);
  auto* gradient_panel = new QWidget(&host);
  gradient_panel->setGeometry(450, 0, 450, 470);

  std::vector<bar_case_t> cases;
  for (const bool gradient_ground : {false, true})
    for (const bool horizontal_kind : {false, true})
      for (const bool named : {false, true})
        for (const bool scale : {false, true}) cases.push_back({horizontal_kind, named, scale, gradient_ground});
  std::vector<ab_bar_base_t*> bars;
  std::vector<int> placed(2, 0);
  for (const bar_case_t& c : cases) {
    QWidget* panel = c.gradient ? gradient_panel : plain_panel;
    int& y = placed[c.gradient ? 1 : 0];
    ab_bar_base_t* b = nullptr;
    if (c.horizontal_kind)
      b = new TAbHBar(panel);
    else
      b = new TAbBar(panel);
    // Of several widths, ranges and formats: texts of several lengths,
    // centred alone or beside the name.
    const int i = static_cast<int>(bars.size());
    b->setGeometry(5 + (i % 3) * 7, 4 + y, 300 + (i % 4) * 31, c.horizontal_kind ? 44 : 26 + (i % 2) * 5);
    y += b->height() + 8;
    b->setRange(i % 3 == 0 ? -40 : 0, i % 2 == 0 ? 8000 : 35);
    b->setFormat(i % 2 == 0 ? "#0" : "##0.00");
    if (i % 4 == 1) b->setUnit("ms");
    if (c.named) b->setName(i % 3 == 0 ? "Tg" : "MAP");
    if (i % 5 == 2) b->setSectors({{0, 300, QColor(30, 90, 220)}, {800, 1000, QColor(220, 40, 30)}});
    b->setScaleVisible(c.scale);
    bars.push_back(b);
  }
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  int step = 0;
  for (const double f : fractions()) {
    for (ab_bar_base_t* b : bars) b->setValue(b->valueFrom() + f * (b->valueTo() - b->valueFrom()));
    ASSERT_TRUE(settled(counter));
    // The window against a whole repaint, each bar's frame put together
    // whole from its pictures.
    const std::string diff = first_difference(host);
    EXPECT_EQ(diff, "") << "step " << step << " at " << f;
    if (!diff.empty()) break;
    ++step;
  }
  qApp->removeEventFilter(&counter);
  // The narrowed frames were those shown, at most steps.
  for (std::size_t i = 0; i < bars.size(); ++i)
    EXPECT_GT(bars[i]->framesNarrowed(), step / 2) << what(cases[i], *bars[i]);
}

// A bar too narrow for its name beside a wide value shows the name at small
// values and hides it at large ones: a frame that shows or hides it is put
// together whole, and what the window shows stays what a whole repaint
// draws.
TEST(BarNarrowed, ANameShownOrHiddenByTheValuesWidthIsPutTogetherWhole) {
  widgets_test_app();
  QWidget host;
  host.resize(200, 60);
  host.setAutoFillBackground(true);
  auto* bar = new TAbBar(&host);
  bar->setGeometry(5, 5, 120, 26);
  bar->setRange(0, 100000);
  bar->setFormat("#0.0");
  bar->setUnit("ms");
  bar->setName("Pressure");
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  const std::vector<double> values{1.0, 2.0, 3.0, 95000.0, 96000.0, 4.0, 5.0, 97000.5, 6.0, 7.0};
  for (const double v : values) {
    bar->setValue(v);
    ASSERT_TRUE(settled(counter));
    const std::string diff = first_difference(host);
    EXPECT_EQ(diff, "") << "at " << v;
    if (!diff.empty()) break;
  }
  qApp->removeEventFilter(&counter);
  // The steps between small values and between large ones were narrowed,
  // those from one to the other (the name shown or hidden) not.
  EXPECT_GT(bar->framesNarrowed(), 0);
  EXPECT_LE(bar->framesNarrowed(), static_cast<long>(values.size()) - 1 - 4);
}
