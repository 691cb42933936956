// Instrument controls of the program's pages: bars, LEDs, colour buttons,
// num-spins, toggle switches, thermometer, dial meters, slider, label and
// gradient. They keep the names the pages know them by (TAbBar, TAbLED ...).
//
// Conventions, the same for every control here:
// - A design property P is read with p() (isP() for a flag) and written with
//   setP(); setters take effect at once and repaint.
// - Events are Qt signals: clicked(), valueChanged(double), changed(),
//   exited(). A handler that needs the sender uses the control it connected.
// - Colours are QColor (convert 0x00BBGGRR values once, before handing them in).
// - Font heights follow the window convention (ab_font_with_height): positive
//   is the line height in pixels, negative the character height, 0 the
//   control's default size. Each font also has a plain QFont setter.
// - Ranges are "value from .. to"; bars, meters and the thermometer store any
//   value they are given and pin the needle or bar at the range's ends. The
//   num-spin and the slider keep their value inside their limits.
// - Formats are three-section float formats ("+#0.00; -#0.00; 0.00").
//
// Event rules: which changes raise which signal. Pages set controls from code
// during refreshes and rely on these rules to tell that from the user's edits.
// - TAbBar, TAbHBar, TAbThermometer, TAb270Meter, TAb180Meter, TAbLabel,
//   TAbGradient: no signals.
// - TAbLED: clicked() on a mouse click by the user; setting lit, flashing,
//   caption or colours raises nothing.
// - TAbColBitBtn: clicked() on a user click (mouse, or Space/Enter while it
//   has the focus). The click does not change isChecked(): the program sets
//   the state from what the controller reports. setChecked() raises nothing.
// - TAbToggleSwitch: a user click (mouse, Space) toggles isChecked() first and
//   then raises clicked(). setChecked() raises nothing.
// - TAbNumSpin:
//   valueChanged(double) whenever a new value changes the shown text: a typed
//     value taking effect (Enter, focus loss), an arrow step, setValue() from
//     code, and new limits that move the value. A value that shows the same
//     text raises nothing.
//   changed() after every arrow step (up/down button press and each of its
//     auto-repeat steps, Up/Down keys), also at a limit where the value stays,
//     and when Escape throws away an unfinished entry; never from code.
//   exited() when the focus leaves the box, after the typed value took effect
//     (another window or a popup taking the focus is no exit).
//   edited(double) when the user's own action changed the shown value: a
//     typed value taking effect, an arrow step that moved it. Never from
//     code, never for an entry or step that leaves the shown text as it was.
//     Pages write to the controller on this signal alone, so a refresh that
//     sets (or clamps) the value, and an unchanged Enter, write nothing.
//   An arrow step first takes an entry being typed, as Enter would.
//   Order when they fire: valueChanged, changed, edited. setFormat() and
//   setIncrement() raise nothing.
//   Typing: digits, one decimal separator ('.' and ',' both give the
//   program's separator) and a leading sign; any other key is refused as
//   typed, and so is pasted text holding one.
// - TAbHSlider: valueChanged(double) whenever the value changes, whoever
//   changes it: mouse, keys, setValue() from code, or a new range that moves
//   the value. Pages guard their own moves.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/float_format.h"
#include "widgets/ab_common.h"
#include "widgets/backdrop.h"
#include "widgets/changed_area.h"
#include "widgets/digit_widths.h"
#include "widgets/instrument_logic.h"
#include "widgets/paint_memo.h"
#include "widgets/short_text_key.h"

class QLineEdit;

// Value, range, unit, format and coloured sectors shared by the bars, the
// dials and the thermometer; not used on its own.
class ab_ranged_base_t : public QWidget {
  Q_OBJECT
 public:
  double value() const { return value_; }
  void setValue(double v);
  double valueFrom() const { return from_; }
  double valueTo() const { return to_; }
  void setValueFrom(double v) { setRange(v, to_); }
  void setValueTo(double v) { setRange(from_, v); }
  void setRange(double from, double to);

  QString unit() const { return unit_; }
  void setUnit(const QString& s);
  // Format of the value text; an empty format shows no value text.
  QString format() const { return format_; }
  void setFormat(const QString& f);

  // Coloured sectors in digits 0 .. 1000 of the range.
  const std::vector<ab_sector_t>& sectors() const { return sectors_; }
  void setSectors(std::vector<ab_sector_t> s);
  // The value's digit on the 0 .. 1000 scale, rounded to the nearest.
  std::optional<int> valueDigit() const;
  // 1-based sector holding the value, 0 when none does (also for a value
  // outside the range).
  int sectorOfValue() const;
  bool valueInSector(int sector) const { return sector > 0 && sectorOfValue() == sector; }
  // Where the bar, needle or column stands, 0 .. 1 of the range.
  double fraction() const { return instr::range_fraction(value_, from_, to_); }

