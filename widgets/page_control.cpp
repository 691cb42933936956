#include "widgets/page_control.h"

#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>
#include <utility>
#include <vector>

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
  // Only the rows the repaint covers (a few controls of the page repainting
  // leave most rows of the frame alone); each row once, as the frame's
  // half-transparent lines must not be drawn twice.
  std::vector<std::pair<int, int>> rows;  // first, last
  for (const QRect& r : e->region()) {
    const QRect in = r & area;
    if (!in.isEmpty()) rows.emplace_back(in.top(), in.bottom());
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& r : rows) {
    if (!merged.empty() && r.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  for (const auto& [first, last] : merged) {
    for (int y = first; y <= last; y += band_rows) {
      p.save();
      p.setClipRect(QRect(area.left(), y, area.width(), std::min(band_rows, last + 1 - y)));
      p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
      p.restore();
      ++bands_;
    }
  }
}
