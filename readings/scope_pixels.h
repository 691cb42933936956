// Plain writes into the pixels of a 32-bit picture with the class library's
// geometry, for the oscilloscope's pictures (readings/multiscope.cpp and
// readings/scope_traces.cpp).
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "widgets/line_walk.h"

// Direct access to the pixels of a 32-bit picture, clipped to a rectangle
// of it (the whole picture unless given).
struct scope_pixels_t {
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // the clip, right and bottom excluded

  explicit scope_pixels_t(QImage& image) : bits(image.bits()), bpl(image.bytesPerLine()), right(image.width()), bottom(image.height()) {}
  scope_pixels_t(QImage& image, const QRect& clip) : scope_pixels_t(image) {
    left = std::max(clip.left(), 0);
    top = std::max(clip.top(), 0);
    right = std::min(clip.left() + clip.width(), right);
    bottom = std::min(clip.top() + clip.height(), bottom);
  }

  QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * bpl); }
  void set(int x, int y, QRgb c) const {
    if (x >= left && x < right && y >= top && y < bottom) row(y)[x] = c;
  }
  // Right and bottom excluded.
  void fill(int l, int t, int r, int b, QRgb c) const {
    l = std::max(l, left);
    t = std::max(t, top);
    r = std::min(r, right);
    b = std::min(b, bottom);
    if (r <= l) return;
    // A colour of four equal bytes (the white of every frame's clearing) is
    // a byte fill, which the C library does many pixels at a time; the
    // pixel loop is not vectorised at this optimisation level.
    const auto byte = static_cast<unsigned char>(c & 0xFF);
    if (c == byte * 0x01010101u) {
      const std::size_t bytes = static_cast<std::size_t>(r - l) * sizeof(QRgb);
      for (int y = t; y < b; ++y) std::memset(row(y) + l, byte, bytes);
      return;
    }
    for (int y = t; y < b; ++y) std::fill(row(y) + l, row(y) + r, c);
  }
  // Bresenham from a towards b, b left out; a w x w square at every pixel
  // when w > 1 (the wide round pen, its corners filled).
  [[gnu::always_inline]] void line(int x, int y, int bx, int by, QRgb c, int w = 1) const {
    const int lo = (w - 1) / 2;
    widgets::walk_line(x, y, bx, by, [&](int px, int py) {
      if (w == 1)
        set(px, py, c);
      else
        fill(px - lo, py - lo, px - lo + w, py - lo + w, c);
    });
  }
};