 protected:
  ab_ranged_base_t(QWidget* parent, const QString& format);
  // The value in the format, without the unit; empty for an empty format.
  QString formatted_value() const { return formatted_value(value_); }
  QString formatted_value(double v) const;
  // Asks for the repaint a new value needs (the value moved from
  // `old_value`): all of the control, unless the control knows better.
  virtual void value_moved(double old_value);
  // Every change but the value's: the kept layers are drawn anew.
  void look_changed();
  void changeEvent(QEvent* e) override;
  // Paints the panel colour under the control itself where that is all the
  // panels would paint there (see backdrop.h).
  bool event(QEvent* e) override;
  // True when the coming paint paints what lies under the control itself
  // (so it is not painted first).
  virtual bool paints_own_backdrop() const { return false; }
  std::optional<QColor> backdrop_colour() const { return backdrop_.colour(*this); }
  // The backdrop as the panels would paint it under the control, by `p`
  // (begun on the control, with none of its state changed yet).
  void paint_backdrop(QPainter& p, const QRegion& region) { backdrop_.draw(*this, p, region); }
  bool backdrop_known() const { return backdrop_.has_look(); }
  // The backdrop as a picture of the whole control, where it is more than
  // one plain colour; `made` changes whenever the picture is drawn anew.
  const QImage* backdrop_picture(std::uint64_t& made) { return backdrop_.picture(*this, made); }
  // The look's generation as the kept layers' key, spelled once per change:
  // a paint asks for it more than once.
  const QString& look_key() const {
    if (look_key_gen_ != look_gen_) {
      look_key_gen_ = look_gen_;
      look_key_ = QString::number(look_gen_);
    }
    return look_key_;
  }

  double value_ = 0;
  double from_ = 0;
  double to_ = 100;
  QString unit_;
  QString format_;
  std::vector<ab_sector_t> sectors_;
  int look_gen_ = 0;

 private:
  struct formatted_t {
    bool valid = false;
    std::uint64_t bits = 0;
    char separator = 0;
    QString text;
  };
  platform::float_format_t format_parts_;
  mutable int look_key_gen_ = -1;
  mutable QString look_key_;
  mutable formatted_t formatted_[2];
  mutable int formatted_next_ = 0;
  widgets::backdrop_t backdrop_;
};

// Shared state of the two bar instruments; not used on its own.
class ab_bar_base_t : public ab_ranged_base_t {
  Q_OBJECT
 public:
  // Signal name shown with the value.
  QString name() const { return name_; }
  void setName(const QString& s);
  // Text shown for the value: the formatted value and the unit.
  QString valueText() const;
  // What the last paint drew for the value (valueText() or, where that is
  // wider than its room, the out-of-range mark) and the room it had.
  QString shownValueText() const { return shown_value_; }
  double shownValueRoom() const { return shown_value_room_; }

  // Font of the name, value and scale texts.
  QFont barFont() const { return bar_font_; }
  void setBarFont(const QFont& f);
  void setBarFontHeight(int height);

  // Thickness of the bar itself at least this many pixels (within the control).
  int barMinHeight() const { return min_height_; }
  void setBarMinHeight(int px);

  // Colour of the bar outside the sectors; inside one it takes the sector's.
  QColor barColor() const { return bar_color_; }
  void setBarColor(const QColor& c);
  bool isScaleVisible() const { return scale_visible_; }
  void setScaleVisible(bool on);

