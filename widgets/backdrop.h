// What the ancestors of a control paint under it, when that is one plain
// colour or a panel's style-sheet ground, and at most a framed panel's edge: a control that paints that under
// itself can then be opaque, so that a repaint of its own (a live reading,
// many times a second) paints only the control, not the panels behind it and
// all the region bookkeeping Qt does for them.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace widgets {

// What the ancestors of `w` paint under it when that is plain: the colour
// the nearest ancestor that fills its background (automatic fill with a
// plain colour) paints, or a gradient control (TAbGradient, in opaque
// colours) stacked under them that covers all of `w`, and the edges of any
// framed panels between them that reach into `w`. Every widget between them
// is a plain QWidget or QFrame with no background from a style sheet, and no
// sibling painted before `w` or before one of those widgets reaches into
// `w`'s rectangle, but for the gradient and what it covers. Instead of the
// colour, the nearest such widget may have a background from a style sheet
// that paints every pixel under `w` opaquely (found by painting it over two
// colours): its paint is then taken as a picture. Empty when any of that
// does not hold (and for a window, a masked control or one with an effect).
struct backdrop_look_t {
  struct frame_t {
    QFrame* frame;
    QRect at;  // the frame's rectangle in `w`'s coordinates
    // What else its edge is drawn from.
    int style;
    int line_width;
    int mid_line_width;
    bool enabled;
    bool active;
    qint64 palette;
    bool operator==(const frame_t&) const = default;
  };
  // The gradient control under `w`, painted instead of the colour.
  struct ground_t {
    QPointer<QWidget> widget;
    QRect at;  // its rectangle in `w`'s coordinates
    // What else it is drawn from.
    QRgb from;
    QRgb to;
    int style;
    bool operator==(const ground_t&) const = default;
  };
  // The panel with a style sheet's background under `w`, painted instead of
  // the colour.
  struct styled_t {
    QPointer<QWidget> widget;
    QRect at;  // its rectangle in `w`'s coordinates
    // What else its paint is drawn from: the style sheets that reach it,
    // its palette and its state as the style sees it, and the pixel ratio
    // it is painted at.
    QStringList sheets;
    QString name;
    qint64 palette;
    int state;
    int direction;
    qreal dpr;
    bool operator==(const styled_t&) const = default;
  };
  QColor colour;
  std::optional<ground_t> ground;
  std::optional<styled_t> styled;
  std::vector<frame_t> frames;  // whose edges reach into `w`, the outermost first
  bool operator==(const backdrop_look_t&) const = default;
};
std::optional<backdrop_look_t> plain_backdrop(const QWidget& w);

// A count that moves on whenever a widget of the program gets an event that
// can change what lies under a control (a move, a resize, showing or hiding,
// a child added or removed, a change of stacking, palette, style or style
// sheet, contents margins, enabled or active state, screen): while it stands
// still, and nothing else plain_backdrop reads changed, its answer stands.
std::uint64_t look_generation();

// Keeps a control opaque while its backdrop is plain. `refresh` sets or
// clears the widget's opaque paint and remembers the backdrop (call it on
// moves, resizes, showing, palette and style changes); `paint` paints the
// backdrop over a paint event's region first (unless `fill` is false: the
// control paints it itself), and looks again at what lies under the
// control, as a sibling may have moved or shown up there: the control
// changes its mind after the paint, and repaints.
class backdrop_t {
 public:
  void refresh(QWidget& w);
  void paint(QWidget& w, const QRegion& region, bool fill = true);
  // What `paint` fills `region` with, through the control's own painter (one
  // painter for the backdrop and the control): for a control that paints
  // its backdrop itself while it has a look.
  void draw(QWidget& w, QPainter& p, const QRegion& region);
  bool has_look() const { return look_.has_value(); }
  // The picture `draw` copies from, of the whole control, where the look is
  // more than one plain colour (a gradient, a styled panel, a frame's edge);
  // null otherwise. `made` tells one picture from the next: it changes each
  // time the picture is drawn anew.
  const QImage* picture(QWidget& w, std::uint64_t& made);
  // Around the control's own QWidget::event: the backdrop painted before a
  // paint event, refreshed after the events that change what lies under it.
  void before_event(QWidget& w, QEvent* e, bool fill = true);
  void after_event(QWidget& w, const QEvent* e);
  // The colour painted under `w`, while nothing but that colour is under
  // it (`w` is opaque, or about to be).
  std::optional<QColor> colour(const QWidget&) const {
    if (!look_ || !look_->frames.empty() || look_->ground || look_->styled) return std::nullopt;
    return look_->colour;
  }

 private:
  // Whether nothing the look was taken from can have changed since it was
  // last found settled: it is then not worked out again at each paint.
  bool settled_look_holds(const QWidget& w) const;
  void mark_settled(const QWidget& w, std::uint64_t generation);

  std::optional<backdrop_look_t> look_;
  // When the look was last found settled, and what it was found from that
  // no event tells a change of.
  std::optional<std::uint64_t> settled_generation_;
  std::uint64_t settled_parts_ = 0;
  // The colour, the gradient or the styled panel with the frames' edges
  // over it, made when first painted.
  QImage framed_;
  std::uint64_t framed_made_ = 0;
  bool recheck_queued_ = false;
};

// Keeps a control of Qt's own that is set again and again (a read-only
// line edit showing a live reading) opaque while its backdrop is plain, as
// backdrop_t keeps the program's own controls: through an event filter that
// goes with the control. The control must paint over all it covers but
// what its backdrop shows through (a line edit's rounded corners).
void keep_backdrop(QWidget& w);
// The plain colour keep_backdrop paints under `w` while `w` is opaque on it
// with nothing but that colour under it (no frame's edge, no gradient).
std::optional<QColor> kept_backdrop_colour(const QWidget& w);

}  // namespace widgets
