// A raised face (colour buttons, number spins, slider knobs) draws its thin
// outlines' straight runs and corners apart: the pixels must be those of the
// rounded rectangles drawn whole, over any background, at any size, radius
// and place.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <string>

#include "tests/widgets/test_app.h"
#include "widgets/ab_common.h"

namespace {

// The face as Qt draws it whole: the filled rounded rectangle with its dark
// outline, and the light line a pixel inside unless pressed.
void raised_whole(QPainter& p, const QRectF& r, double radius, const QColor& face, bool down) {
  p.save();
  p.setPen(QPen(QColor(60, 60, 62), 1));
  p.setBrush(ab_paint::raised_face(r, face, down));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (!down) {
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
  }
  p.restore();
}

QImage noise(QSize size, QImage::Format format) {
  QRandomGenerator random(7);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | random.generate());
  return image.convertToFormat(format);
}

// Where the two pictures differ first, or "".
std::string first_difference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return "at " + std::to_string(x) + "," + std::to_string(y);
  return {};
}

TEST(RaisedFace, LooksAsItsRoundedRectanglesDrawnWhole) {
  widgets_test_app();
  struct place_t {
    QPointF shift;  // the painter's translation: whole pixels, or not
    bool clipped;   // under a clip of a band across the face already
  };
  const place_t places[] = {{{0, 0}, false}, {{3, 5}, false}, {{0.5, 0.25}, false}, {{2, 1}, true}};
  int compared = 0;
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    const QImage ground = noise(QSize(300, 200), format);
    for (double radius : {0.0, 1.0, 2.0, 2.5, 3.0, 4.0, 5.3, 6.0, 8.0, 12.0})
      for (int h = 4; h <= 70; h += 11)
        for (int w = 4; w <= 220; w += 27)
          for (bool down : {false, true})
            for (const place_t& at : places) {
              const QRectF r(5, 7, w, h);
              const QColor face = QColor::fromHsv((w * 7 + h) % 360, 150, 60 + (h * 3) % 190);
              QImage whole = ground, drawn = ground;
              for (QImage* image : {&whole, &drawn}) {
                QPainter p(image);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(at.shift);
                if (at.clipped) p.setClipRect(QRectF(0, 7 + h / 3.0, 300, h / 2.0));
                if (image == &whole) {
                  raised_whole(p, r, radius, face, down);
                } else {
                  ab_paint::raised(p, r, radius, face, down);
                }
              }
              ASSERT_EQ(whole == drawn ? std::string() : first_difference(whole, drawn), "")
                  << w << "x" << h << " radius " << radius << (down ? " down" : "") << " shifted "
                  << at.shift.x() << "," << at.shift.y() << (at.clipped ? " clipped" : "") << " format "
                  << format;
              ++compared;
            }
  }
  EXPECT_GT(compared, 4000);
}

}  // namespace
