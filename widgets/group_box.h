// A group box whose frame's inside is filled plainly.
//
// The style draws a group box's frame from a nine-part picture whose middle
// part is one faint colour, stretched over the whole box: that scaled copy
// was most of a group box's repaint on every step of a window resize. The
// style draws the frame clipped to the four strips around the inside, and
// the inside is filled with the middle part's very pixel value, blended as
// the stretched copy blends it, so no pixel changes.
#pragma once

#include <QGroupBox>
#include <QBrush>
#include <QMargins>

class QStyleOptionFrame;

class TGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  using QGroupBox::QGroupBox;
  // Whether the last paint drew the frame in strips (for the tests).
  bool frame_in_strips() const { return strips_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Rows filled at a time: a larger fill goes to Qt's painting threads.
  static constexpr int band_rows = 24;
  static constexpr int min_inside = 16;
  // How far the frame's one-coloured inside lies from the frame's box and its
  // pixel value, found once for what decides them (the style, the title's
  // height, whether there is a title or a check box).
  struct inside_t {
    const QStyle* style = nullptr;
    int title_height = -1;
    bool titled = false, checkable = false;
    qint64 palette = 0;
    bool usable = false;
    QMargins margins;
    QRgb fill = 0;  // premultiplied
    QBrush brush;  // blends to that value
  };
  // Null when the frame has no such inside.
  const inside_t* inside_of(const QStyleOptionFrame& frame);

  inside_t inside_;
  bool strips_ = false;
};
