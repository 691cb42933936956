#include "widgets/paint_memo.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The backing store `p` draws on and where `w` lies on it; null where the
// painter draws elsewhere or not at whole pixels.
const QImage* backing_store(QPainter& p, const QWidget& w, QRect* at) {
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
  *at = w.rect().translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (!image->rect().contains(*at) || image->depth() != 32) return nullptr;
  return image;
}

// Whether the pixels of `rect` (the widget's coordinates) are alike on the
// store, whose widget lies at `at`, and in `kept`.
bool same_pixels(const QImage& store, const QPoint& at, const QImage& kept, const QRect& rect) {
  const std::size_t bytes = static_cast<std::size_t>(rect.width()) * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const uchar* a = store.constScanLine(at.y() + y) + static_cast<std::size_t>(at.x() + rect.left()) * 4;
    const uchar* b = kept.constScanLine(y) + static_cast<std::size_t>(rect.left()) * 4;
    if (std::memcmp(a, b, bytes) != 0) return false;
  }
  return true;
}

// The part of the widget `region` covers; the whole widget most often.
QRegion covered(const QWidget& w, const QRegion& region) {
  if (region.rectCount() == 1 && region.boundingRect().contains(w.rect())) return QRegion(w.rect());
  return region & w.rect();
}

}  // namespace

bool paint_memo_t::replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look,
                          const QRegion* see_through) {
  noted_ = false;
  store_ = backing_store(p, w, &at_now_);
  return same_look && put_back(p, w, region, see_through, under_, drawn_, at_);
}

bool paint_memo_t::replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look,
                          const QRegion* see_through, const paint_pool_t& pool, const QByteArray& look) {
  if (replay(p, w, region, same_look, see_through)) return true;
  for (const paint_pool_t::kept_t& k : pool.kept_)
    if (k.look == look && put_back(p, w, region, see_through, k.under, k.drawn, k.at)) return true;
  return false;
}

bool paint_memo_t::put_back(QPainter& p, const QWidget& w, const QRegion& region, const QRegion* see_through,
                            const QImage& under, const QImage& drawn, const QPoint& drawn_at) {
  if (!store_ || drawn.isNull() || at_now_.size() != drawn.size() || store_->format() != drawn.format())
    return false;
  if ((place_ != place_t::anywhere && drawn_at.y() != at_now_.top()) ||
      (place_ == place_t::same_place && drawn_at.x() != at_now_.left()))
    return false;
  const QRegion area = covered(w, region);
  for (const QRect& r : see_through ? area & *see_through : area)
    if (!same_pixels(*store_, at_now_.topLeft(), under, r)) return false;
  // A plain copy, a band of rows at a time: a copy of many rows at once is
  // handed to Qt's painting threads.
  constexpr int band_rows = 24;
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : area)
    for (int y = r.top(); y <= r.bottom(); y += band_rows) {
      const QRect band(r.left(), y, r.width(), std::min(band_rows, r.bottom() + 1 - y));
      p.drawImage(band.topLeft(), drawn, band);
    }
  p.restore();
  ++replays_;
  return true;
}

void paint_memo_t::before(const QWidget& w, const QRegion& region) {
  noted_ = false;
  // A grab or a print leaves the kept paint as it is.
  if (!store_) return;
  // Outside a partial repaint the store holds the widget's last paint, not
  // what it is drawn over.
  if (covered(w, region) != QRegion(w.rect())) {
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
  at_ = at_now_.topLeft();
  return true;
}

bool paint_memo_t::after(paint_pool_t& pool, const QByteArray& look) {
  if (!after()) return false;
  if (!pool.kept_.empty()) {
    pool.kept_[pool.next_] = {look, under_, drawn_, at_};
    pool.next_ = (pool.next_ + 1) % pool.kept_.size();
  }
  return true;
}
