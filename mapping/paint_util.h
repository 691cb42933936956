// Small drawing helpers shared by the two mapping painters. Qt Gui only.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <cstdint>

#include "mapping/measure_table.h"
#include "readings/plot2d.h"

namespace mapping_paint {

// A layout value as whole pixels (truncated; wild values held to +-1e6).
int px(long double v);

QPen solid_pen(std::uint32_t bgr, int width);
QPen dotted_pen(std::uint32_t bgr);
QColor colour(std::uint32_t bgr);

// `base` at a size in points, set in pixels at 96 dpi so that the pictures
// do not depend on the screen.
QFont sized_font(const QFont& base, long double points);

QPoint at(const spoint2d_t& s);
// Screen points first..last of a plot, held to a range the raster engine
// handles well (a wild fit can map far off the picture).
QPolygon polyline(const plot2d_t& plot, int first, int last);

// Every sample at (time, pressure) as a circle or a square of half size r,
// with the painter's pen and brush.
void draw_circles(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot);
void draw_squares(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot);

// Text with its top-left corner at (x, y).
void text_at(QPainter& p, int x, int y, const QString& s);

// Lays `source` (Format_BGR888, white = transparent) over `target`
// (Format_RGB32) at (x, y) with blend_bitmap's weight rule. No painter may be
// active on `target`.
void blend_onto(QImage& target, const QImage& source, float factor, int x, int y);

}  // namespace mapping_paint
