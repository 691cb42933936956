// The ticks along a bar's track: dark where the bar covers them, light
// beyond it, whichever way the bar's range runs.
#include "widgets/ab_controls.h"

#include "tests/widgets/test_app.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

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
