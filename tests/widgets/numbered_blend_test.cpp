// Colour numbers blended straight over a picture against the colour pixels
// drawn there by a painter: every pixel the same, for every alpha over
// varied pixels, rows of every length the blend takes in groups or alone,
// and corners on and off the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "test_app.h"
#include "widgets/numbered_blend.h"

namespace {

// Premultiplied colours: clear, opaque, and every alpha with channels up to it.
std::vector<QRgb> palette() {
  std::mt19937 random(7);
  std::vector<QRgb> colours{0, 0xff000000u, 0xffffffffu, qRgba(10, 20, 30, 255)};
  for (int a = 1; a < 256; ++a)
    for (int n = 0; n < 3; ++n) {
      const auto channel = [&] { return static_cast<int>(random() % static_cast<unsigned>(a + 1)); };
      colours.push_back(qRgba(n == 0 ? a : channel(), n == 1 ? 0 : channel(), channel(), a));
    }
  return colours;
}

QImage background(QImage::Format format, int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = format == QImage::Format_RGB32 ? 255 : static_cast<int>(random() % 256);
      const auto channel = [&] { return static_cast<int>(random() % static_cast<unsigned>(a + 1)); };
      reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(channel(), channel(), channel(), a);
    }
  return image;
}

TEST(NumberedBlend, BlendsAsThePainterDrawsTheColourPixels) {
  widgets_test_app();
  const std::vector<QRgb> colours = palette();
  std::mt19937 random(11);
  struct case_t {
    QSize size;
    QPoint at;
  };
  // Lengths round the groups of eight; corners inside, and off each edge.
  const std::vector<case_t> cases{{{1, 1}, {3, 3}},    {{7, 2}, {0, 0}},    {{8, 3}, {5, 1}},   {{9, 4}, {2, 2}},
                                  {{17, 5}, {1, 6}},   {{64, 9}, {6, 0}},   {{40, 8}, {-5, -3}}, {{40, 8}, {50, 20}},
                                  {{23, 30}, {-30, 2}}, {{23, 6}, {80, 3}}, {{300, 40}, {-10, -10}}};
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    for (std::size_t c = 0; c < cases.size(); ++c) {
      const case_t& k = cases[c];
      std::vector<std::uint16_t> numbers(static_cast<std::size_t>(k.size.width() * k.size.height()));
      QImage pixels(k.size, QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < k.size.height(); ++y)
        for (int x = 0; x < k.size.width(); ++x) {
          // Runs of clear pixels too, as round a text.
          const auto n = static_cast<std::uint16_t>(random() % 3 == 0 ? 0 : random() % colours.size());
          numbers[static_cast<std::size_t>(y * k.size.width() + x)] = n;
          reinterpret_cast<QRgb*>(pixels.scanLine(y))[x] = colours[n];
        }
      const QImage ground = background(format, 70, 26, static_cast<unsigned>(c));
      QImage want = ground.copy();
      {
        QPainter p(&want);
        p.drawImage(k.at, pixels);
      }
      QImage got = ground.copy();
      widgets::blend_numbered(got, k.at, colours.data(), numbers.data(), k.size);
      ASSERT_EQ(got, want) << "format " << format << ", case " << c;
    }
}

// Only a painter that puts a picture's pixels where they are, unchanged but
// for their blend, is blended over directly; any other draws them itself.
// At a device pixel ratio of 2 that is a painter scaled by just that (as it
// begins) and moved by whole device pixels, for a picture of that ratio.
TEST(NumberedBlend, ATargetOnlyWhereThePainterBlendsPlainly) {
  widgets_test_app();
  QImage image(40, 30, QImage::Format_RGB32);
  QImage scaled(40, 30, QImage::Format_RGB32);
  scaled.setDevicePixelRatio(2);
  QImage thrice(40, 30, QImage::Format_RGB32);
  thrice.setDevicePixelRatio(3);
  QImage other(40, 30, QImage::Format_ARGB32);
  struct case_t {
    const char* what;
    QImage* device;
    std::function<void(QPainter&)> set;
    int scale;  // what the painter blends plainly at: 0 for none
    QPoint move;
  };
  const std::vector<case_t> cases{
      {"as begun", &image, [](QPainter&) {}, 1, {}},
      {"moved by whole pixels", &image, [](QPainter& p) { p.translate(3, -2); }, 1, {3, -2}},
      {"moved by a fraction", &image, [](QPainter& p) { p.translate(0.5, 0); }, 0, {}},
      {"scaled", &image, [](QPainter& p) { p.scale(2, 2); }, 0, {}},
      {"clipped", &image, [](QPainter& p) { p.setClipRect(2, 2, 5, 5); }, 0, {}},
      {"half opaque", &image, [](QPainter& p) { p.setOpacity(0.5); }, 0, {}},
      {"another mode", &image, [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, 0, {}},
      {"a picture at twice the pixels", &scaled, [](QPainter&) {}, 2, {}},
      {"twice the pixels, moved", &scaled, [](QPainter& p) { p.translate(3, -2); }, 2, {6, -4}},
      {"twice the pixels, moved by a whole device pixel", &scaled, [](QPainter& p) { p.translate(0.5, 0); }, 2, {1, 0}},
      {"twice the pixels, moved by half of one", &scaled, [](QPainter& p) { p.translate(0.25, 0); }, 0, {}},
      {"twice the pixels, scaled back", &scaled, [](QPainter& p) { p.scale(0.5, 0.5); }, 0, {}},
      {"twice the pixels, clipped", &scaled, [](QPainter& p) { p.setClipRect(2, 2, 5, 5); }, 0, {}},
      {"a picture at three times the pixels", &thrice, [](QPainter&) {}, 0, {}},
      {"a picture not premultiplied", &other, [](QPainter&) {}, 0, {}},
  };
  for (const case_t& c : cases) {
    QPainter p(c.device);
    c.set(p);
    QPoint move(99, 99);
    int scale = 0;
    QImage* target = widgets::plain_raster_target(p, move, scale);
    EXPECT_EQ(target != nullptr, c.scale != 0) << c.what;
    if (target) {
      EXPECT_EQ(target, c.device) << c.what;
      EXPECT_EQ(scale, c.scale) << c.what;
      EXPECT_EQ(move, c.move) << c.what;
    }
    // At a ratio of 1 only, where a scale is not asked for.
    move = QPoint(99, 99);
    EXPECT_EQ(widgets::plain_raster_target(p, move) != nullptr, c.scale == 1) << c.what;
  }
}

}  // namespace