 protected:
  explicit ab_bar_base_t(QWidget* parent);
  // A horizontal bar whose track is `track` inside the widget: what stays
  // (groove, sector zones, scale numbers beneath) and what moves with the
  // value (bar, ticks, glass, name and value).
  void paint_track_under(QPainter& p, const QRectF& track, bool scale_below);
  // The under layer through `under`(QPainter&), then what moves. Where the
  // control paints its backdrop itself (a plain panel colour, or the
  // backdrop's picture of a gradient, a styled panel or a frame's edge) the bar
  // and its glass come from two kept pictures of the whole control, the bar
  // along all the track and along none of it, side by side at the bar's end:
  // a new value is then one picture put together and drawn, with the ticks
  // and texts over it, instead of the panel, the layer, the bar and the
  // glass drawn anew. On a plain colour the column the bar ends in is mixed
  // from the two and the pictures are drawn at the window's corner, and Qt's
  // gradients round a step or two differently at another place, so the bar
  // may differ from one drawn in place by a step or two here and there, as
  // much as the same bar drawn a few hundred pixels lower does. On a
  // picture of its backdrop the bar is drawn as in place (see
  // track_pictures_t).
  // The pictures and what moves are put together in a picture of the whole
  // control, by a painter kept on it (a painter begun on the control at
  // every value cost more than all it drew), and the picture goes to the
  // screen in one copy.
  template <typename Under>
  void paint_track(const QRegion& region, const QRectF& track, Under&& under);
  // The frame paint_track would show now, put together from the kept
  // pictures, or null where the control paints in place instead (its
  // backdrop unknown, its track too low, its layer not ready). The frame
  // lies in a picture every bar shares: good until the next bar's.
  // `narrowed`: where given, and the frame the window shows is one of the
  // same look at another value, only the columns the new value can change
  // are put together (the bar's old and new end, the ticks whose colour or
  // hiding changed, the value's old and new texts with all their halo, any
  // text over those), and they are set in `narrowed`; else it is left
  // empty and all of the frame is.
  template <typename Under>
  QImage* put_together(const QRectF& track, Under&& under, widgets::column_spans_t* narrowed = nullptr);
  // The frame of the control as it is now, as its paint would put it
  // together (see put_together), or null where it paints in place.
  virtual QImage* frame_now(widgets::column_spans_t* /*narrowed*/ = nullptr) { return nullptr; }
  // A new value asks for the repaint of the pixels its frame changes, where
  // the control knows what the window shows of it; else all of it.
  void value_moved(double old_value) override;
  // What lies under the control over `region`, where the control paints it
  // itself: any look its backdrop has, a plain colour or a picture of a
  // gradient, a styled panel or a frame's edge (drawn in the painter the
  // control paints with, not in one of its own).
  void paint_own_backdrop(QPainter& p, const QRegion& region);
  bool paints_own_backdrop() const override { return backdrop_known(); }
  // The texts over a horizontal bar as a frame shows them: where each goes,
  // the pixels its halo picture covers (in the frame), and the boxes no
  // tick runs into.
  struct live_texts_t {
    std::size_t count = 0;
    std::array<QRectF, 2> at{};
    std::array<bool, 2> is_name{};
    std::array<QRect, 2> reach{};
    std::array<QRectF, 2> boxes{};
    QString value;  // the value's text as shown
    bool name_fits = false;
  };
  // What moves with the value; `bar_drawn` when the bar and the glass are
  // already there (only the ticks and the texts go over them).
  // `frame`: the picture the bar was put together in from the kept
  // pictures, the bar ending in device column `edge`; the ticks are then
  // copied in from kept pictures of them where they can be.
  // `only`: the columns of `frame` put together anew, the rest being
  // those of the frame shown: only the ticks and the texts there are drawn.
  // `laid`: the texts where they were laid out for this frame already.
  void paint_track_live(QPainter& p, const QRectF& track, bool bar_drawn = false, QImage* frame = nullptr,
                        int edge = -1, const widgets::column_spans_t* only = nullptr,
                        const live_texts_t* laid = nullptr);
  void paint_vertical(QPainter& p, const QRectF& area);
  QColor color_at(double fraction) const;

