// Windows of the 3D views without the main window: a controller image with
// learned grids and a correction map, and helpers that feed ticks and read
// back frames.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <string>

#include "link/blocks.h"
#include "link/param_image.h"
#include "view3d/gl_control.h"

namespace view3d_test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "view3d_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Learned injection times over the grid: petrol a smooth hill, gas a little
// lower; cells away from the middle stay unlearned. A correction map that
// rises with rpm and falls with injection time.
inline void fill_controller_data() {
  drv::load_defaults(1);
  for (unsigned i = 0; i < 128; ++i) {
    const unsigned row = i / 8, col = i % 8;
    const bool learned = row >= 1 && row <= 12 && col <= 6;
    const double z = 20 + row * 6 + col * 3 + 4 * std::sin(row * 0.7);
    drv::mapping_grid[i] = learned ? static_cast<std::uint8_t>(z) : 0;
    drv::mapping_grid[128 + i] = learned ? static_cast<std::uint8_t>(z * 0.9 + 2 * std::cos(col)) : 0;
  }
  for (unsigned r = 1; r <= 16; ++r)
    for (unsigned c = 1; c <= 8; ++c)
      drv::param_image[0xA7 + (r - 1) * 8 + (c - 1)] = static_cast<std::uint8_t>(100 + 3 * c - r + (r == 7 && c == 4 ? 9 : 0));
}

// Pixels clearly coloured (neither grey, white nor black) in a frame.
inline int coloured_pixels(const QImage& img, bool (*want)(QRgb) = nullptr) {
  int n = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QRgb p = img.pixel(x, y);
      const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (hi - lo > 90 && (!want || want(p))) ++n;
    }
  return n;
}

inline bool reddish(QRgb p) { return qRed(p) > 150 && qGreen(p) < 120 && qBlue(p) < 120; }
inline bool greenish(QRgb p) { return qGreen(p) > 100 && qRed(p) < 120 && qBlue(p) < 120; }
inline bool bluish(QRgb p) { return qBlue(p) > 150 && qRed(p) < 100; }

inline std::string shot_path(const std::string& name) { return std::string(TALVOR_SCREENSHOT_DIR) + "/" + name + ".png"; }

}  // namespace view3d_test
