// Small drawing helpers shared by the two mapping painters. Qt Gui only.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include <cstdint>
#include <functional>

#include "mapping/mapping_data.h"
#include "mapping/mapping_paint.h"
#include "mapping/measure_table.h"
#include "readings/plot2d.h"

namespace mapping_paint {

// A layout value as whole pixels (truncated; wild values held to +-1e6).
int px(long double v);

QPen solid_pen(std::uint32_t bgr, int width);
QPen dotted_pen(std::uint32_t bgr);
// A grid line from a to b as p.drawLine(a, b) draws it with dotted_pen(bgr):
// one pixel in three from a on, b too when it falls on one. A level or
// upright line wholly on a picture the painter draws straight onto (no
// clip, transform or antialiasing) has its dots set pixel by pixel: Qt's
// dash stroker cost more than all else of a graph's scales. The painter's
// pen is not to be counted on afterwards.
void dotted_line(QPainter& p, QPoint a, QPoint b, std::uint32_t bgr);
// A line as p.drawLine(a, b) draws it with solid_pen(bgr, width); a level or
// upright one on such a picture is filled in straight: its rectangle, up to
// b, width pixels across from the middle less half the width. The pen as
// dotted_line leaves it.
void solid_line(QPainter& p, QPoint a, QPoint b, std::uint32_t bgr, int width);
QColor colour(std::uint32_t bgr);

// `base` at a size in points, set in pixels at 96 dpi so that the pictures
// do not depend on the screen.
QFont sized_font(const QFont& base, long double points);

// f.key(), kept for the last few fonts: the graphs name their font among
// what they were drawn from on every frame, and spelling the key out each
// time cost as much as comparing all the rest.
const QString& font_key(const QFont& f);

// platform::format_float's text of a value, kept by picture and value: the
// graphs' scales spell out the same few figures at every paint, and
// spelling one out cost as much as drawing its label from a kept picture.
QString figure_text(const char* picture, long double v);

QPoint at(const spoint2d_t& s);
// Screen points first..last of a plot, held to a range the raster engine
// handles well (a wild fit can map far off the picture).
QPolygon polyline(const plot2d_t& plot, int first, int last);
// Strokes that polyline with the painter's pen, cut first to what the
// painter shows (its clip, else its device) and a pen's width around it.
void stroke_polyline(QPainter& p, const plot2d_t& plot, int first, int last);
// The same cut to `shown` instead: a part of a picture drawn again under a
// smaller clip cuts its lines where the whole picture's drawing cut them, so
// that they meet its pixels exactly. With `drawn` not empty (the part drawn
// again), only the stretches of the line that can reach it are stroked, each
// with one more segment at either end: the joins next to it are then the
// whole line's, and what the raster engine makes of the line there is the
// same, pixel for pixel.
void stroke_polyline(QPainter& p, const plot2d_t& plot, int first, int last, QRectF shown,
                     const QRegion& drawn = {});

// Every sample at (time, pressure) as a circle or a square of half size r,
// with the painter's pen and brush.
void draw_circles(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot);
void draw_squares(QPainter& p, const measure_table_t& table, int r, const plot2d_t& plot);

// The samples of the fuel the car runs on, gas as circles and petrol as
// squares of half size `marker`, outlined `pen_width` wide; the brush is
// none afterwards.
void draw_fuel_samples(QPainter& p, const map_2d_t& d, bool gas_mode, int marker, int pen_width,
                       const plot2d_t& plot);
// The fitted curves, `width` wide, over the whole ms their samples span and
// never past the curve's own points.
void draw_fitted_curves(QPainter& p, const map_2d_t& d, const plot2d_t& plot, int width);
// The same, their lines cut to `shown` and stroked only where they can
// reach `drawn` when that is set (see stroke_polyline).
void draw_fitted_curves(QPainter& p, const map_2d_t& d, const plot2d_t& plot, int width, const QRectF& shown,
                        const QRegion& drawn = {});

// Text with its top-left corner at (x, y).
void text_at(QPainter& p, int x, int y, const QString& s);

// What the drawing steps of a graph share: the painter, set to the graph's
// text font (channel 2 of the layout stream), with that font's measures on
// the picture, the stream's values and the colours.
struct graph_canvas_t {
  // With `labels`, the labels are copied from the pictures kept there where
  // they can be, and their widths kept.
  graph_canvas_t(QPainter& p, const graph_metrics_t& settings, const mapping_colors_t& col, const QFont& font,
                 QSize size, label_pictures_t* labels = nullptr);
  long double h(std::size_t k) const { return settings.hk(k); }
  long double v(std::size_t k) const { return settings.vk(k); }
  // Text in a colour with its top-left corner at (x, y).
  void label(int x, int y, const QString& s, std::uint32_t c);
  // `s`, then `after` in `after_c` right after it: as the two labels.
  void label_pair(int x, int y, const QString& s, std::uint32_t c, const QString& after, std::uint32_t after_c);
  // The width of a text in the text font.
  int text_width(const QString& s);

  QPainter& p;
  const graph_metrics_t& settings;
  const mapping_colors_t& col;
  const QFont text_font;
  const QFontMetrics fm;
  const int th;    // a text's height
  const int tick;  // a scale's tick (channel 11)
  const int W;     // the picture's width
  label_pictures_t* const labels;
};

// What p.drawRect(r) draws with solid_pen(bgr, 1) and no antialiasing (the
// right and bottom lines a pixel past r), as four filled lines: stroked, the
// upright sides make a span a row, which Qt hands to its painting threads.
void frame_rect(QPainter& p, const QRect& r, std::uint32_t bgr);

// Runs `draw` once for each band of a few rows across `reach` (the pixels of
// a painter with no transform but whole-pixel moves), clipped to the band. A
// clip of whole rows leaves every pixel as one unclipped run draws it, and an
// antialiased circle or frame of a band is too few spans for Qt to hand its
// blend to the painting threads and wait for them. Runs `draw` once,
// unclipped, on any other painter.
void draw_in_rows(QPainter& p, const QRect& reach, const std::function<void()>& draw);

// The live marker kept in `picture` (Format_BGR888): a white square `side`
// wide holding an antialiased ellipse from (pad, pad) to (far, far), drawn
// again only when one of these figures changed since `from`.
void keep_live_marker(QImage& picture, drawn_from_t& from, int side, int pad, int far, int pen_width,
                      std::uint32_t pen, std::uint32_t brush);

// `target` as a copy of `kept`, into its own pixels (same size and format):
// no new picture on every frame.
void copy_pixels(QImage& target, const QImage& kept);

// Gives `picture` (Format_RGB32) the size `size` in the memory `store` holds,
// made anew only when the size outgrows it or needs less than half of it:
// a window dragged to new sizes reuses the same memory step after step. The
// pixels are undefined after a change of size. A copy of the picture keeps
// the memory it shows alive.
void fit_picture(QImage& picture, QImage& store, QSize size);

// Lays `source` (Format_BGR888, white = transparent) over `target`
// (Format_RGB32) at (x, y) with blend_bitmap's weight rule. No painter may be
// active on `target`.
void blend_onto(QImage& target, const QImage& source, float factor, int x, int y);

// As blend_onto above, with the same pixels: `source` (Format_BGR888) over
// `target` (Format_RGB32), only where `runs` say it is not white (found
// anew when `source` is not the picture they were found in).
void blend_onto(QImage& target, const QImage& source, blend_runs_t& runs, float factor, int x, int y);

}  // namespace mapping_paint
