#include "widgets/shown_picture.h"

#include <QWidget>

#include <cstring>

#include "widgets/changed_cover.h"

namespace widgets {

namespace {

// Two opaque pictures of one size, pixel for pixel: the comparison leaves
// out the top byte.
bool comparable(const QImage& a, const QImage& b) {
  return !a.isNull() && a.size() == b.size() && a.format() == QImage::Format_RGB32 &&
         b.format() == QImage::Format_RGB32 && a.devicePixelRatio() == 1 && b.devicePixelRatio() == 1;
}

// What a rectangle more costs, in pixels sent besides, and the most a part
// is cut into.
constexpr long long k_rect_cost = 32;
constexpr std::size_t k_most_rects = 64;

}  // namespace

QRegion shown_picture_t::narrow(const QWidget& w, const QImage& now, const QRegion& changed) const {
  if (!comparable(shown_, now) || now.size() != w.size()) return changed;
  QRegion narrowed;
  for (const QRect& part : changed) {
    const QRect r = part & now.rect();
    if (r.isEmpty()) continue;
    const auto rows = [&](const QImage& i) {
      return pixel_rows_t{i.constBits() + r.top() * i.bytesPerLine() + r.left() * 4, r.width(), r.height(),
                          i.bytesPerLine()};
    };
    // A graph's changes lie apart (its marker, the samples, curves and grid
    // lines a new scale moved): many small rectangles, each weighed as
    // sending some thirty pixels more.
    for (const pixel_rect_t& c : changed_cover(rows(shown_), rows(now), k_rect_cost, k_most_rects))
      narrowed += QRect(r.left() + c.left, r.top() + c.top, c.width, c.height);
  }
  return narrowed;
}

void shown_picture_t::painted(const QWidget& w, bool to_window, const QImage& now, const QRegion& region) {
  if (!to_window) return;
  if (now.format() != QImage::Format_RGB32 || now.devicePixelRatio() != 1 || now.size() != w.size()) {
    shown_ = QImage();
    return;
  }
  if (region.contains(now.rect())) {
    // Into the memory it already has: a graph's picture is large, and new
    // memory of that size is mapped afresh, page by page, at each copy.
    if (comparable(shown_, now) && shown_.isDetached() && shown_.bytesPerLine() == now.bytesPerLine())
      std::memcpy(shown_.bits(), now.constBits(), static_cast<std::size_t>(now.sizeInBytes()));
    else
      shown_ = now.copy();
    return;
  }
  if (!comparable(shown_, now)) {
    shown_ = QImage();
    return;
  }
  for (const QRect& part : region) {
    const QRect r = part & now.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::memcpy(shown_.scanLine(y) + r.left() * 4, now.constScanLine(y) + r.left() * 4,
                  static_cast<std::size_t>(r.width()) * 4);
  }
}

}  // namespace widgets