  // What the name and the value texts over a horizontal bar measure, kept
  // while the look, the track and the device stay: shaping them anew on
  // every frame cost more than drawing the bar.
  struct value_box_t {
    std::optional<QRectF> right;   // aligned right beside the name
    std::optional<QRectF> centre;  // alone in the middle
  };
  // A value text's width, and its places in the present room: those of
  // every text of its pattern and width (one box shared by all of them),
  // or its own for a text without a pattern; none until it is first placed.
  // A bar keeps hundreds of these, so they hold no more than that.
  // The pixels the text's halo picture covers at each place, kept with it
  // (asking the halo pictures for them cost as much as drawing the text).
  struct value_measure_t {
    qreal width = 0;
    std::shared_ptr<value_box_t> box;
    std::optional<QRect> reach_right, reach_centre;
  };
  struct text_boxes_t {
    int look = -1;
    QRectF text_r;
    int dpi_x = 0;
    int dpi_y = 0;
    qreal dpr = 0;
    QFont font;
    // The name's and the value's outlined texts, in the painter's font.
    ab_paint::halo_style_t halo;
    qreal name_width = 0;
    QRectF name_at;
    std::optional<QRect> name_reach;
    // Short texts (most readings') by a key of two words, the others by
    // their strings; emptied when full (a reading comes back to the few
    // hundred values it shows).
    QHash<widgets::short_text_key_t, value_measure_t> short_values;
    QHash<QString, value_measure_t> long_values;
    value_measure_t& value(const QString& text);
    void reset_places();
    // A text's place is that of the texts of its pattern (digit_widths_t)
    // and its width: found once for all of them.
    std::shared_ptr<digit_widths_t> widths;
    QHash<std::pair<QString, qint64>, std::shared_ptr<value_box_t>> patterns;
    // What is shown instead of a text wider than the room, for the few
    // texts that are (kept while the room stays).
    QHash<QString, QString> fitted;
    // The texts last laid out and the value text they were for: a reading
    // often shows the same text at the next value.
    std::optional<std::pair<QString, live_texts_t>> last;
  };
  // Sets the bar's font on `p` when the kept measures are drawn anew (the
  // caller sets it before it measures a new text itself).
  text_boxes_t& text_boxes_for(QPainter& p, const QRectF& text_r, bool& font_set);
  // The texts for the track's inside `in` now.
  live_texts_t lay_texts(QPainter& p, const QRectF& in, bool& font_set);
  // What the two pictures are drawn on: the panel's plain colour, or the
  // backdrop's picture (a gradient, a styled panel, a frame's edge) and the
  // number that tells one such picture from the next.
  struct track_ground_t {
    QRgb colour = 0;
    const QImage* picture = nullptr;
    std::uint64_t made = 0;
  };
  // The two pictures paint_track puts together; kept while the layer, the
  // size, the track and the ground stay.
  // On a picture of its backdrop, the pictures are drawn as if at the
  // control's row in the device it is painted on (Qt's gradients round a
  // step apart from one row of the device to the next): the same pixels as
  // the control drawn in place; on a plain colour, at the device's top.
  struct track_pictures_t {
    int look = -1;
    int under_renders = -1;
    QRectF track;
    QRgb ground = 0;
    std::uint64_t ground_made = 0;
    int device_y = 0;
    // The control's logical resolution, which the frame takes on: its texts
    // are measured and drawn as on the control.
    int dpi_x = 0;
    int dpi_y = 0;
    // `bare` is the backdrop and the layer alone, under the column the bar
    // ends in.
    QImage full, empty, bare;
  };
  // The painter on the picture every bar puts its frame together in, at
  // least `device` pixels large, at that scale and resolution: a frame is
  // made anew at every paint, so one picture and one painter serve all the
  // bars (each of its own would hold its memory and a paint engine between
  // paints for nothing). Its device is that picture.
  static QPainter& frame_painter(const QSize& device, qreal dpr, int dpi_x, int dpi_y);
  // Whether the kept pictures are those of `track` on `ground` at the
  // device's row `device_y`, at the control's size and its device's pixel
  // ratio `dpr` (asked of the control once per paint).
  bool track_pictures_ready(const QRectF& track, const track_ground_t& ground, int device_y, qreal dpr) const;
  // The row of the device a paint of the control now goes to, where its top
  // lies.
  int device_row() const;
  // Draws the column `x` (device pixels) of `frame` as the bar ending in it
  // is drawn in place: the bare column, the bar and the glass.
  void paint_end_column(QImage& frame, int x, const QRectF& in);
  // Copies `frame` (the whole control) over `region` straight into the
  // backing store the control is being painted into, where that is a
  // picture of one of the 32-bit formats at the frame's scale: the same
  // pixels a painter would draw it as, without a painter begun on the
  // control. False where it did not (a grab, a scaled screen): the caller
  // draws it.
  bool copy_to_device(const QRegion& region, const QImage& frame);
  template <typename Under>
  void make_track_pictures(const QRectF& track, const track_ground_t& ground, int device_y, Under&& under);
  // The bar from 0 to f of the track's inside `in`.
  void paint_bar(QPainter& p, const QRectF& in, double f);

  // The ticks over a horizontal bar, for the look and the number of major
  // ticks they were worked out for.
  struct live_scale_t {
    int look = -1;
    int majors = -1;
    instr::scale_t scale;
  };

  // The ticks drawn over the kept pictures: `full` with every tick in the
  // colour it has over the bar, `empty` with every tick in either colour.
  // Each tick changes its own column and nothing else (checked when they are
  // made; else nothing is kept), so a tick over a column the frame took from
  // one of the pictures is that picture's column: drawing the ticks' lines
  // at every paint cost as much as the rest of the frame. Made at the third
  // paint with the same pictures and scale, not at every step of a drag of
  // the window's size.
  struct kept_ticks_t {
    int paints = 0;
    int look = -1;
    int majors = -1;
    QRectF in;
    bool usable = false;
    std::vector<int> columns;  // each tick's column, in the scale's order
    QImage full_over, empty_over, empty_under;
  };
  // The kept ticks for the ticks of `scale` along `in`, or null where
  // they are not (yet) kept.
  const kept_ticks_t* ready_kept_ticks(const QRectF& in, const instr::scale_t& scale, int majors);

 public:
  // Whether the ticks come from kept pictures where they can (false draws
  // them anew on every paint, for the tests to compare).
  static inline bool keep_ticks = true;
  // Whether a new value puts together only the columns it can change
  // (false puts all of each frame together, for the tests to compare).
  static inline bool narrow_values = true;
  // How many ticks the paints copied from the kept pictures (for the tests).
  long ticksCopied() const { return ticks_copied_; }
  // How many new values put together only the columns they could change
  // (for the tests).
  long framesNarrowed() const { return frames_narrowed_; }

