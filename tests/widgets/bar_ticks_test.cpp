// The ticks along a bar's track: dark where the bar covers them, light
// beyond it, whichever way the bar's range runs.
#include "widgets/ab_controls.h"

#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

QImage shot(TAbBar& bar) {
  QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  bar.render(&image);
  return image;
}

int luma(QRgb c) { return qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11; }

}  // namespace

TEST(BarTicks, DarkOverTheBarLightBeyondWhicheverWayTheRangeRuns) {
  widgets_test_app();
  struct case_t {
    double from, to;
  };
  for (const case_t c : {case_t{0, 100}, case_t{100, 0}, case_t{-40, 60}}) {
    TAbBar bar;
    bar.resize(240, 30);
    bar.setRange(c.from, c.to);
    bar.setFormat("");  // no reading: no tick hides behind its text
    bar.setValue((c.from + c.to) / 2);  // the bar ends half way along
    bar.setScaleVisible(false);
    const QImage bare = shot(bar);
    bar.setScaleVisible(true);
    const QImage ticked = shot(bar);

    // The ticks are what the scale adds; the bar's end is the middle.
    const int middle = bar.width() / 2;
    int dark_over = 0, light_over = 0, dark_beyond = 0, light_beyond = 0;
    for (int y = 0; y < bare.height(); ++y) {
      for (int x = 0; x < bare.width(); ++x) {
        if (std::abs(x - middle) < 4) continue;
        const int d = luma(ticked.pixel(x, y)) - luma(bare.pixel(x, y));
        if (d == 0) continue;
        const bool over = x < middle;
        (d < 0 ? (over ? dark_over : dark_beyond) : (over ? light_over : light_beyond))++;
      }
    }
    EXPECT_GT(dark_over, 10) << c.from << ".." << c.to;
    EXPECT_GT(light_beyond, 10) << c.from << ".." << c.to;
    EXPECT_EQ(light_over, 0) << c.from << ".." << c.to;
    EXPECT_EQ(dark_beyond, 0) << c.from << ".." << c.to;
  }
}

// Ticks copied in from the kept pictures of them look as ticks drawn anew,
// pixel for pixel: over the bar, beyond it, beside its end column, hidden
// behind the texts or not, on bars of several sizes, ranges and grounds.
TEST(BarTicks, KeptTicksLookAsTicksDrawnAnew) {
  widgets_test_app();
  struct keep_back_t {
    ~keep_back_t() { ab_bar_base_t::keep_ticks = true; }
  } keep_back;
  QWidget host;
  host.resize(560, 260);
  host.setAutoFillBackground(true);
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, QColor(212, 208, 200));
  host.setPalette(pal);
  auto* panel = new QWidget(&host);
  panel->setGeometry(11, 5, 540, 250);
  auto* wide = new TAbHBar(panel);
  wide->setGeometry(5, 4, 300, 44);
  wide->setRange(0, 8000);
  wide->setFormat("#0");
  auto* reversed = new TAbHBar(panel);
  reversed->setGeometry(7, 55, 211, 40);
  reversed->setRange(100, -20);
  reversed->setFormat("#0.0");
  reversed->setUnit("ms");
  auto* named = new TAbBar(panel);
  named->setGeometry(240, 55, 230, 53);
  named->setRange(-10, 90);
  named->setFormat("#0.0");
  named->setName("Tg");
  named->setScaleVisible(true);
  auto* narrow = new TAbBar(panel);
  narrow->setGeometry(4, 120, 121, 53);
  narrow->setRange(0, 5);
  narrow->setFormat("0.00");
  narrow->setScaleVisible(true);
  const std::vector<ab_bar_base_t*> bars{wide, reversed, named, narrow};
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-0.05, 1.05);
  for (int i = 0; i < 60; ++i) {
    // Across the range and past its ends, and slow steps that walk the bar's
    // end over the ticks' columns.
    const double f = i % 5 == 0 ? d(rng) : std::clamp(0.3 + 0.004 * i, 0.0, 1.0);
    for (ab_bar_base_t* b : bars) b->setValue(b->valueFrom() + f * (b->valueTo() - b->valueFrom()));
    ASSERT_TRUE(settled(counter));
    ab_bar_base_t::keep_ticks = false;  // the whole repaint draws them anew
    const std::string diff = first_difference(host);
    ab_bar_base_t::keep_ticks = true;
    EXPECT_EQ(diff, "") << "step " << i << " at " << f;
    if (!diff.empty()) break;
  }
  qApp->removeEventFilter(&counter);
  for (ab_bar_base_t* b : bars) EXPECT_GT(b->ticksCopied(), 0) << b->metaObject()->className() << " " << b->width();
}
