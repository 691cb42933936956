// A widget's last paint, kept with the pixels it was drawn over.
//
// Dragging the window's size repaints every widget at every step, also the
// many that keep their size. A widget whose drawing only blends over what
// lies below it gives, pixel for pixel, the same result over the same pixels,
// wherever it lies (a shift by whole pixels draws alike, but for gradients
// that run straight down: add_gradient_rows below): where its look and
// size are those of the kept paint and every pixel under the repaint is as it
// was then, the kept result is copied back instead of drawn. A widget that
// covers most of itself with opaque paint names the part where what lies
// under it shows through (the antialiased corners of a rounded face): only
// the pixels under that part need to be as they were. Only a painter
// on the window's own backing store qualifies (a grab or a print draws
// anew), at whole pixels.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstddef>
#include <vector>

class QGradient;
class QPainter;
class QRegion;
class QWidget;

// Qt computes the colours of a gradient that runs straight down from the
// device's rows, in floating point: shifted by whole rows it does not always
// give the same pixels (any other gradient, and solid paint, shifted by
// whole pixels does). Appends to `look` the colours that such a gradient `g`
// gives the rows [top, top + rows) of what `p` draws on, where it draws now,
// so that a paint is put back on other rows only where they are alike.
void add_gradient_rows(QByteArray& look, const QPainter& p, const QGradient& g, int top, int rows);

// The last few paints of the controls of one kind, by look: of two controls
// that look alike (the buttons of one row in one state), one draws and the
// other puts that paint back, where the pixels under it are alike too.
class paint_pool_t {
 public:
  explicit paint_pool_t(std::size_t size) : kept_(size) {}

 private:
  friend class paint_memo_t;
  struct kept_t {
    QByteArray look;
    QImage under, drawn;
  };
  std::vector<kept_t> kept_;
  std::size_t next_ = 0;
};

class paint_memo_t {
 public:
  // Copies the kept paint back into `region` (the widget's coordinates) of
  // `p`, a painter just opened on `w`, when the widget looks as it did then
  // (`same_look`: all its drawing depends on but the pixels under it, the
  // colours of its gradients that run down it among them: add_gradient_rows) and
  // those pixels are as they were. `see_through` (the widget's coordinates):
  // where its drawing lets the pixels under it show, the rest being covered
  // with opaque paint whatever lies under it; null for all of the widget.
  // False when it did not.
  bool replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look,
              const QRegion* see_through = nullptr);
  // As replay, keeping the paint of `part` of the widget (its coordinates)
  // alone, for a drawing that touches no pixel outside it over pixels
  // anything may have drawn before it (a box's title over its frame).
  bool replay(QPainter& p, const QWidget& w, const QRect& part, const QRegion& region, bool same_look,
              const QRegion* see_through = nullptr);
  // As replay, else with a paint that `pool` keeps under `look` (the key of
  // all the widget's drawing depends on but the pixels under it).
  bool replay(QPainter& p, const QWidget& w, const QRegion& region, bool same_look, const QRegion* see_through,
              const paint_pool_t& pool, const QByteArray& look);
  // Before drawing anew, after a replay that did not: notes the pixels under
  // the widget, when the repaint covers all of it (else nothing is kept).
  void before(const QWidget& w, const QRegion& region);
  // After drawing: keeps what was drawn over them; false when nothing was
  // noted (the look drawn is then not the kept one's).
  bool after();
  // As after, also keeping the paint in `pool` under `look`.
  bool after(paint_pool_t& pool, const QByteArray& look);
  // How many paints were copied back (for the tests).
  int replays() const { return replays_; }

 private:
  // Copies `drawn` back when the pixels under the widget are those of `under`
  // where it lets them show.
  bool put_back(QPainter& p, const QRegion& region, const QRegion* see_through,
                const QImage& under, const QImage& drawn);

  QImage under_, drawn_;
  // The backing store of the paint in progress, the part of the widget kept
  // (its coordinates) and that part's place on it.
  const QImage* store_ = nullptr;
  QRect part_;
  QRect at_now_;
  bool noted_ = false;
  int replays_ = 0;
};
