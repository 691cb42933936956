// A widget's last paint, kept with the pixels it was drawn over.
//
// Dragging the window's size repaints every widget at every step, also the
// many that keep their size and place. A widget whose drawing only blends
// over what lies below it gives, pixel for pixel, the same result over the
// same pixels: where its look (the key) and its place are those of the kept
// paint and every pixel under the repaint is as it was then, the kept result
// is copied back instead of drawn. Only a painter on the window's own
// backing store qualifies (a grab or a print draws anew), at whole pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

class QPainter;
class QRegion;
class QWidget;

class paint_memo_t {
 public:
  // Copies the kept paint back into `region` (the widget's coordinates) of
  // `p`, a painter just opened on `w`, when `key` and the widget's place on
  // the backing store are those it was kept for and the pixels under the
  // region are those it was drawn over. False when it did not.
  bool replay(QPainter& p, const QWidget& w, const QRegion& region, const QByteArray& key);
  // Before drawing anew: notes the pixels under the widget, when the
  // repaint covers all of it (else nothing is kept).
  void before(QPainter& p, const QWidget& w, const QRegion& region);
  // After drawing: keeps what was drawn for `key`.
  void after(QPainter& p, const QWidget& w, const QByteArray& key);
  // How many paints were copied back (for the tests).
  int replays() const { return replays_; }

 private:
  QImage under_, drawn_;
  QRect at_;  // on the backing store
  QByteArray key_;
  bool noted_ = false;
  int replays_ = 0;
};
