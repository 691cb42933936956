// A frame drawn behind a row of controls: a rectangle with a pen (colour,
// width) and a brush that may be clear. It takes no input.
#pragma once

#include <QWidget>

#include "widgets/colors.h"

class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);

  tcolor penColor() const { return pen_color_; }
  int penWidth() const { return pen_width_; }
  tcolor brushColor() const { return brush_color_; }
  bool brushClear() const { return brush_clear_; }

  void setPenColor(tcolor c);
  void setPenWidth(int w);  // at least 1
  void setBrushColor(tcolor c);
  void setBrushClear(bool clear);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  tcolor pen_color_ = clBlack;
  int pen_width_ = 1;
  tcolor brush_color_ = clWhite;
  bool brush_clear_ = false;
};
