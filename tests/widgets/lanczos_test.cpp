/*
 * Checks the picture scaler three ways: by properties that hold for known inputs (flat colours,
 * ramps, edges, empty sizes), against a slow reference filter, and by counters that show what work
 * it saved. The reference, direct_lanczos, works out its weights from the same lanczos_kernel as
 * the first test checks, so a wrong kernel shows there and not in the comparison. Random pictures
 * come from noise with fixed seeds, and results are compared byte by byte. The weight counter is
 * shared by the tests in the binary, so it is read as a difference.
 */
#include "widgets/lanczos.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <cstdint>
#include <random>
#include <algorithm>
#include <vector>

namespace {

using widgets::lanczos_scaled;

TEST(Lanczos, Kernel) {
  EXPECT_DOUBLE_EQ(widgets::lanczos_kernel(0.0), 1.0);
  // The kernel crosses zero at whole numbers, but the sine of a rounded multiple of pi is not
  // exactly 0, hence the tolerance. From 3 outwards it is cut off, so there the zero must be
  // exact.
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
  // Shrinking, enlarging, one-pixel sources and targets, equal sizes, and 640x4 to 7x300, where
  // one axis shrinks while the other grows.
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
      // Read back from the source rather than taken from the colour: storing a translucent colour
      // premultiplied may round its channels.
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
  // At scale 1 each output centre falls on a source pixel and the neighbours lie at whole
  // distances, where the kernel is zero, so each pixel must come back exactly.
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
  // Shrunk tenfold, the filter reaches 30 source pixels each way. Pixel 3 has its centre at 34.5
  // and reaches down to 4.5, pixel 76 at 764.5 reaches 794.5; one pixel further out on either side
  // would run past the picture's edge.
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
  // Output pixel 0 has its centre at -0.4375 and reaches source pixels up to 2, which are black;
  // pixel 63 reaches down to 5, which is white. Neither sees the edge between 3 and 4.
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

namespace {

// The filter as written out directly: every weight from the kernel, in
// floating point, rows first. The scaler must stay within one level of it.
QImage direct_lanczos(const QImage& picture, QSize size) {
  // Premultiplied, so that a pixel's colour counts in proportion to its alpha and the four
  // channels can be filtered alike.
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // The source pixels one output pixel draws on: w[k] is the weight of pixel first + k.
  struct tap_t {
    int first;
    std::vector<double> w;
  };
  auto taps = [](int src_n, int dst_n) {
    // Shrinking widens the kernel by the scale so that no source pixel is skipped; enlarging
    // leaves it at radius 3. For 800 to 64 the scale is 12.5 and the radius 37.5.
    const double scale = double(src_n) / dst_n, stretch = std::max(1.0, scale), radius = 3 * stretch;
    std::vector<tap_t> out;
    for (int d = 0; d < dst_n; ++d) {
      const double centre = (d + 0.5) * scale - 0.5;
      const int lo = int(std::ceil(centre - radius)), hi = int(std::floor(centre + radius));
      // For 800 to 64, output pixel 0 has its centre at 5.75, so lo is -31 and hi 43, held to 0
      // and 43.
      const int first = std::clamp(lo, 0, src_n - 1), last = std::clamp(hi, 0, src_n - 1);
      tap_t t{first, std::vector<double>(std::size_t(last - first + 1), 0.0)};
      double sum = 0;
      for (int s = lo; s <= hi; ++s) {
        const double k = widgets::lanczos_kernel((s - centre) / stretch);
        // Positions outside the picture give their weight to the nearest edge pixel, as if it were
        // repeated; in that example -31 to 0 all add to w[0].
        t.w[std::size_t(std::clamp(s, 0, src_n - 1) - first)] += k;
        sum += k;
      }
      // The sampled weights do not add up to exactly one; without this division a flat colour
      // would shift.
      for (double& w : t.w) w /= sum;
      out.push_back(std::move(t));
    }
    return out;
  };
  const auto h = taps(src.width(), size.width()), v = taps(src.height(), size.height());
  // Kept unrounded and unclamped between the passes, so fractions and overshoot from the first
  // still count in the second.
  std::vector<double> rows(std::size_t(src.height()) * size.width() * 4);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      for (std::size_t k = 0; k < h[x].w.size(); ++k)
        for (int c = 0; c < 4; ++c)
          rows[(std::size_t(y) * size.width() + x) * 4 + c] += h[x].w[k] * src.constScanLine(y)[(h[x].first + int(k)) * 4 + c];
  QImage dst(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < v[y].w.size(); ++k)
        for (int c = 0; c < 4; ++c) acc[c] += v[y].w[k] * rows[((v[y].first + k) * size.width() + x) * 4 + c];
      // Alpha comes first because it limits the colours: a premultiplied channel may not exceed
      // it. Sums of 130.4 for a colour and 127.6 for alpha both give 128.
      const long a = std::clamp(std::lround(acc[3]), 0L, 255L);
      uchar* p = dst.scanLine(y) + x * 4;
      for (int c = 0; c < 3; ++c) p[c] = uchar(std::clamp(std::lround(acc[c]), 0L, a));
      p[3] = uchar(a);
    }
  return dst;
}

QImage noise(QSize size, unsigned seed, bool with_alpha) {
  QImage img(size, QImage::Format_ARGB32);
  std::mt19937 rng(seed);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      img.setPixel(x, y, qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), with_alpha ? int(rng() % 256) : 255));
  return img;
}

// Compares raw bytes, so both pictures must have the same size and the same layout of four bytes a
// pixel.
int largest_difference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width() * 4; ++x) most = std::max(most, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
  return most;
}

