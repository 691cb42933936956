/*
 * Draws the complete button once per band, the clip alone deciding which rows each pass reaches.
 */
#include "widgets/tool_button.h"

#include <QPaintEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

#include "widgets/button_panel.h"

TToolButton::TToolButton(QWidget* parent) : QToolButton(parent) { widgets::band_button_panel(*this); }

void TToolButton::paintEvent(QPaintEvent* e) {
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  bands_ = 0;
  // Only the rows the repaint covers.
  const QRect area = e->rect() & rect();
  for (int y = area.top(); y <= area.bottom(); y += band_rows) {
    p.save();
    // A 60-row area gives bands of 24, 24 and 12 rows; without the restore, the next band would
    // intersect this clip to nothing.
    p.setClipRect(QRect(area.left(), y, area.width(), std::min(band_rows, area.bottom() + 1 - y)), Qt::IntersectClip);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    p.restore();
    ++bands_;
  }
}
