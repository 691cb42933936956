// A frame drawn as filled lines looks as the stroked rectangle it stands for.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <string>

#include "tests/widgets/test_app.h"
#include "widgets/shape.h"

namespace {

// The frame as a stroke: the rectangle with its pen inside the control.
QImage stroked(QSize size, const QColor& pen, const QImage& under) {
  QImage image = under;
  QPainter p(&image);
  QPen q(pen, 1);
  q.setJoinStyle(Qt::MiterJoin);
  p.setPen(q);
  p.setBrush(Qt::NoBrush);
  const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  if (r.width() > 0 && r.height() > 0) p.drawRect(r);
  return image;
}

TEST(Shape, EmptyOnePixelFrameLooksAsItsStroke) {
  widgets_test_app();
  for (tcolor colour : {clGray, clBlack, tcolor(0x3080C0)})
    for (int h = 1; h <= 40; h += 3)
      for (int w = 1; w <= 300; w += 23) {
        TShape s;
        s.setBrushClear(true);
        s.setPenColor(colour);
        s.resize(w, h);
        QImage under(w, h, QImage::Format_ARGB32_Premultiplied);
        under.fill(QColor(200, 210, 225));
        QImage drawn = under;
        s.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(drawn, stroked(QSize(w, h), to_qcolor(colour), under)) << w << "x" << h << " " << colour;
      }
}

}  // namespace
