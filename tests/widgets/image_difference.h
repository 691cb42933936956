// How far two pictures of one size lie apart, colour channel by channel: the
// tests that compare two ways of drawing the same thing allow a step or two
// where Qt rounds differently, and far more would be a fault.
#pragma once

#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cstdlib>

struct image_difference_t {
  int most = 0;    // the largest difference of one colour channel
  int pixels = 0;  // pixels whose colour differs at all
};

inline image_difference_t image_difference(const QImage& a, const QImage& b) {
  image_difference_t d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int step = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
      d.most = std::max(d.most, step);
      d.pixels += step > 0;
    }
  return d;
}