 protected:
  ab_layer_t under_;
  track_pictures_t pictures_;
  kept_ticks_t kept_ticks_;
  long ticks_copied_ = 0;
  long frames_narrowed_ = 0;
  live_scale_t live_scale_;
  text_boxes_t text_boxes_;
  // What a frame is put together from besides the kept pictures' own
  // inputs: a frame made for one key shows the same pixels at a paint with
  // that key.
  struct frame_key_t {
    double value = 0;
    int look = -1;
    QSize size;
    int device_y = 0;
    QRgb ground = 0;
    std::uint64_t ground_made = 0;
    int under_renders = -1;
    qreal dpr = 0;
    bool operator==(const frame_key_t&) const = default;
  };
  frame_key_t frame_key(const track_ground_t& ground, int device_y, qreal dpr) const;
  // Whether two frames' keys differ in their value alone, if at all.
  static bool same_look(const frame_key_t& a, const frame_key_t& b);
  frame_key_t shown_key_;
  // What a frame put together shows, where it can be told from the next:
  // its key, the kept pictures it was made from, where the bar ends and the
  // texts.
  struct frame_layout_t {
    bool valid = false;
    frame_key_t key;
    std::uint64_t pictures = 0;
    double fraction = 0;
    int edge = 0;
    live_texts_t texts;
  };
  // Of the frame last put together, of next_frame_ and of shown_frame_.
  frame_layout_t built_layout_;
  frame_layout_t next_layout_;
  frame_layout_t shown_layout_;
  // The columns where next_frame_'s picture may differ from shown_frame_
  // (all of them where next_all_differ_): a new value narrowed to a few
  // columns first copies these from the shown frame, not the whole frame.
  widgets::column_spans_t next_differs_;
  bool next_all_differ_ = true;
  // The rectangles next_frame_ was asked to be shown in.
  std::vector<QRect> next_asked_;
  // Counts the kept pictures made (the frames' layouts name them).
  std::uint64_t pictures_made_ = 0;
  // The columns a new value at `f` ending in `edge`, with `texts`, can
  // change in the frame shown (of shown_layout_) and the rows they can
  // change in, or false where more may change (a text shown or hidden).
  bool narrowed_columns(double f, int edge, const live_texts_t& texts, const QRectF& in, const QImage& frame,
                        widgets::column_spans_t& columns, std::pair<int, int>& rows) const;
  // Whether the last frame put together was narrowed, and the rows
  // [first, end) its columns can change in: the track's inside and the old
  // and new texts' pixels (the bar, its glass and the ticks are drawn
  // within the track's inside). Only those rows are put together, copied
  // and compared: the others are the shown frame's.
  bool narrowed_now_ = false;
  std::pair<int, int> narrowed_rows_{0, 0};
  // The columns of the last narrowed frame (kept, not given memory anew at
  // every value).
  widgets::column_spans_t narrowed_spans_;
  // next_frame_ is left for no paint, and what it holds is not known.
  void drop_next_frame();
  track_ground_t ground_now();
  // The frame a new value put together, for the paint it asked for.
  struct next_frame_t {
    frame_key_t key;
    QImage image;
  };
  next_frame_t next_frame_;
  // What the window holds of the control, where its paints went straight to
  // the window's store from frames: a new value is compared with it.
  QImage shown_frame_;
  // Notes what a paint over `region` left in the window: `frame` there
  // where it went to the window's store, nothing known else.
  void note_shown(const QRegion& region, const QImage* frame);
  QString shown_value_;
  double shown_value_room_ = 0;
  // The last value text and the formatted value it was made of, for the
  // look it was made in: a reading shows the same text at several paints.
  struct value_text_t {
    int look = -1;
    QString formatted;
    QString text;
  };
  mutable value_text_t value_text_;
  QString name_;
  QFont bar_font_;
  int min_height_ = 0;
  QColor bar_color_{40, 170, 60};
  bool scale_visible_ = true;
};

// Bar instrument: horizontal when wider than high, else vertical.
class TAbBar : public ab_bar_base_t {
  Q_OBJECT
 public:
  explicit TAbBar(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {120, 28}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  QImage* frame_now(widgets::column_spans_t* narrowed = nullptr) override;

 private:
  // The track of a horizontal bar, and whether the scale fits beneath it.
  QRectF track(bool& scale_fits) const;
};

// Horizontal bar instrument with its scale beneath the bar.
class TAbHBar : public ab_bar_base_t {
  Q_OBJECT
 public:
  explicit TAbHBar(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {200, 40}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  QImage* frame_now(widgets::column_spans_t* narrowed = nullptr) override;

 private:
  // The track, and whether the scale fits beneath it; none where the
  // control is too small for one.
  std::optional<QRectF> track(bool& scale_below) const;
};

// Signal lamp with a caption beside it.
class TAbLED : public QWidget {
  Q_OBJECT
 public:
  explicit TAbLED(QWidget* parent = nullptr);
  ~TAbLED() override;

  bool isLit() const { return lit_; }
  void setLit(bool on);
  // While flashing, a lit lamp blinks at 8 Hz; an unlit one stays dark.
  bool isFlashing() const { return flashing_; }
  void setFlashing(bool on);
  // Whether the lamp shows its lit colour at this moment.
  bool showsLit() const;

  QString caption() const { return caption_; }
  void setCaption(const QString& s);
  QColor colorOn() const { return on_; }
  void setColorOn(const QColor& c);
  // Unlit colour; invalid means a dark shade of the lit colour.
  QColor colorOff() const;
  void setColorOff(const QColor& c);

