// Shapes drawn in bands of a few rows, each band given only the part of the
// shape that reaches it, look as if filled whole.
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <sys/resource.h>

#include "tests/widgets/image_difference.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_common.h"

namespace {

// A long, thin five-sided shape along +x, like a dial's needle.
const QPolygonF k_needle({{-20, -4.5}, {115, -2.4}, {140, 0}, {115, 2.4}, {-20, 4.5}});

// The needle turned by `angle` degrees about (160.3, 150.6) on white, filled
// whole or in bands (their fills counted in `fills`).
QImage needle_at(double angle, bool banded, int* fills = nullptr) {
  QImage image(320, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QLinearGradient g(0, -5, 0, 5);
  g.setColorAt(0, QColor(240, 60, 50));
  g.setColorAt(1, QColor(140, 10, 8));
  p.translate(160.3, 150.6);
  p.rotate(-angle);
  if (!banded) {
    p.setBrush(g);
    p.drawPolygon(k_needle);
    return image;
  }
  const int n = ab_paint::fill_in_bands(p, k_needle, g);
  if (fills) *fills += n;
  return image;
}

}  // namespace

TEST(PaintInBands, AShapeCutToEachBandLooksAsIfFilledWhole) {
  widgets_test_app();
  for (const double angle : {0.0, 0.8, 3.0, 17.5, 45.0, 90.0, 133.2, 178.6, 180.0, 251.0, 300.7, 359.1}) {
    const QImage whole = needle_at(angle, false);
    int fills = 0;
    const QImage banded = needle_at(angle, true, &fills);
    EXPECT_GE(fills, 2) << angle;
    QImage blank(whole.size(), whole.format());
    blank.fill(Qt::white);
    ASSERT_GT(image_difference(whole, blank).pixels, 800) << angle;
    // An edge cut at a band's end is laid out from the cut point, where Qt
    // lays out the whole edge through it from its own rounding of the
    // crossing: a pixel along a cut may come out up to five steps apart (a
    // sweep of the needle every 0.37 degrees gives four or five steps at a
    // fifth of the angles). A band cut where it shows, a row filled twice or
    // a shape cut on the wrong side differs by tens of steps.
    EXPECT_LE(image_difference(whole, banded).most, 5) << "at " << angle << " degrees";
  }
}

// The point of the bands: no fill waits for Qt's painting threads. Were one
// handed to them, the window thread would wait for them and give up the
// processor (a voluntary switch); a needle lying almost flat is where a band
// of rows holds the most spans.
TEST(PaintInBands, NoFillOfANeedleWaitsForPaintingThreads) {
  widgets_test_app();
  needle_at(30, true);  // fonts, caches and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  int fills = 0;
  for (double angle = -12; angle <= 12; angle += 0.5) needle_at(angle, true, &fills);
  for (double angle = 168; angle <= 192; angle += 0.5) needle_at(angle, true, &fills);
  EXPECT_GT(fills, 98);
  EXPECT_LE(switches() - before, 2);
}

namespace {

// A thermometer's liquid: a column of fractional edges down into a round
// bulb, in a gradient across, drawn whole or by draw_in_bands (its runs
// counted in `runs`) over a grey ground.
QImage liquid_at(double x, double top, double radius, bool banded, int* runs = nullptr) {
  QImage image(40, 130, QImage::Format_RGB32);
  image.fill(QColor(200, 210, 220));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF column(x - 2.6, top, 5.2, 100.3 - top);
  const QRectF bulb(x - radius, 100.3 - radius, 2 * radius, 2 * radius);
  const auto draw = [&](QPainter& q) {
    QLinearGradient g(x - radius, 0, x + radius, 0);
    g.setColorAt(0, QColor(120, 20, 20));
    g.setColorAt(0.4, QColor(250, 120, 120));
    g.setColorAt(1, QColor(110, 15, 15));
    q.setPen(Qt::NoPen);
    q.setBrush(g);
    q.drawRect(column);
    q.drawEllipse(bulb);
  };
  if (!banded) {
    draw(p);
    return image;
  }
  const int n = ab_paint::draw_in_bands(p, column.united(bulb), draw);
  if (runs) *runs += n;
  return image;
}

}  // namespace

TEST(PaintInBands, ShapesDrawnInClippedBandsKeepEveryPixel) {
  widgets_test_app();
  for (const double x : {10.0, 10.37, 11.5, 11.91})
    for (const double top : {5.0, 5.5, 33.21, 70.8, 99.6})
      for (const double radius : {3.2, 6.25, 9.7}) {
        const QImage whole = liquid_at(x, top, radius, false);
        int runs = 0;
        const QImage banded = liquid_at(x, top, radius, true, &runs);
        EXPECT_GE(runs, 2);
        EXPECT_EQ(image_difference(whole, banded).pixels, 0) << x << " " << top << " " << radius;
      }
}

TEST(PaintInBands, NoBandOfALiquidColumnWaitsForPaintingThreads) {
  widgets_test_app();
  liquid_at(10, 5, 8, true);
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (double top = 3; top < 90; top += 0.7) liquid_at(10.3, top, 9.5, true);
  EXPECT_LE(switches() - before, 2);
}
