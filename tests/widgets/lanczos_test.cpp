#include "widgets/lanczos.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <random>

namespace {

using widgets::lanczos_scaled;

TEST(Lanczos, Kernel) {
  EXPECT_DOUBLE_EQ(widgets::lanczos_kernel(0.0), 1.0);
  for (double x : {1.0, 2.0, -1.0, -2.0}) EXPECT_NEAR(widgets::lanczos_kernel(x), 0.0, 1e-15) << x;
  for (double x : {3.0, 3.5, -4.0}) EXPECT_EQ(widgets::lanczos_kernel(x), 0.0) << x;
  EXPECT_NEAR(widgets::lanczos_kernel(0.5), 0.6079271, 1e-6);
  EXPECT_NEAR(widgets::lanczos_kernel(1.5), -0.1350949, 1e-6);
  EXPECT_DOUBLE_EQ(widgets::lanczos_kernel(0.7), widgets::lanczos_kernel(-0.7));
}

TEST(Lanczos, ConstantPictureStaysConstantAtEverySize) {
  struct case_t {
    QSize from, to;
  };
  const case_t cases[] = {
      {{800, 600}, {64, 58}},  {{800, 600}, {112, 101}}, {{800, 600}, {1, 1}},
      {{32, 32}, {96, 80}},    {{3, 2}, {17, 9}},        {{1, 1}, {5, 4}},
      {{50, 40}, {50, 40}},    {{640, 4}, {7, 300}},
  };
  const QColor colours[] = {QColor(200, 17, 90), QColor(0, 0, 0), QColor(255, 255, 255),
                            QColor(30, 60, 90, 128)};
  for (const case_t& c : cases) {
    for (const QColor& colour : colours) {
      QImage src(c.from, QImage::Format_ARGB32_Premultiplied);
      src.fill(colour);
      const QImage dst = lanczos_scaled(src, c.to);
      ASSERT_EQ(dst.size(), c.to);
      const QRgb want = src.pixel(0, 0);
      for (int y = 0; y < dst.height(); ++y) {
        for (int x = 0; x < dst.width(); ++x) {
          ASSERT_EQ(dst.pixel(x, y), want)
              << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
              << c.to.height() << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Lanczos, SameSizeIsUnchanged) {
  QImage src(37, 23, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 rng(5);
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) {
      src.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    }
  }
  EXPECT_EQ(lanczos_scaled(src, src.size()), src);
}

TEST(Lanczos, RampStaysARamp) {
  // A horizontal ramp shrunk tenfold: away from the edges each output pixel
  // holds the ramp's value at its centre.
  QImage src(800, 10, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < src.width(); ++x) {
    const int v = 20 + x * 200 / 799;
    for (int y = 0; y < src.height(); ++y) src.setPixel(x, y, qRgb(v, v, v));
  }
  const QImage dst = lanczos_scaled(src, {80, 1});
  for (int x = 3; x < 77; ++x) {
    const double centre = (x + 0.5) * 10 - 0.5;
    const double want = 20 + centre * 200 / 799;
    EXPECT_NEAR(qRed(dst.pixel(x, 0)), want, 1.0) << x;
  }
}

TEST(Lanczos, SharpEdgeRingsButStaysInRange) {
  // Half black, half white, enlarged: the overshoot is cut to 0..255 and the
  // halves keep their colours away from the edge.
  QImage src(8, 1, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < 8; ++x) src.setPixel(x, 0, x < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  const QImage dst = lanczos_scaled(src, {64, 1});
  EXPECT_EQ(qRed(dst.pixel(0, 0)), 0);
  EXPECT_EQ(qRed(dst.pixel(63, 0)), 255);
  EXPECT_LT(qRed(dst.pixel(28, 0)), qRed(dst.pixel(35, 0)));
}

TEST(Lanczos, EmptyInputOrSize) {
  QImage src(4, 4, QImage::Format_RGB32);
  src.fill(Qt::red);
  EXPECT_TRUE(lanczos_scaled(src, {0, 5}).isNull());
  EXPECT_TRUE(lanczos_scaled(QImage(), {5, 5}).isNull());
}

}  // namespace
