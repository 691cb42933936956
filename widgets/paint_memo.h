// A widget's last paint, kept with the pixels it was drawn over.
//
// Dragging the window's size repaints every widget at every step, also the
// many that keep their size. A widget whose drawing only blends over what
// lies below it gives, pixel for pixel, the same result over the same pixels,
// wherever it lies (a shift by whole pixels draws alike): where its look and
// size are those of the kept paint and every pixel under the repaint is as it
// was then, the kept result is copied back instead of drawn. Only a painter
// on the window's own backing store qualifies (a grab or a print draws
// anew), at whole pixels.
#pragma once

#include <QImage>
#include <QRect>

class QPainter;
class QRegion;
class QWidget;

class paint_memo_t {
 public:
  // Copies the kept paint back into `region` (the widget's coordinates) of
  // `p`, a painter just opened on `w`, when the widget looks as it did then
  // (`same_look`: all its drawing depends on but the pixels under it) and
  // those pixels are as they were. False when it did not.
  bool replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look);
  // Before drawing anew, after a replay that did not: notes the pixels under
  // the widget, when the repaint covers all of it (else nothing is kept).
  void before(const QWidget& w, const QRegion& region);
  // After drawing: keeps what was drawn over them; false when nothing was
  // noted (the look drawn is then not the kept one's).
  bool after();
  // How many paints were copied back (for the tests).
  int replays() const { return replays_; }

 private:
  QImage under_, drawn_;
  // The backing store of the paint in progress and the widget's place on it.
  const QImage* store_ = nullptr;
  QRect at_now_;
  bool noted_ = false;
  int replays_ = 0;
};
