#include "widgets/page_control.h"

#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

void TPageControl::paintEvent(QPaintEvent* e) {
  bands_ = 0;
  if (documentMode()) {
    QTabWidget::paintEvent(e);
    return;
  }
  QStylePainter p(this);
  QStyleOptionTabWidgetFrame opt;
  initStyleOption(&opt);
  // Where QTabWidget puts its pane, from the same option.
  opt.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &opt, this);
  const QRect area = e->rect() & rect();
  for (int y = area.top(); y <= area.bottom(); y += band_rows) {
    p.save();
    p.setClipRect(QRect(area.left(), y, area.width(), std::min(band_rows, area.bottom() + 1 - y)));
    p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
    p.restore();
    ++bands_;
  }
}
