// A drawing surface with the class library's geometry, for the pages that
// give pixel positions:
//  - rectangles (fillRect, rectangle, ellipse) take left, top, right, bottom
//    with the right and bottom edges excluded, as TRect does;
//  - a line from a to b leaves out its end pixel (a one-pixel pen); a polyline
//    leaves out only its last point; wider pens have round caps and joins;
//  - pen widths below 1 are drawn as 1; a negative width is ignored and the
//    pen keeps its width;
//  - dotted (3 on, 3 off) and dashed (18 on, 6 off) pens are one pixel wide;
//    with a solid brush their gaps are filled in the brush colour;
//  - textOut writes with the text's top-left corner at (x, y), on the brush
//    colour when the brush is solid, and moves the pen position to the text's
//    end;
//  - colours are tcolor values (0x00BBGGRR, see colors.h).
// Without a painter (outside a paint) the canvas only measures texts.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "widgets/colors.h"

class QPainter;

// A rectangle as the class library keeps it: right and bottom excluded.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  QRect to_qrect() const { return QRect(left, top, right - left, bottom - top); }
  static TRect from_qrect(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
  bool operator==(const TRect& o) const = default;
};

enum class TPenStyle { psSolid, psDot, psDash, psClear };
enum class TBrushStyle { bsSolid, bsClear };

class TCanvas {
 public:
  TCanvas();

  // Draws through `p` until end(); the canvas keeps its pen, brush and font.
  void begin(QPainter* p);
  void end();
  QPainter* painter() const { return painter_; }

  tcolor penColor() const { return pen_color_; }
  void setPenColor(tcolor c) { pen_color_ = c; }
  int penWidth() const { return pen_width_; }
  void setPenWidth(int w);
  TPenStyle penStyle() const { return pen_style_; }
  void setPenStyle(TPenStyle s) { pen_style_ = s; }

  tcolor brushColor() const { return brush_color_; }
  void setBrushColor(tcolor c) { brush_color_ = c; }
  TBrushStyle brushStyle() const { return brush_style_; }
  void setBrushStyle(TBrushStyle s) { brush_style_ = s; }

  const QFont& font() const { return font_; }
  void setFont(const QFont& f) { font_ = f; }
  tcolor fontColor() const { return font_color_; }
  void setFontColor(tcolor c) { font_color_ = c; }
  void setFontBold(bool bold) { font_.setBold(bold); }
  // Character height in pixels (the class library's negative Height).
  void setFontPixelSize(int px);
  // Size in points at the class library's 96 pixels per inch.
  void setFontSize(int points);

  int textWidth(const QString& text) const;
  int textWidth(std::string_view utf8) const { return textWidth(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()))); }
  int textWidth(const char* utf8) const { return textWidth(QString::fromUtf8(utf8)); }
  int textHeight(const QString& text) const;
  int textHeight(std::string_view utf8) const { return textHeight(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()))); }
  int textHeight(const char* utf8) const { return textHeight(QString::fromUtf8(utf8)); }
  // A value as a box `width` pixels wide shows it: whole when it fits, else
  // the out-of-range mark (as much of it as fits), never a piece of the
  // value that would read as another value.
  QString fittingText(const QString& text, int width) const;
  void textOut(int x, int y, const QString& text);
  // textOut with the text itself drawn by `draw` at its baseline, in the
  // canvas's font and colour (a caller that keeps laid-out texts).
  using text_drawer_t = std::function<void(QPainter&, QPoint baseline, const QString&, const QFont&)>;
  void textOut(int x, int y, const QString& text, const text_drawer_t& draw);
  void textOut(int x, int y, const char* utf8) { textOut(x, y, QString::fromUtf8(utf8)); }
  void textOut(int x, int y, std::string_view utf8) { textOut(x, y, QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()))); }

  void fillRect(const TRect& r);
  void fillRect(int left, int top, int right, int bottom) { fillRect(TRect{left, top, right, bottom}); }
  // Outline in the pen, inside filled with the brush. The outline of a
  // one-pixel pen runs on the pixels left .. right - 1 and top .. bottom - 1;
  // a wider pen is centred on those pixels.
  void rectangle(int left, int top, int right, int bottom);
  void rectangle(const TRect& r) { rectangle(r.left, r.top, r.right, r.bottom); }
  void ellipse(int left, int top, int right, int bottom);

  QPoint penPos() const { return pen_pos_; }
  void moveTo(int x, int y) { pen_pos_ = QPoint(x, y); }
  void lineTo(int x, int y);
  void polyline(const std::vector<QPoint>& points) { polyline(points.data(), static_cast<int>(points.size())); }
  void polyline(const QPoint* points, int count);
  // Any points with x() and y(), such as a plot's screen points.
  template <class P>
  void polyline(const std::vector<P>& points) {
    std::vector<QPoint> q;
    q.reserve(points.size());
    for (const P& p : points) q.emplace_back(static_cast<int>(p.x()), static_cast<int>(p.y()));
    polyline(q.data(), static_cast<int>(q.size()));
  }
  void polygon(const std::vector<QPoint>& points);

  // Copies `image` with its top-left corner at (x, y).
  void draw(int x, int y, const QImage& image);

 private:
  bool drawing() const { return painter_ != nullptr; }
  // textOut's box and text on a solid brush copied from a kept picture, when
  // the text's pixels stay inside its box; false when it has to be drawn.
  bool copy_text(int x, int y, const QString& text);
  // One-pixel line from a to b without b, in the pen's style.
  void thin_line(QPoint a, QPoint b);
  void plot_pattern(const std::vector<QPoint>& pixels);

  QPainter* painter_ = nullptr;
  tcolor pen_color_ = clBlack;
  int pen_width_ = 1;
  TPenStyle pen_style_ = TPenStyle::psSolid;
  tcolor brush_color_ = clWhite;
  TBrushStyle brush_style_ = TBrushStyle::bsSolid;
  QFont font_;
  // Widths measured in `widths_font_`: a grid measures the same few texts
  // on every repaint, and shaping them anew cost more than drawing them.
  mutable QFont widths_font_;
  mutable QHash<QString, int> widths_;
  // textOut's box on the brush with the text, by text and colours, for the
  // font, hints and resolution they were drawn in: a grid draws the same
  // few figures again at every live reading, and laying each out anew cost
  // most of its repaint. A null picture: the text reaches out of its box.
  struct text_picture_t {
    QImage image;  // the box's size
  };
  struct text_key_t {
    tcolor font_color = 0, brush_color = 0;
    QString text;
    bool operator==(const text_key_t&) const = default;
    friend size_t qHash(const text_key_t& k, size_t seed = 0) {
      return qHashMulti(seed, k.font_color, k.brush_color, k.text);
    }
  };
  QFont pictures_font_;
  int pictures_hints_ = -1;
  int pictures_dpi_x_ = 0, pictures_dpi_y_ = 0;
  QHash<text_key_t, text_picture_t> pictures_;
  tcolor font_color_ = clWindowText;
  QPoint pen_pos_;
  int pattern_phase_ = 0;  // where the dash pattern stands along a polyline
};