  // Lamp size in pixels.
  int ledWidth() const { return led_w_; }
  int ledHeight() const { return led_h_; }
  void setLedWidth(int px);
  void setLedHeight(int px);
  void setLedSize(int w, int h);
  bool isRound() const { return round_; }
  void setRound(bool on);

  QSize sizeHint() const override;
  // How many paints put the last one back (for the tests).
  int paints_put_back() const { return memo_.replays(); }

 signals:
  void clicked();

 protected:
  // Paints the panel colour under the lamp itself where that is all the
  // panels would paint there (see backdrop.h).
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void on_flash(bool phase);
  QRectF lamp_rect() const;
  // What the lamp and its glow cover: all a blink repaints.
  QRect lamp_area() const;

  widgets::backdrop_t backdrop_;
  // The last paint, put back over the same pixels while the lamp looks the
  // same: a drag of the window's size repaints every lamp at every step.
  paint_memo_t memo_;
  QByteArray look_;
  bool lit_ = false;
  bool flashing_ = false;
  bool phase_ = true;
  bool pressed_ = false;
  bool round_ = false;
  QString caption_;
  QColor on_{255, 0, 0};
  QColor off_;
  int led_w_ = 15;
  int led_h_ = 15;
};

// Push button whose face colour shows a two-state condition.
class TAbColBitBtn : public QWidget {
  Q_OBJECT
 public:
  explicit TAbColBitBtn(QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  void setChecked(bool on);
  // Caption in each state; an empty one shows the other state's caption.
  QString offText() const { return off_text_; }
  void setOffText(const QString& s);
  QString onText() const { return on_text_; }
  void setOnText(const QString& s);
  QString shownText() const;
  QColor colorOn() const { return on_; }
  void setColorOn(const QColor& c);
  QColor colorOff() const { return off_; }
  void setColorOff(const QColor& c);

  QSize sizeHint() const override;
  // How many paints put the last one back (for the tests).
  int paints_put_back() const { return memo_.replays(); }
  // Where its paint lets what lies under it show: the face's corners, or
  // all of it when the face colour is not opaque.
  QRegion see_through() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;

 private:
  // The face's colour as drawn: by state, enabling and the mouse.
  QColor shown_face(bool down) const;

  bool checked_ = false;
  bool down_ = false;
  bool key_down_ = false;
  // The last paint, put back while the window's size is dragged, and the
  // look it was drawn in.
  // Its face's gradient runs down its height: its look holds the colours
  // it gives the rows where it lies.
  paint_memo_t memo_;
  QByteArray look_;
  QString off_text_;
  QString on_text_;
  QColor on_{90, 220, 90};
  QColor off_{200, 202, 206};
};

// Spin box for a number: an edit with up and down arrows.
class TAbNumSpin : public QWidget {
  Q_OBJECT
 public:
  explicit TAbNumSpin(QWidget* parent = nullptr);

  double value() const { return model_.value(); }
  void setValue(double v);
  double minValue() const { return model_.min_value(); }
  double maxValue() const { return model_.max_value(); }
  void setMinValue(double v);
  void setMaxValue(double v);
  void setLimits(double min_v, double max_v);
  double increment() const { return model_.increment(); }
  void setIncrement(double inc) { model_.set_increment(inc); }
  QString format() const { return QString::fromStdString(model_.format()); }
  void setFormat(const QString& f);
  // The formatted value the box shows when no entry is being typed.
  QString text() const { return QString::fromStdString(model_.text()); }
  // What the edit holds right now (an unfinished entry or the shown text).
  QString editText() const;
  // The value set lies beyond the limits; it is shown as it is, marked.
  bool outOfRange() const;
  QLineEdit* editor() const { return edit_; }
  // How many paints put the last one back (for the tests).
  int paints_put_back() const { return memo_.replays(); }
  // Where its paint lets what lies under it show: the box's corners.
  QRegion see_through() const;

  QSize sizeHint() const override;

 signals:
  void valueChanged(double value);
  void changed();
  void exited();
  void edited(double value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void changeEvent(QEvent*) override;
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  void announce(const instr::spin_events_t& ev);
  // As announce, for what the user did: also edited() when the text moved.
  void announce_edit(const instr::spin_events_t& ev);
  // One arrow step (+1 up, -1 down), taking a typed entry first.
  void stepBy(int direction);
  void show_text();
  bool commit_entry();
  QRectF arrow_rect(int direction) const;
  void on_repeat();

  instr::num_spin_model_t model_;
  QLineEdit* edit_ = nullptr;
  QTimer repeat_timer_;
  instr::auto_repeat_t repeat_;
  int held_dir_ = 0;
  bool marked_out_of_range_ = false;
  // The last paint, put back while the window's size is dragged, and the
  // look it was drawn in.
  // Its look holds the colours that the gradients running down it give the
  // rows where it lies.
  paint_memo_t memo_;
  QByteArray look_;
};

// Slide switch with its state text beside it.
class TAbToggleSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit TAbToggleSwitch(QWidget* parent = nullptr);

