// The live cell's frame in the map grids: plain to see, and never across the
// cell's digits, whatever room the layout leaves round them.
#pragma once

#include <QRect>
#include <QString>

#include "widgets/canvas.h"
#include "widgets/colors.h"

// The pixels the glyphs of `text` cover when the canvas's textOut draws it
// at (x, y) in the canvas's font; empty when it draws nothing.
QRect text_ink(const TCanvas& c, int x, int y, const QString& text);

// A frame `width` pixels wide inside the edge of `cell`, in `colour`. Each
// side is narrowed so that a pixel stays clear between it and `ink` (the
// text's glyphs), down to nothing where the glyphs reach the edge.
void draw_cell_mark(TCanvas& c, const TRect& cell, const QRect& ink, int width, tcolor colour);
