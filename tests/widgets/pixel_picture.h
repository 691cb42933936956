// A picture of 32-bit pixels for the window-free tests of what changed
// between two frames, and the checks those tests share: how many pixels
// changed, how many a set of rectangles covers, and which changed one they
// miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/changed_area.h"

namespace pixel_test {

struct picture_t {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  picture_t(int w, int h, std::uint32_t fill = 0xFF202020u)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) at(i, j) = c;
  }
  widgets::pixel_rows_t rows() const {
    return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
            static_cast<std::ptrdiff_t>(width) * 4};
  }
};

// The alpha byte is not a change: the window shows none.
inline bool differs(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & 0xFFFFFFu) != 0; }

inline long long changed_pixels(const picture_t& a, const picture_t& b) {
  long long n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += differs(a.pixels[i], b.pixels[i]);
  return n;
}

// The pixels the rectangles cover, each once.
inline long long covered_pixels(const std::vector<widgets::pixel_rect_t>& rects, int width, int height) {
  std::vector<char> in(static_cast<std::size_t>(width) * height, 0);
  for (const auto& r : rects)
    for (int y = r.top; y < r.bottom(); ++y)
      for (int x = r.left; x < r.right(); ++x) in[static_cast<std::size_t>(y) * width + x] = 1;
  long long n = 0;
  for (char c : in) n += c;
  return n;
}

// The first changed pixel no rectangle covers, or "".
inline std::string uncovered(const picture_t& a, const picture_t& b,
                             const std::vector<widgets::pixel_rect_t>& rects) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!differs(a.at(x, y), b.at(x, y))) continue;
      bool in = false;
      for (const auto& r : rects) in = in || (x >= r.left && x < r.right() && y >= r.top && y < r.bottom());
      if (!in) return std::to_string(x) + "," + std::to_string(y);
    }
  return {};
}

}  // namespace pixel_test
