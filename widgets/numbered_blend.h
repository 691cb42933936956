// Pictures kept as colour numbers (two bytes a pixel, the colours in one
// palette) blended straight over a raster picture, as QPainter::drawImage
// blends their colour pixels: a bar's text goes over its frame at each
// reading without being turned back into colour pixels first or passing
// through a painter's image drawing.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QtGui/qrgb.h>

#include <cstddef>
#include <cstdint>

class QPainter;

namespace widgets {

// Premultiplied `s` over `d`, as Qt's raster engine blends an image's pixel
// at full opacity (source over): a clear pixel leaves `d`, any other gives
// s + d * (255 - alpha) / 255, each channel rounded as Qt rounds it.
constexpr QRgb blend_over(QRgb s, QRgb d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  std::uint64_t t = ((std::uint64_t(d) | (std::uint64_t(d) << 24)) & 0x00ff00ff00ff00ffull) * (255 - a);
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  return s + (std::uint32_t(t) | std::uint32_t(t >> 24));
}

// dst[i] = blend_over(colours[number[i]], dst[i]) for `count` pixels.
void blend_numbered_row(const QRgb* colours, const std::uint16_t* number, QRgb* dst, std::size_t count);

// Where `p` draws a picture of device pixels at a whole point straight onto
// a 32-bit raster picture with nothing in between: its device is a picture
// (premultiplied, or without alpha) at a pixel ratio of 1, with no clip,
// source over at full opacity and at most a move by whole pixels. The
// picture, and the move to add to a point in `p`'s coordinates; null where
// a blend must go through the painter.
QImage* plain_raster_target(QPainter& p, QPoint& move);
// The same at a device pixel ratio of 1 or 2 (`scale`), the painter's
// transform a scale by just that and a move by whole device pixels: a
// picture of the same ratio drawn at a whole logical point lands pixel for
// pixel, its corner at the point times `scale`, plus `move`.
QImage* plain_raster_target(QPainter& p, QPoint& move, int& scale);

// The `size` picture of colour numbers `numbers` (rows one after the other)
// blended over `target` with its corner at `at` (in the target's pixels),
// the rows and columns outside the target left out: the pixels
// QPainter::drawImage gives with the colour pixels on such a target.
void blend_numbered(QImage& target, const QPoint& at, const QRgb* colours, const std::uint16_t* numbers,
                    const QSize& size);

}  // namespace widgets
