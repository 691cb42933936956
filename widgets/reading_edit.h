// An edit that shows a live reading: set at every poll, to texts it comes
// back to again and again (a trim of one byte has a few hundred at most).
// While nobody works in it, each text it has shown is painted again from
// the pixels its own paint left on the window, not laid out and drawn anew:
// that layout was most of the edit's paint. Where it does not lie opaque on
// a plain colour (on a tab's page, in a group box), the panels under it
// show through its corners: only the pixels inside its frame, which its
// panel covers whatever lies under it, are taken from the pictures.
//
// A read-only edit that shows a reading from its pictures keeps the text
// and hands it to the line edit only when something needs the line: a paint
// of Qt's own, an event that works the line (keys, the mouse, the focus, a
// menu), a call of the line edit's that TCustomEdit takes it over for.
// Setting the text laid it out anew, most of a new reading's cost. It is
// only held where nobody listens for the line edit's changes, and handed
// over without a word: the changes were shown as they came.
#pragma once

#include <QCache>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QSet>
#include <QSize>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "widgets/edit.h"

class QStyle;

class TReadingEdit : public TEdit {
  Q_OBJECT
 public:
  explicit TReadingEdit(QWidget* parent = nullptr);

  // A new reading repaints only the pixels in which its kept picture and the
  // one the window shows differ, where both are kept; else the whole edit.
  void setLiveText(const QString& text) override;

  // How many paints were served from a kept picture, and how many of them
  // copied it straight into the backing store (for the tests).
  int kept_paints() const { return kept_paints_; }
  int copied_paints() const { return copied_paints_; }
  // Whether the text shown is held, not handed to the line edit (for the
  // tests).
  bool holds_text() const { return held_.has_value(); }
  // Whether the edit lays its texts out without shaping them (for the tests).
  bool lays_out_unshaped() const { return font().styleStrategy() & QFont::PreferNoShaping; }

 protected:
  bool event(QEvent* e) override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;
  void paintEvent(QPaintEvent* e) override;
  const QString* held_text() const override { return held_ ? &*held_ : nullptr; }
  void give_text() override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // All an idle edit's pixels are drawn from besides its text.
  struct look_t {
    QSize size;
    qreal dpr = 1;
    qint64 palette = 0;
    QFont font;
    const QStyle* style = nullptr;
    int state = 0;
    int alignment = 0;
    int direction = 0;
    QMargins text_margins;
    bool frame = true;
    QRgb ground = 0;
    bool opaque = true;  // on the plain ground, else on what its parents paint
    bool operator==(const look_t&) const = default;
  };
  // The look while nobody works in the edit (no focus, no selection, the
  // cursor at the end, nothing masked or hidden), and it lies opaque on a
  // plain colour or its panel covers all inside its frame; none otherwise,
  // and the edit paints as Qt's own.
  std::optional<look_t> idle_look() const;
  // Where the text is drawn (Qt's own paint clips it there): the pixels
  // that tell one text's picture from another's.
  QRect inside() const;
  // The state the style paints the frame in, and the inside, as they were
  // at the last event that could change them (or the margins or the frame
  // set since, which come without one): the style's option took much of a
  // reading's time.
  struct framed_t {
    std::uint64_t events = 0;
    QMargins margins;
    bool frame = true;
    int state = 0;
    QRect inside;
  };
  const framed_t& framed() const;
  mutable std::optional<framed_t> framed_;
  // Events that could change the look, counted.
  std::uint64_t events_ = 0;
  // The pixels of a picture that hold for the look: all of them on the
  // plain ground, else those inside the frame.
  QRect kept_area(const look_t& look) const { return look.opaque ? rect() : inside(); }
  // Whether the style's panel paints all inside the frame opaquely, so that
  // nothing under the edit shows there: found by painting it over black and
  // over white, once for a look.
  bool panel_covers_inside(const look_t& look) const;
  mutable std::optional<std::pair<look_t, bool>> covers_;
  // Whether the text fits the edit with room to spare: where it does not,
  // where it is scrolled to depends on where the cursor went before.
  bool fits(const QString& text) const;
  // The edit's pixels just painted, as the window holds them (null where
  // they cannot be read back).
  QImage painted_pixels();

  // Every text set lays the line out anew, and shaping it was most of a
  // reading's setText. A reading's figures come out of the font without
  // shaping exactly as with it in the usual fonts, so the edit takes its
  // font with the no-shaping strategy; each text is checked before it is
  // first painted, and one that lays out otherwise unshaped (a ligature, a
  // kerned pair, a script that needs shaping) gives the font its shaping
  // back until the font changes. Not before the edit is first shown.
  void take_unshaped_font();
  void paint_as_qt(QPaintEvent* e);
  static bool same_unshaped(const QFont& font, const QString& text, Qt::LayoutDirection direction);
  void set_strategy(bool unshaped);
  bool shaping_needed_ = false;
  bool setting_font_ = false;
  bool shown_ = false;
  // The texts found to come out alike unshaped in the font: a reading
  // comes back to a few hundred, more than the pictures kept.
  QSet<QString> checked_texts_;

  // A kept picture that can be compared and copied: of the whole edit, at
  // a pixel ratio of 1, in 32-bit pixels.
  bool usable(const QImage* picture) const;

  // Whether the coming paint goes to the window's own store (not a grab).
  bool paints_to_window();

  // Whether a new text may be held: nothing listens for the line edit's
  // changes and it holds nothing setText would clear.
  bool may_hold();
  // The text shown, not yet the line edit's.
  std::optional<QString> held_;
  // Connections to the line edit's changes besides TCustomEdit's own
  // (counting them through QObject at every reading cost more than the
  // rest of it); -1 where they are to be counted anew.
  int listeners_ = 0;
  static bool tells_changes(const QMetaMethod& signal);

  // Where the pictures of two texts differ, for the last few pairs: a
  // reading goes back and forth between a few neighbours.
  struct changed_pair_t {
    QString from, to;
    QRegion changed;
  };
  std::array<changed_pair_t, 8> changed_pairs_;
  std::size_t next_pair_ = 0;
  QRegion changed_between(const QString& from, const QImage& was, const QString& to, const QImage& is);

  std::optional<look_t> look_;
  // The text whose picture the window holds of the whole edit, where known.
  std::optional<QString> shown_text_;
  // By text; a null picture for a text that does not fit.
  QCache<QString, QImage> pictures_;
  int kept_paints_ = 0;
  int copied_paints_ = 0;
};