  bool isChecked() const { return checked_; }
  void setChecked(bool on);
  QString offText() const { return off_text_; }
  void setOffText(const QString& s);
  QString onText() const { return on_text_; }
  void setOnText(const QString& s);
  QString shownText() const { return checked_ ? on_text_ : off_text_; }
  QColor colorOn() const { return on_; }
  void setColorOn(const QColor& c);

  QSize sizeHint() const override;
  // How many paints put the last one back (for the tests).
  int paints_put_back() const { return memo_.replays(); }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void user_toggle();

  // The last paint, put back over the same pixels while the switch looks
  // the same: a drag of the window's size repaints every switch at every
  // step.
  paint_memo_t memo_;
  QByteArray look_;
  bool checked_ = false;
  bool pressed_ = false;
  QString off_text_ = "off";
  QString on_text_ = "on";
  QColor on_{60, 190, 70};
};

// Dial instruments share the fonts and the scale's division.
class ab_dial_base_t : public ab_ranged_base_t {
  Q_OBJECT
 public:
  ~ab_dial_base_t() override;
  // The digital reading: the formatted value without the unit.
  QString valueText() const { return formatted_value(); }

  QFont unitFont() const { return unit_font_; }
  void setUnitFont(const QFont& f);
  void setUnitFontHeight(int height);
  // Another typeface for the unit, its size left as it is (also the size the
  // dial picks itself while no font was set).
  void setUnitFontFamily(const QString& family);
  QFont scaleFont() const { return scale_font_; }
  void setScaleFont(const QFont& f);
  void setScaleFontHeight(int height);
  // The fonts the last paint drew the unit and the scale's numbers in.
  QFont shownUnitFont() const { return shown_unit_font_; }
  QFont shownScaleFont() const { return shown_scale_font_; }

  // Most major intervals of the scale; the steps are picked to be round.
  int maxMajorTicks() const { return max_major_; }
  void setMaxMajorTicks(int n);

  // Whether the reading's window comes from a kept picture where it can
  // (false draws it anew on every paint, for the tests to compare).
  static inline bool keep_reading_windows = true;
  // Likewise the needle (see needles_t).
  static inline bool keep_needles = true;
  // How many paints drew the needle as kept (for the tests).
  int needles_reused() const { return needles_reused_; }

 protected:
  explicit ab_dial_base_t(QWidget* parent);

  // The backdrop goes under the dial through the dial's own painter, not a
  // painter of its own made for it before each paint (a few thousand
  // instructions a paint, at every reading).
  bool paints_own_backdrop() const override { return backdrop_known(); }
  void paint_own_backdrop(QPainter& p, const QRegion& region) {
    if (paints_own_backdrop()) paint_backdrop(p, region);
  }

  // The face with its scale, and the glass over the needle.
  ab_layer_t under_;
  ab_layer_t over_;

  // The reading's window as drawn over the face, kept by its rectangle: the
  // window is as wide as the reading, whose width changes with few of its
  // values, and its three shaded rounded rectangles cost as much as the rest
  // of a new reading.
  struct readout_boxes_t {
    struct kept_t {
      QRectF box;
      QPoint at;
      QImage picture;
    };
    std::array<kept_t, 4> kept;
    std::size_t next = 0;
    qint64 under_key = 0;
  };
  // Draws the window `box` over the under layer from a kept picture of both;
  // false, with nothing drawn, where the layer is not the one on the device
  // as it is (the caller then draws the window itself).
  bool draw_readout_box(QPainter& p, const QRectF& box, const QRect& reach, const QString& layer_key);
  readout_boxes_t readout_boxes_;

  // The needle as drawn over the face in `reach`, kept by its angle: a
  // reading wanders among a few values at rest and a few dozen with the
  // engine running (the noise about a slowly moving mean), and filling the
  // needle and its shadow in bands costs several times as much as copying
  // the result. Only where the face covers what lies beneath it; a picture
  // is the needle's box, 15 to 20 kB on the readings page.
  struct needles_t {
    struct kept_t {
      double angle = 0;
      QRect reach;
      QString beneath;  // what lay under the needle besides the face
      QImage picture;   // the device's pixels in reach, needle drawn
      std::uint64_t used = 0;
    };
    std::array<kept_t, 64> kept;
    std::uint64_t clock = 0;
    qint64 under_key = 0;
    QPoint at;  // where the dial lies on the device
    QImage::Format format = QImage::Format_Invalid;
    // Per row of the under layer, the run of opaque pixels about the face's
    // middle column (first, last; empty when first > last).
    std::vector<std::pair<int, int>> opaque_rows;
  };
  // Draws the needle at `angle` inside `reach`: as kept, or through `draw`
  // (on `p`) and then kept where it can. False, with nothing drawn, where
  // the device is not a picture at whole pixels over the under layer as it
  // is (the caller then draws the needle itself). `body` (inside `reach`)
  // is where the needle and its shadow lie: a paint that drew all of it
  // keeps the needle, over nothing but the layer.
  bool draw_kept_needle(QPainter& p, double angle, const QRect& reach, const QRegion& body, const QString& beneath,
                        int middle_x, const QString& layer_key, const std::function<void(QPainter&)>& draw);
  needles_t needles_;
  int needles_reused_ = 0;
  // What a paint or a new value works out again and again while the size and
  // the look stay, and the reading's texts as shaped (in the source only).
  struct memo_t;
  std::unique_ptr<memo_t> memo_;
  memo_t& memo();


