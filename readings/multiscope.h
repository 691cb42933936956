// The readings page's oscilloscope pictures: the trace area drawn straight
// into the window's pixels where they can be reached, else into an off-screen
// 32-bit QImage that the page's paint box then copies in one go; and the two
// axis boxes. The model is readings/multiscope_data.h; no widget
// is needed here.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "readings/multiscope_data.h"
#include "widgets/canvas.h"

class QPaintDevice;

// The labels' texts drawn once each into a picture of their own and then
// only blended in: a label keeps its text for as long as the minimum or
// maximum it names stands, and drawing its glyphs one by one on every frame
// cost four times as much as blending the picture. Qt blends a glyph's
// coverage as it blends a premultiplied picture, so the pixels are the same,
// but where two glyphs' ink overlaps: there they may round a step apart.
class scope_label_pictures_t {
 public:
  // The pixels of QPainter::drawText(baseline, text) in `font` and the
  // painter's pen.
  void draw(QPainter& p, QPoint baseline, const QString& text, const QFont& font);

 private:
  struct picture_t {
    QImage image;
    QPoint offset;  // the picture's top-left corner from the baseline's start
  };
  // The pictures of one font, pen colour and resolution.
  struct kind_t {
    QFont font;
    QRgb colour = 0;
    int dpm_x = 0;
    int dpm_y = 0;
    std::unordered_map<QString, picture_t> pictures;
  };
  std::vector<kind_t> kinds_;
};

// The page's `bitmap` with its canvas (pen, brush and font persist between
// paints, as the class library's bitmap canvas does).
class scope_picture_t {
 public:
  scope_picture_t();

  // init: the canvas font := the paint box's font.
  void set_font(const QFont& font) { canvas_.setFont(font); }

  // PaintBoxScopePaint steps 2 to 6 for a paint box of width x height:
  //  - when the picture's size differs: the picture takes the new size, its
  //    font := `font` (the paint box's), scope column count := width and
  //    layout_columns() (one column per pixel);
  //  - white fill, the dotted silver grid (11 rows over the trace area,
  //    columns at x = 39, 79, ...);
  //  - solid pen, scope.draw with `selected` (the item index of the focused
  //    selector, 0 when none is focused).
  // Returns the picture for the paint box to copy at (0, 0). A width or
  // height below 1 leaves the picture empty (and the scope untouched).
  const QImage& paint(multiscope_t& scope, int width, int height, const QFont& font, std::uint32_t selected);

  // The same picture drawn straight into the pixels `p` paints on, a paint
  // box of width x height at the painter's origin, instead of into the kept
  // picture and copied there: true when done. Pixels of the box outside the
  // paint's clip (the selectors standing over it) are left as they were.
  // False, with nothing drawn, where the painter's pixels cannot be reached
  // so (not a plain 32-bit picture, turned or scaled, a clip of the
  // painter's own, the paint's clip leaves out much of the box); the caller
  // then copies paint()'s picture.
  bool paint_in_place(QPainter& p, multiscope_t& scope, int width, int height, const QFont& font,
                      std::uint32_t selected);

  TCanvas& canvas() { return canvas_; }

 private:
  // Steps 2 to 6 on `target`, the picture's size.
  void draw(QImage& target, multiscope_t& scope, const QFont& font, std::uint32_t selected);

  QImage bitmap_;
  QSize size_;  // the size last drawn at
  TCanvas canvas_;
  std::vector<QRgb> grid_row_;  // one dotted grid row of the picture's width
  std::vector<QRgb> put_back_;  // what paint_in_place leaves as it was
  scope_label_pictures_t texts_;
};

// PaintBoxAxisPaint on `box` (the axis paint box itself during its paint
// event, or any picture): cleared white, then the axes of the first and
// second shown groups (second_pair false: PaintBoxAxis12) or of the third and
// fourth (true: PaintBoxAxis34), with the box's font.
void scope_paint_axis(QPaintDevice& box, const QFont& font, multiscope_t& scope, bool second_pair);
