#include "widgets/paint_memo.h"

#include <QBackingStore>
#include <QGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The backing store `p` draws on and where `part` of `w` (its coordinates)
// lies on it; null where the painter draws elsewhere or not at whole pixels.
const QImage* backing_store(QPainter& p, const QWidget& w, const QRect& part, QRect* at) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || w.devicePixelRatioF() != 1.0) return nullptr;
  // The window's own store: a grab or a print draws anew.
  const QPaintDevice* device = engine->paintDevice();
  QBackingStore* store = w.window()->backingStore();
  if (!device || !store || device != store->paintDevice() || device->devType() != QInternal::Image) return nullptr;
  const auto* image = static_cast<const QImage*>(device);
  const QTransform t = p.deviceTransform();
  if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()))
    return nullptr;
  *at = part.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (!image->rect().contains(*at) || image->depth() != 32) return nullptr;
  return image;
}

// Whether the pixels of `rect` (the kept part's coordinates) are alike on
// the store, where the part lies at `at`, and in `kept`.
bool same_pixels(const QImage& store, const QPoint& at, const QImage& kept, const QRect& rect) {
  const std::size_t bytes = static_cast<std::size_t>(rect.width()) * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const uchar* a = store.constScanLine(at.y() + y) + static_cast<std::size_t>(at.x() + rect.left()) * 4;
    const uchar* b = kept.constScanLine(y) + static_cast<std::size_t>(rect.left()) * 4;
    if (std::memcmp(a, b, bytes) != 0) return false;
  }
  return true;
}

// What `region` covers of `part`; all of it most often.
QRegion covered(const QRect& part, const QRegion& region) {
  if (region.rectCount() == 1 && region.boundingRect().contains(part)) return QRegion(part);
  return region & part;
}

// A column of pixels on which add_gradient_rows draws: as tall as the
// rows it is asked about, in the store's format, its painter kept open.
struct gradient_column_t {
  QImage image;
  QPainter painter;
  ~gradient_column_t() {
    if (painter.isActive()) painter.end();
  }
  QPainter& at_least(int rows, QImage::Format format) {
    if (image.height() < rows || image.format() != format) {
      if (painter.isActive()) painter.end();
      image = QImage(1, std::max(rows, 1024), format);
      painter.begin(&image);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.setPen(Qt::NoPen);
    }
    return painter;
  }
};

}  // namespace

void add_gradient_rows(QByteArray& look, const QPainter& p, const QGradient& g, int top, int rows) {
  const QTransform t = p.deviceTransform();
  const QPaintEngine* engine = p.paintEngine();
  const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  const int y0 = static_cast<int>(std::floor(t.dy())) + top;
  // Elsewhere than on an image, at whole pixels and in its rows, no paint is
  // put back: nothing to tell apart.
  if (rows <= 0 || !device || device->devType() != QInternal::Image || t.type() > QTransform::TxTranslate ||
      t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || y0 < 0)
    return;
  static gradient_column_t column;
  QPainter& q = column.at_least(y0 + rows, static_cast<const QImage*>(device)->format());
  // The same transform as the paint's, so that the gradient meets the same
  // arithmetic; its column lands on the image's first.
  q.setTransform(t);
  q.setRenderHints(p.renderHints());
  q.fillRect(QRectF(-t.dx(), top, 1, rows), QBrush(g));
  const QImage& image = column.image;
  const int bytes = image.depth() / 8;
  for (int y = y0; y < y0 + rows; ++y) look.append(reinterpret_cast<const char*>(image.constScanLine(y)), bytes);
}

bool paint_memo_t::replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look,
                          const QRegion* see_through) {
  return replay(p, w, w.rect(), region, same_look, see_through);
}

bool paint_memo_t::replay(QPainter& p, const QWidget& w, const QRect& part, const QRegion& region, bool same_look,
                          const QRegion* see_through) {
  noted_ = false;
  part_ = part;
  store_ = part.isEmpty() ? nullptr : backing_store(p, w, part, &at_now_);
  return same_look && put_back(p, region, see_through, under_, drawn_);
}

bool paint_memo_t::replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look,
                          const QRegion* see_through, const paint_pool_t& pool, const QByteArray& look) {
  if (replay(p, w, region, same_look, see_through)) return true;
  for (const paint_pool_t::kept_t& k : pool.kept_)
    if (k.look == look && put_back(p, region, see_through, k.under, k.drawn)) return true;
  return false;
}

bool paint_memo_t::put_back(QPainter& p, const QRegion& region, const QRegion* see_through,
                            const QImage& under, const QImage& drawn) {
  if (!store_ || drawn.isNull() || at_now_.size() != drawn.size() || store_->format() != drawn.format())
    return false;
  const QRegion area = covered(part_, region);
  const QPoint origin = part_.topLeft();
  for (const QRect& r : see_through ? area & *see_through : area)
    if (!same_pixels(*store_, at_now_.topLeft(), under, r.translated(-origin))) return false;
  // A plain copy, a band of rows at a time: a copy of many rows at once is
  // handed to Qt's painting threads.
  constexpr int band_rows = 24;
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : area)
    for (int y = r.top(); y <= r.bottom(); y += band_rows) {
      const QRect band(r.left(), y, r.width(), std::min(band_rows, r.bottom() + 1 - y));
      p.drawImage(band.topLeft(), drawn, band.translated(-origin));
    }
  p.restore();
  ++replays_;
  return true;
}

void paint_memo_t::before(const QWidget&, const QRegion& region) {
  noted_ = false;
  // A grab or a print leaves the kept paint as it is.
  if (!store_) return;
  // Outside a partial repaint the store holds the widget's last paint, not
  // what it is drawn over.
  if (covered(part_, region) != QRegion(part_)) {
    drawn_ = QImage();
    return;
  }
  under_ = store_->copy(at_now_);
  noted_ = true;
}

bool paint_memo_t::after() {
  if (!noted_) return false;
  noted_ = false;
  drawn_ = store_->copy(at_now_);
  return true;
}

bool paint_memo_t::after(paint_pool_t& pool, const QByteArray& look) {
  if (!after()) return false;
  if (!pool.kept_.empty()) {
    pool.kept_[pool.next_] = {look, under_, drawn_};
    pool.next_ = (pool.next_ + 1) % pool.kept_.size();
  }
  return true;
}
