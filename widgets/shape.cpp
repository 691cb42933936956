#include "widgets/shape.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void TShape::setPenColor(tcolor c) {
  pen_color_ = c;
  QWidget::update();
}

void TShape::setPenWidth(int w) {
  pen_width_ = std::max(1, w);
  QWidget::update();
}

void TShape::setBrushColor(tcolor c) {
  brush_color_ = c;
  QWidget::update();
}

void TShape::setBrushClear(bool clear) {
  brush_clear_ = clear;
  QWidget::update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frames behind the rows are one pixel wide and empty: four filled
  // lines on the edge pixels are what the stroke draws, without walking
  // its outline pixel by pixel at every paint of a new size.
  if (pen_width_ == 1 && brush_clear_) {
    const QColor c = to_qcolor(pen_color_);
    const int wd = width(), ht = height();
    if (wd < 2 || ht < 2) return;
    p.fillRect(QRect(0, 0, wd, 1), c);
    p.fillRect(QRect(0, ht - 1, wd, 1), c);
    p.fillRect(QRect(0, 1, 1, ht - 2), c);
    p.fillRect(QRect(wd - 1, 1, 1, ht - 2), c);
    return;
  }
  // The pen lies inside the rectangle, as the frames were designed.
  const int w = pen_width_;
  QPen pen(to_qcolor(pen_color_), w);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  if (brush_clear_)
    p.setBrush(Qt::NoBrush);
  else
    p.setBrush(to_qcolor(brush_color_));
  const qreal half = w / 2.0;
  const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
  if (r.width() > 0 && r.height() > 0) p.drawRect(r);
}
