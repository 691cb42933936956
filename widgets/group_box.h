// A group box whose frame's inside is filled plainly.
//
// The style draws a group box's frame from a nine-part picture whose middle
// part is one faint colour, stretched over the whole box: that scaled copy
// was most of a group box's repaint on every step of a window resize. The
// style draws the frame clipped to the strips around the inside, a band of
// rows at a time (a side clipped whole down a tall box is a blend Qt hands to
// its painting threads), and the inside is filled with the middle part's very
// pixel value, blended as the stretched copy blends it, so no pixel changes.
// The frame's ring around the inside is copied from its pieces kept for the
// box's look, where they give the style's very pixels.
#pragma once

#include <QGroupBox>
#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

#include "widgets/paint_memo.h"

class QImage;
class QRectF;
class QPainter;
class QStyleOptionFrame;
class QStyleOptionGroupBox;

// The frame's edges as the style draws them around a box of any size large
// enough, shared by the boxes whose frames look alike (group_box.cpp).
struct group_frame_pieces_t;

// The font a group box's title is drawn in: the box's own, made smaller
// where the fonts that draw the title's letters (another family for letters
// the box's font lacks, such as Thai) need a taller line than `room` pixels,
// so that the frame or the rows under the title stay clear of it. A room of
// the box's font's own height always holds a title in that font alone.
QFont group_title_font(const QFont& box_font, const QString& title, int room);
// How many pixels higher than the style puts it the title is drawn in
// `title_font`, so that its glyphs end within `room` pixels of its line's
// top; never more than the empty top of its line.
int group_title_lift(const QFont& title_font, const QString& title, int room);

// group_title_font and group_title_lift of one font and title for any room,
// each measure of the title made once (and shared with the fits of other
// sizes of the font): a heading's room follows the rows under it, which a
// drag of the window moves at every step.
class group_title_fit_t {
 public:
  group_title_fit_t(const QFont& box_font, const QString& title);
  ~group_title_fit_t();
  const QFont& box_font() const;
  const QString& title() const { return title_; }
  // group_title_font(box_font, title, room).
  const QFont& font(int room);
  // group_title_lift(font(room), title, room).
  int lift(int room);

 private:
  struct measured_t;
  static std::shared_ptr<measured_t> measured(const QFont& f, const QString& title);
  measured_t& fitted(int room);
  measured_t& at_pixel_size(int px);
  const QRectF& ink_of(measured_t& m) const;

  QString title_;
  std::shared_ptr<measured_t> box_;
  int largest_ = 0;
  // By pixel size, measured when first tried.
  std::vector<std::shared_ptr<measured_t>> sizes_;
};

class TGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  using QGroupBox::QGroupBox;
  // Whether the last paint drew the frame in strips (for the tests).
  bool frame_in_strips() const { return strips_; }
  // Whether the last paint copied the frame from its kept pieces.
  bool frame_from_pieces() const { return from_pieces_; }
  // How many paints put the title's last paint back (for the tests).
  int title_paints_put_back() const { return title_memo_.replays(); }
  // group_title_font of the box's font, title and title_room, found again
  // only when one of them changed.
  const QFont& title_font();
  // Draws the title as Qt's style-sheet style draws it for a box whose sheet
  // gives a colour: centred in a room one space wider than the title (the
  // plain Windows style's), from where this style puts the title, with the
  // frame kept out of that room. A box once coloured by a sheet keeps its
  // look so, coloured through its palette.
  void set_title_centred(bool on);

 protected:
  void paintEvent(QPaintEvent* e) override;
  // group_title_lift of that font, title and room.
  int title_lift();
  // The height the title may take from its top: the line of the box's font,
  // below which the style draws the frame.
  virtual int title_room() const;
  // The same, measured anew by the style (title_room keeps it).
  int style_title_room() const;
  // Draws the title and check box of `box` (the frame left out) where
  // `repainted`, raised by title_lift, with `p` untransformed.
  void draw_title(QPainter& p, const QStyleOptionGroupBox& box, const QRegion& repainted);
  // The style's room for the label of a box whose title it places the same
  // at any size, kept for what it is worked out from; null for other boxes.
  const QRect* plain_label(const QStyleOptionGroupBox& box);

 private:
  // Rows filled at a time: a larger fill goes to Qt's painting threads.
  static constexpr int band_rows = 24;
  // Rows of the frame drawn at a time: the frame's pieces in a band make at
  // most two spans a row (its left and right sides), under the hundred or so
  // Qt spreads over threads.
  static constexpr int frame_band_rows = 44;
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
  struct found_inside_t;
  static std::vector<found_inside_t>& found_insides();
  // The frame's pieces for what inside_ was found for, found among the
  // boxes' or made from the style's drawing of a `probe` large frame and
  // checked against it; null where the frame is not known to be drawn so.
  std::shared_ptr<group_frame_pieces_t> frame_pieces(const QStyleOptionFrame& frame, QSize probe);
  std::shared_ptr<group_frame_pieces_t> pieces_;

  // A rectangle holding every pixel the title and check box may touch, in
  // the box's coordinates.
  const QRect& title_reach(const QStyleOptionGroupBox& box);

  // The room the title is centred in (set_title_centred); empty otherwise.
  QRect centred_title_room(const QStyleOptionGroupBox& box) const;
  void draw_centred_title(QPainter& p, const QStyleOptionGroupBox& box, const QRect& room) const;
  // Draws the title (the frame left out) as the style's group box would,
  // from the label's room kept; false where this is not known to be the
  // style's drawing, for the style to draw it.
  bool draw_plain_title(QPainter& p, const QStyleOptionGroupBox& box);

  inside_t inside_;
  // The title's last paint and its look: the box's size changes at every
  // step of a window's resize, its title mostly not.
  paint_memo_t title_memo_;
  QByteArray title_look_;
  bool strips_ = false;
  bool from_pieces_ = false;
  bool title_centred_ = false;
  // The base title_room and what it was worked out from.
  struct room_key_t {
    QString title;
    QFont font;
    const QStyle* style = nullptr;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool checkable = false, flat = false;
    bool operator==(const room_key_t&) const = default;
  };
  mutable room_key_t room_key_;
  mutable int room_ = 0;
  mutable bool room_known_ = false;
  // The title's font, the room it was found for and the measures it was
  // found from (the box's font and title).
  std::unique_ptr<group_title_fit_t> fit_;
  QFont title_font_;
  int room_seen_ = 0;
  int title_lift_ = 0;
  bool title_known_ = false;
  // plain_label and what it was found for.
  struct label_key_t {
    QString text;
    QFont font;
    const QStyle* style = nullptr;
    Qt::Alignment alignment;
    int features = 0;
    bool operator==(const label_key_t&) const = default;
  };
  label_key_t label_key_;
  QRect label_;
  bool label_known_ = false;
  // title_reach and what it was found for.
  struct reach_key_t {
    QString text;
    QFont font;
    QRect rect;
    const QStyle* style = nullptr;
    int lift = 0;
    int state = 0, features = 0, sub_controls = 0, alignment = 0, direction = 0;
    qint64 palette = 0;
    bool centred = false;
    bool operator==(const reach_key_t&) const = default;
  };
  reach_key_t reach_key_;
  QRect reach_;
  bool reach_known_ = false;
};
