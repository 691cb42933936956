#include "widgets/cell_mark.h"

#include <QFontMetrics>

#include <algorithm>

QRect text_ink(const TCanvas& c, int x, int y, const QString& text) {
  const QFontMetrics fm(c.font());
  const QRect r = fm.tightBoundingRect(text);
  if (r.isEmpty()) return {};
  // Edges smoothed into the next pixel count too.
  return r.translated(x, y + fm.ascent()).adjusted(-1, -1, 1, 1);
}

void draw_cell_mark(TCanvas& c, const TRect& cell, const QRect& ink, int width, tcolor colour) {
  if (cell.empty() || width < 1) return;
  // The room between each edge and the glyphs, less the pixel kept clear: a
  // side the text fills is left out (the bars above and below and the
  // text's own colour still mark the cell).
  const bool has_ink = ink.isValid();
  const auto band = [&](int room) { return std::clamp(has_ink ? room - 1 : width, 0, width); };
  const int left = band(ink.left() - cell.left);
  const int right = band(cell.right - 1 - ink.right());
  const int top = band(ink.top() - cell.top);
  const int bottom = band(cell.bottom - 1 - ink.bottom());
  const TBrushStyle kept_style = c.brushStyle();
  const tcolor kept_colour = c.brushColor();
  c.setBrushStyle(TBrushStyle::bsSolid);
  c.setBrushColor(colour);
  // fillRect draws nothing for an empty band.
  c.fillRect(cell.left, cell.top, cell.right, cell.top + top);
  c.fillRect(cell.left, cell.bottom - bottom, cell.right, cell.bottom);
  c.fillRect(cell.left, cell.top, cell.left + left, cell.bottom);
  c.fillRect(cell.right - right, cell.top, cell.right, cell.bottom);
  c.setBrushStyle(kept_style);
  c.setBrushColor(kept_colour);
}
