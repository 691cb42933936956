#include "widgets/page_control.h"

#include <QPaintEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

const QImage* TPageControl::middle_band(const QStyleOptionTabWidgetFrame& opt) {
  middle_band_t& m = middle_;
  const int shape = static_cast<int>(opt.shape);
  if (m.style != style() || m.pane != opt.rect || m.palette != opt.palette.cacheKey() || m.state != opt.state ||
      m.direction != opt.direction || m.shape != shape || m.bar != opt.tabBarRect || m.selected != opt.selectedTabRect) {
    m.style = style();
    m.pane = opt.rect;
    m.palette = opt.palette.cacheKey();
    m.state = opt.state;
    m.direction = opt.direction;
    m.shape = shape;
    m.bar = opt.tabBarRect;
    m.selected = opt.selectedTabRect;
    m.usable = false;
    // Known to be flat: the Fusion style's frame, on a plain pixel grid.
    if (style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 || devicePixelRatioF() != 1.0 ||
        opt.rect.height() < 2 * edge_rows + band_rows || opt.rect.right() < 0)
      return nullptr;
    // The frame of a short pane at the same columns; its middle row, which
    // with the rows beside it shows the frame flat there, makes the band.
    QImage drawn(std::max(width(), opt.rect.right() + 1), 2 * edge_rows + 1, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
      QStyleOptionTabWidgetFrame short_opt(opt);
      short_opt.rect = QRect(opt.rect.x(), 0, opt.rect.width(), drawn.height());
      QPainter p(&drawn);
      // Only the rows read below: drawn whole, the short pane's top and
      // bottom edges are enough spans to go to Qt's painting threads.
      p.setClipRect(QRect(0, edge_rows - 1, drawn.width(), 3));
      // As a painter on the widget starts.
      p.setPen(QPen(palette().brush(foregroundRole()), 1));
      p.setBackground(palette().brush(backgroundRole()));
      p.setFont(font());
      style()->drawPrimitive(QStyle::PE_FrameTabWidget, &short_opt, &p, this);
    }
    const auto bytes = static_cast<std::size_t>(drawn.width()) * 4;
    const uchar* middle = drawn.constScanLine(edge_rows);
    if (std::memcmp(middle, drawn.constScanLine(edge_rows - 1), bytes) != 0 ||
        std::memcmp(middle, drawn.constScanLine(edge_rows + 1), bytes) != 0)
      return nullptr;
    // Copying is drawing only where each pixel is either left alone or
    // covered whatever lies below.
    const auto* px = reinterpret_cast<const QRgb*>(middle);
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(px[x]) != 0 && qAlpha(px[x]) != 255) return nullptr;
    m.rows = QImage(drawn.width(), band_rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < band_rows; ++y) std::memcpy(m.rows.scanLine(y), middle, bytes);
    m.usable = true;
  }
  return m.usable ? &m.rows : nullptr;
}

void TPageControl::paintEvent(QPaintEvent* e) {
  bands_ = copied_ = 0;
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
  const QImage* middle = merged.empty() ? nullptr : middle_band(opt);
  for (const auto& [first, last] : merged) {
    for (int y = first; y <= last; y += band_rows) {
      const int rows = std::min(band_rows, last + 1 - y);
      if (middle && y >= opt.rect.top() + edge_rows && y + rows - 1 <= opt.rect.bottom() - edge_rows &&
          area.right() < middle->width()) {
        // A rectangle of the repaint at a time, as the style's bands below:
        // under a clip of many, a band's rows are cut into enough spans to
        // go to the painting threads.
        for (const QRect& piece : e->region() & QRect(area.left(), y, area.width(), rows))
          p.drawImage(piece.topLeft(), *middle, QRect(piece.left(), 0, piece.width(), piece.height()));
        ++bands_;
        ++copied_;
        continue;
      }
      // One rectangle of the repaint at a time: under a clip of several
      // (the page's controls cut holes in it) the frame's lines are blended
      // a pixel at a time, and a row's worth of those goes to the painting
      // threads; in a plain rectangle they are written directly. The
      // rectangles do not overlap, so no pixel is drawn twice.
      for (const QRect& piece : e->region() & QRect(area.left(), y, area.width(), rows)) {
        p.save();
        p.setClipRect(piece);
        p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
        p.restore();
      }
      ++bands_;
    }
  }
}
