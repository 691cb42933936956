// Shared pieces of the instrument controls: sectors, fonts given as pixel
// heights, the 8 Hz flash clock and the drawing of bezels, lamps and glass.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QTimer>

#include <vector>

#include "widgets/instrument_logic.h"

class QWidget;

// A coloured sector of an instrument's scale, in digits of 0 .. 1000 over the
// value range (0 = the range's start, 1000 = its end), both ends inclusive.
struct ab_sector_t {
  int from_digit = 0;
  int to_digit = 1000;
  QColor color;
};

// `base` with its size given as a window-style font height: positive is the
// line height in pixels, negative the character height, 0 the default size of
// `fallback` (the control's own font).
QFont ab_font_with_height(const QFont& base, int height, const QFont& fallback);

// One clock for every flashing control, so that they blink together. Lives on
// the window thread; runs only while a control listens.
class ab_flash_clock_t : public QObject {
  Q_OBJECT
 public:
  static ab_flash_clock_t& instance();
  bool phase_lit() const { return phase_; }
  bool running() const { return timer_.isActive(); }
  void subscribe();
  void unsubscribe();

 signals:
  void phase_changed(bool lit);

 private:
  ab_flash_clock_t();
  void on_timer();

  QTimer timer_;
  QElapsedTimer since_;
  bool phase_ = true;
  int listeners_ = 0;
};

// A picture of the parts of a control that do not move with its value
// (housing, face, scale, glass), kept between paints: a live reading repaints
// only what it moves, and the large antialiased fills that Qt spreads over
// its painting thread pool run once per size or design change.
class ab_layer_t {
 public:
  // Draws the layer over the whole widget: the kept picture when `key` and the
  // widget's size are those it was drawn for, else a new one through
  // `paint`(QPainter&) (set up as a painter on the widget would be).
  template <typename Paint>
  void draw(QPainter& p, const QWidget& w, const QString& key, Paint&& paint) {
    if (!valid(w, key)) {
      QPainter ip(&begin(w, key));
      prepare(ip, w);
      paint(ip);
    }
    p.drawImage(QPoint(0, 0), image_);
  }
  // How many times the picture was drawn anew (for the tests).
  int renders() const { return renders_; }

 private:
  bool valid(const QWidget& w, const QString& key) const;
  QImage& begin(const QWidget& w, const QString& key);
  static void prepare(QPainter& p, const QWidget& w);

  QImage image_;
  QString key_;
  int renders_ = 0;
};

// Key text of the look of a ranged control: range, unit and sectors.
QString ab_look_key(double from, double to, const QString& unit,
                    const std::vector<ab_sector_t>& sectors);

namespace ab_paint {

// Darker or lighter shade of `c` by `factor` (0 .. 1 towards black or white).
QColor shade(const QColor& c, double factor);
QColor tint(const QColor& c, double factor);

// Round metal bezel filling `r` (a square); returns the inner face circle.
QRectF round_bezel(QPainter& p, const QRectF& r);
// Rounded metal housing; returns the inner face rectangle.
QRectF housing(QPainter& p, const QRectF& r, double radius);
// The faces round_bezel and housing return, without drawing.
QRectF round_bezel_face(const QRectF& r);
QRectF housing_face(const QRectF& r, double radius);
// Sunken groove (bar tracks, edit fields): dark top-left, light bottom-right.
void sunken(QPainter& p, const QRectF& r, double radius, const QColor& fill);
// Raised button face; `down` draws it pressed in.
void raised(QPainter& p, const QRectF& r, double radius, const QColor& face, bool down);
// Glass reflection over a dial face.
void glass(QPainter& p, const QRectF& face, bool round);
// Signal lamp in `r` of colour `on`: lit glows, unlit shows `off`.
void lamp(QPainter& p, const QRectF& r, const QColor& on, const QColor& off, bool lit,
          bool round);
// Text with a one-pixel light halo so that it reads on any bar colour.
void halo_text(QPainter& p, const QRectF& r, int flags, const QString& text,
               const QColor& color, const QColor& halo);

}  // namespace ab_paint
