// What the ancestors of a control paint under it, when that is one plain
// colour: a control that paints that colour under itself can then be opaque,
// so that a repaint of its own (a live reading, many times a second) paints
// only the control, not the panels behind it and all the region bookkeeping
// Qt does for them.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace widgets {

// The colour the nearest ancestor that fills its background (automatic fill
// with a plain colour) paints under `w`, when nothing else is painted there:
// every widget between them is a plain QWidget or QFrame with no background
// from a style sheet and a frame clear of `w`, and no sibling painted before
// `w` or before one of those widgets reaches into `w`'s rectangle. Empty when
// any of that does not hold (and for a window, a masked control or one with
// an effect).
std::optional<QColor> plain_backdrop(const QWidget& w);

// Keeps a control opaque while its backdrop is plain. `refresh` sets or
// clears the widget's opaque paint and remembers the colour (call it on
// moves, resizes, showing, palette and style changes); `paint` paints the
// colour over a paint event's region first (unless `fill` is false: the
// control paints it itself), and looks again at what lies under the
// control, as a sibling may have moved or shown up there: the control
// changes its mind after the paint, and repaints.
class backdrop_t {
 public:
  void refresh(QWidget& w);
  void paint(QWidget& w, const QRegion& region, bool fill = true);
  // The colour painted under `w`, while `w` is opaque.
  std::optional<QColor> colour(const QWidget& w) const {
    return w.testAttribute(Qt::WA_OpaquePaintEvent) ? colour_ : std::nullopt;
  }

 private:
  std::optional<QColor> colour_;
  bool recheck_queued_ = false;
};

}  // namespace widgets