  QFont unit_font_;
  QFont scale_font_;
  QFont shown_unit_font_;
  QFont shown_scale_font_;
  // Until the program sets a font, the dial sizes its texts to itself.
  bool unit_font_set_ = false;
  bool scale_font_set_ = false;
  int max_major_ = 8;
};

// Round dial with a 270-degree scale.
class TAb270Meter : public ab_dial_base_t {
  Q_OBJECT
 public:
  explicit TAb270Meter(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {220, 200}; }
  // Needle angle in degrees, counter-clockwise from 3 o'clock.
  double needleAngle() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void value_moved(double old_value) override;
};

// Half-round dial with a 180-degree scale.
class TAb180Meter : public ab_dial_base_t {
  Q_OBJECT
 public:
  explicit TAb180Meter(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {217, 123}; }
  double needleAngle() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void value_moved(double old_value) override;
};

// Glass thermometer with a scale beside the column.
class TAbThermometer : public ab_dial_base_t {
  Q_OBJECT
 public:
  explicit TAbThermometer(QWidget* parent = nullptr);
  ~TAbThermometer() override;
  QSize sizeHint() const override { return {70, 200}; }
  QColor columnColor() const { return column_; }
  void setColumnColor(const QColor& c);
  // Where the parts lie (in the source only).
  struct layout_t;

 protected:
  void paintEvent(QPaintEvent*) override;
  // Repaints the rows the liquid's top moved through and the reading.
  void value_moved(double old_value) override;

 private:
  QColor column_{215, 25, 25};
  // The layout, kept while the size and the look stay: a new value needs it
  // twice (what to repaint, and the paint).
  struct kept_layout_t;
  std::unique_ptr<kept_layout_t> layout_;
  const layout_t& layout(bool shows_value);
};

// Horizontal slider with a scale; the value runs between value from and to.
class TAbHSlider : public QWidget {
  Q_OBJECT
 public:
  explicit TAbHSlider(QWidget* parent = nullptr);

  double value() const { return value_; }
  void setValue(double v);
  double valueFrom() const { return from_; }
  double valueTo() const { return to_; }
  void setValueFrom(double v) { setRange(v, to_); }
  void setValueTo(double v) { setRange(from_, v); }
  void setRange(double from, double to);
  // Steps of the arrow keys and of PgUp/PgDn; 0 means a hundredth and a tenth
  // of the range.
  double smallStep() const;
  void setSmallStep(double s) { small_step_ = s; }
  double pageStep() const;
  void setPageStep(double s) { page_step_ = s; }

  QFont scaleFont() const { return scale_font_; }
  void setScaleFont(const QFont& f);
  void setScaleFontHeight(int height);
  // Size of the slider knob and the gap of the outer bevel, in pixels.
  int buttonSize() const { return button_size_; }
  void setButtonSize(int px);
  int bevelSpacing() const { return bevel_; }
  void setBevelSpacing(int px);

  QSize sizeHint() const override { return {300, 46}; }

 signals:
  void valueChanged(double value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QRectF groove_rect() const;
  QRectF knob_rect() const;
  double value_at_x(double x) const;

  double value_ = 0;
  double from_ = 0;
  double to_ = 100;
  double small_step_ = 0;
  double page_step_ = 0;
  QFont scale_font_;
  int button_size_ = 26;
  int bevel_ = 4;
  bool dragging_ = false;
  double grab_offset_ = 0;
};

// Text label whose colour the program sets.
class TAbLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TAbLabel(QWidget* parent = nullptr);
  QColor textColor() const;
  void setTextColor(const QColor& c);
};

// Gradient background panel.
class TAbGradient : public QWidget {
  Q_OBJECT
 public:
  // Horizontal and vertical run from left/top; rectangle and ellipse run from
  // the edge (colour from) to the centre (colour to).
  enum class style_t { horizontal, vertical, rectangle, ellipse };

  explicit TAbGradient(QWidget* parent = nullptr);
  QColor colorFrom() const { return from_; }
  void setColorFrom(const QColor& c);
  QColor colorTo() const { return to_; }
  void setColorTo(const QColor& c);
  style_t gradientStyle() const { return style_; }
  void setGradientStyle(style_t s);
  // What its paint draws, in its own coordinates, on any painter (a control
  // over it painting it as its backdrop).
  void paint_gradient(QPainter& p) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor from_{0, 255, 128};
  QColor to_{255, 255, 255};
  style_t style_ = style_t::horizontal;
};