// Output bytes round as std::lround does, held to their limit: halves,
// values a hair either side of them, the limits, below zero, and a sweep of
// sums in the passes' own steps (whole multiples of 2^-28).
TEST(Lanczos, BytesRoundAsTheLibraryRounds) {
  const auto library = [](double v, long limit) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, limit));
  };
  const double hair = std::ldexp(1.0, -28);
  // Halves go away from zero, 2.5 to 3, where rounding to even would give 2. The largest double
  // below 0.5 must give 0, though adding 0.5 and cutting off would give 1.
  std::vector<double> values{0.0, -0.0, -0.5, -1e-300, 1e-300, 0.5, std::nextafter(0.5, 0.0), 1.5, 2.5,
                             254.5, 255.0, 255.5, 256.0, 1e9, -1e9, 127.49999999999999, 0.49999999999999994};
  for (double v = -3.0; v < 260.0; v += 0.25) {
    values.push_back(v);
    values.push_back(v + hair);
    values.push_back(v - hair);
  }
  for (std::uint64_t i = 0; i < 20000; ++i)
    values.push_back(std::ldexp(static_cast<double>(i * 2654435761u % (300ull << 28)), -28) - 20.0);
  // Limits below 255 occur as the alpha that holds a translucent pixel's colours.
  for (const long limit : {0L, 1L, 17L, 128L, 254L, 255L})
    for (const double v : values) ASSERT_EQ(widgets::lanczos_byte(v, limit), library(v, limit)) << v << " to " << limit;
}

TEST(Lanczos, WithinOneLevelOfTheDirectFilter) {
  struct case_t {
    QSize from, to;
    bool alpha;
  };
  const case_t cases[] = {
      {{800, 600}, {64, 58}, false}, {{800, 600}, {112, 101}, false}, {{800, 600}, {187, 163}, false},
      {{120, 90}, {300, 200}, true}, {{37, 23}, {36, 24}, true},      {{5, 3}, {61, 47}, false},
      {{640, 4}, {7, 300}, true},
  };
  unsigned seed = 1;
  for (const case_t& c : cases) {
    const QImage src = noise(c.from, seed++, c.alpha);
    const QImage got = lanczos_scaled(src, c.to);
    ASSERT_EQ(got.size(), c.to);
    // One level is allowed because sums a hair apart can fall on either side of a half: 99.4999
    // gives 99, 99.5001 gives 100.
    EXPECT_LE(largest_difference(got, direct_lanczos(src, c.to)), 1)
        << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x" << c.to.height();
  }
}

TEST(Lanczos, WeightsAreWorkedOutOncePerSize) {
  const QImage src = noise({211, 97}, 3, false);
  // The counts below hold only if no earlier test scaled 211 to 53, 97 to 41 or 97 to 40; keep
  // these sizes out of other tests.
  const std::uint64_t before = widgets::lanczos_weight_tables_made();
  const QImage first = lanczos_scaled(src, {53, 41});
  EXPECT_EQ(widgets::lanczos_weight_tables_made(), before + 2);  // one table per axis
  // Another picture of the same size: the tables depend on the sizes, not on the pixels.
  const QImage again = lanczos_scaled(noise({211, 97}, 4, false), {53, 41});
  EXPECT_EQ(widgets::lanczos_weight_tables_made(), before + 2);
  lanczos_scaled(src, {53, 40});  // only the height's table is new
  EXPECT_EQ(widgets::lanczos_weight_tables_made(), before + 3);
  const auto table = widgets::lanczos_weights(211, 53);
  EXPECT_EQ(table, widgets::lanczos_weights(211, 53));
  for (int d = 0; d < table->dst_n; ++d) {
    float sum = 0;
    for (int k = 0; k < table->count[d]; ++k) sum += table->weights[std::size_t(table->offset[d] + k)];
    // Exact, with no tolerance: the flat-colour test relies on weights that add up to the whole.
    EXPECT_EQ(sum, float(widgets::lanczos_axis_t::one)) << d;
  }
}

TEST(Lanczos, ScalerReusesAPassAndGivesTheSameBytes) {
  // A drag: width alone, height alone, both, and back; whichever pass the
  // scaler keeps, the bytes are those of a scaling from scratch.
  struct step_t {
    QSize to;
    bool reused;
  };
  // The pass kept at first is the height's for 58, so 70 and 76 wide reuse it. 76x61 cannot, and
  // leaves the width's pass for 76, which 76x66 reuses. The last step returns to the first size
  // and reuses nothing, as that pass has been replaced.
  const step_t steps[] = {
      {{64, 58}, false}, {{70, 58}, true},  {{76, 58}, true},  {{76, 61}, false},
      {{76, 66}, true},  {{81, 70}, false}, {{81, 70}, true},  {{64, 58}, false},
  };
  widgets::lanczos_scaler_t scaler;
  const QImage src = noise({400, 300}, 9, true);
  scaler.set_source(src);
  for (const step_t& s : steps) {
    const std::uint64_t reused = scaler.reused_passes();
    const QImage got = scaler.scaled(s.to);
    EXPECT_EQ(got, lanczos_scaled(src, s.to)) << s.to.width() << "x" << s.to.height();
    EXPECT_EQ(scaler.reused_passes() - reused, s.reused ? 1u : 0u) << s.to.width() << "x" << s.to.height();
  }
  // Counts every call, also the repeated 81x70.
  EXPECT_EQ(scaler.scalings(), std::size(steps));
}

}  // namespace
