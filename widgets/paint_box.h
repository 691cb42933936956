// A plain box whose owner paints it: the readings page's scope and axis
// boxes, the mapping page's graphs.
#pragma once

#include <QWidget>

#include <functional>

// A box the page paints itself (the scope and its two axis boxes).
class TPaintBox final : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(TPaintBox&)> on_paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (on_paint) on_paint(*this);
  }
};
