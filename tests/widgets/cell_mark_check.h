// Whether a grid's live mark leaves the digits of its cell whole: the cell
// drawn again without the mark (its colour, then its text in the text's
// colour, as the grids' painters place it) against the grid as shown. Every
// pixel the glyphs change must show the same.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdint>

#include "widgets/canvas.h"
#include "widgets/colors.h"
#include "widgets/string_grid.h"

namespace cell_mark_test {

inline ::testing::AssertionResult digits_whole(TStringGrid* g, std::int32_t col, std::int32_t row,
                                               const QImage& shown, tcolor cell, tcolor text_colour) {
  const TRect r = g->cellRect(col, row);
  if (r.empty()) return ::testing::AssertionFailure() << "cell " << col << "," << row << " not shown";
  QImage plain(shown.size(), QImage::Format_RGB32);
  plain.fill(to_qcolor(cell));
  {
    QPainter p(&plain);
    TCanvas c;
    c.begin(&p);
    c.setFont(g->font());
    c.setBrushStyle(TBrushStyle::bsSolid);
    c.setBrushColor(cell);
    c.setFontColor(text_colour);
    const QString text = c.fittingText(g->cells(col, row), r.width());
    c.textOut((r.left + r.right - c.textWidth(text)) / 2, (r.top + r.bottom - c.textHeight(text)) / 2, text);
    c.end();
  }
  const QImage seen = shown.convertToFormat(QImage::Format_RGB32);
  const QColor ground = to_qcolor(cell);
  int glyph = 0, changed = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (plain.pixelColor(x, y) == ground) continue;
      ++glyph;
      if (seen.pixelColor(x, y) != plain.pixelColor(x, y)) ++changed;
    }
  if (glyph == 0) return ::testing::AssertionFailure() << "no digits in cell " << col << "," << row;
  if (changed) {
    return ::testing::AssertionFailure() << changed << " of the " << glyph << " digit pixels of cell " << col << ","
                                         << row << " (" << r.width() << " x " << r.height() << ") covered";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace cell_mark_test
