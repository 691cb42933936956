// A plain box whose owner paints it: the readings page's scope and axis
// boxes, the mapping page's graphs.
#pragma once

#include <QBackingStore>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <functional>

// A box the page paints itself (the scope and its two axis boxes).
class TPaintBox final : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(TPaintBox&)> on_paint;
  // The part being repainted, while on_paint runs.
  const QRegion& repainted() const { return repainted_; }
  // Whether the paint running now goes to the window's own store (not to
  // a grab's picture).
  bool painting_to_window() const {
    QPoint offset;
    const QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
    QBackingStore* store = window()->backingStore();
    return device && store && device == store->paintDevice();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    repainted_ = e->region();
    if (on_paint) on_paint(*this);
    repainted_ = QRegion();
  }

 private:
  QRegion repainted_;
};
