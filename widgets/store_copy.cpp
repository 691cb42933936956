/*
 * Copies the rows of a picture that a paint covers straight into the image the paint goes to. All
 * checks on the device come before the first write, so a caller told false still has the whole
 * region to paint. Past them, each rectangle is clipped and copied row by row.
 */
#include "widgets/store_copy.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstring>

namespace widgets {

bool copy_to_store(QPaintDevice* device, const QPoint& offset, const QRegion& region, const QImage& picture) {
  if (!device || device->devType() != QInternal::Image) return false;
  auto* store = static_cast<QImage*>(device);
  // An opaque picture's pixels are the same words in a store with alpha.
  const QImage::Format f = store->format();
  const bool same_words =
      f == picture.format() || (picture.format() == QImage::Format_RGB32 &&
                                (f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied));
  // A store shared with another picture would be copied on the first write.
  if (!same_words || store->depth() != 32 || !store->isDetached() ||
      store->paintingActive() || store->devicePixelRatio() != 1 || picture.devicePixelRatio() != 1)
    return false;
  const QRect store_rect = store->rect();
  const qsizetype store_stride = store->bytesPerLine();
  const qsizetype picture_stride = picture.bytesPerLine();
  uchar* const store_bits = store->bits();
  const uchar* const picture_bits = picture.constBits();
  constexpr qsizetype pixel = 4;
  for (const QRect& r : region) {
    // Clipped to both images, since memcpy checks no bounds. With an offset of (-10, -20), control
    // pixel (5, 5) lands at store pixel (15, 25); adding the offset back gives the source, even
    // where the store's edge cut the rectangle.
    const QRect at = (r & picture.rect()).translated(-offset) & store_rect;
    if (at.isEmpty()) continue;
    const QPoint from = at.topLeft() + offset;
    const auto row_bytes = static_cast<std::size_t>(at.width() * pixel);
    for (int y = 0; y < at.height(); ++y)
      std::memcpy(store_bits + (at.top() + y) * store_stride + at.left() * pixel,
                  picture_bits + (from.y() + y) * picture_stride + from.x() * pixel, row_bytes);
  }
  return true;
}

}  // namespace widgets
