// Shared pieces of the instrument controls: sectors, fonts given as pixel
// heights, the 8 Hz flash clock and the drawing of bezels, lamps and glass.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

#include "widgets/instrument_logic.h"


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
//
// A window that repaints at a steady poll steps the clock from its poll
// (step()): the flash then turns at each step, and the lamps repaint in the
// poll's own flush instead of flushing the window again between polls. The
// clock's own timer keeps the flash going where no step comes (no window
// polls, or its poll stops for a while).
class ab_flash_clock_t : public QObject {
  Q_OBJECT
 public:
  static ab_flash_clock_t& instance();
  bool phase_lit() const { return phase_; }
  bool running() const { return timer_.isActive(); }
  void subscribe();
  void unsubscribe();
  // Turns the flash, from the poll of the window that shows the lamps.
  void step();
  // How long after the last step the clock's own timer takes over again: a
  // few poll periods.
  static constexpr int stepped_lapse_ms = 300;

 signals:
  void phase_changed(bool lit);

 private:
  ab_flash_clock_t();
  void on_timer();

  QTimer timer_;
  QElapsedTimer since_;
  QElapsedTimer stepped_;  // since the last step; invalid before one
  bool phase_ = true;
  int listeners_ = 0;
};

// Draws `image` (all of it) into `target`, in bands a few pixel rows high:
// Qt hands every blend of more than about a hundred spans (rows of a clipped
// or stretched picture) to its painting thread pool, and waking those threads
// costs far more than blending a picture the size of a control. A clip of
// several rectangles side by side makes several spans of each row: the
// caller then asks for fewer rows per band.
constexpr int ab_blit_band_rows = 24;
void ab_blit(QPainter& p, const QRectF& target, const QImage& image, int band_rows = ab_blit_band_rows);

namespace ab_paint {

// Fills `polygon` (in the painter's coordinates) with `brush`, for shapes
// drawn on every frame: as with ab_blit, a fill of more than about a hundred
// spans goes to Qt's painting thread pool, and waking it costs more than the
// fill. So the shape is cut, in device pixels, into bands of a few rows, each
// filled on its own; a band in which it would still make too many spans (a
// needle lying almost flat) is cut again, into fewer rows and at last a row
// into pieces. The cuts lie on pixel edges, so a pixel gets its coverage from
// one piece alone; along a cut an edge is laid out from the cut point, and a
// pixel's coverage may round a few steps of 255 apart from the whole fill's.
// Filled whole where the device's pixels are not logical pixels. Returns how
// many fills it took.
int fill_in_bands(QPainter& p, const QPolygonF& polygon, const QBrush& brush);

// Runs `draw` once for each band of a few device rows across `bounds` (in the
// painter's coordinates), with the painter clipped to that band: the pixels
// are those of one run unclipped (a band's clip only leaves out rows, it does
// not move an edge), and no fill of a band has the spans that send it to Qt's
// painting threads. For shapes drawn on every frame that fill_in_bands cannot
// cut exactly (ellipses, rectangles with fractional edges). Runs `draw` once,
// unclipped, where a band would not lie on whole device pixels. Returns how
// many times it ran `draw`.
int draw_in_bands(QPainter& p, const QRectF& bounds, const std::function<void(QPainter&)>& draw);

}  // namespace ab_paint

// A picture of the parts of a control that do not move with its value
// (housing, face, scale, glass), kept between paints: a live reading repaints
// only what it moves, and the large antialiased fills that Qt spreads over
// its painting thread pool run once per size or design change.
class ab_layer_t {
 public:
  ab_layer_t() = default;
  ab_layer_t(const ab_layer_t&) = delete;
  ab_layer_t& operator=(const ab_layer_t&) = delete;
  ~ab_layer_t() {
    if (redraw_pending_) --pending_;
  }
  // Draws the layer over the whole widget: the kept picture when `key` and the
  // widget's size are those it was drawn for, else a new one through
  // `paint`(QPainter&) (set up as a painter on the widget would be).
  // While the window is being dragged to a new size the widget's size
  // changes on every step: a layer drawn moments ago is then stretched to the
  // new size and drawn anew once the size has held still for a moment (or at
  // the latest every few steps), so a drag does not redraw every dial on every
  // step. A change of look is drawn anew at once.
  template <typename Paint>
  void draw(QPainter& p, QWidget& w, const QString& key, Paint&& paint) {
    if (!valid(w, key)) {
      if (stretch(p, w, key)) return;
      {
        QPainter ip(&begin(w, key));
        prepare(ip, w);
        paint(ip);
      }
      // A picture keeps the paint engine it was drawn with (a few KB) for
      // as long as it lives; the kept copy has none, and is only ever
      // blended.
      image_ = image_.copy();
    }
    ab_blit(p, QRectF(QPointF(0, 0), QSizeF(w.size())), image_);
  }
  // Whether the kept picture is the one `draw` would draw now, unstretched.
  bool ready(const QWidget& w, const QString& key) const { return valid(w, key); }
  // The same, for a widget whose device has the pixel ratio `dpr`.
  bool ready(const QWidget& w, const QString& key, qreal dpr) const { return valid(w, key, dpr); }
  // The kept picture (null before the first draw; stretched or stale when
  // not ready()).
  const QImage& image() const { return image_; }
  // How many times the picture was drawn anew (for the tests).
  int renders() const { return renders_; }
  // Layers of every control that are shown stretched and wait to be drawn
  // sharp (the tests wait for none before they count repaints).
  static int redraws_pending() { return pending_; }
  // While the size keeps changing, a sharp picture at most every recent_ms,
  // and settle_ms after the last change. An instruction profiler, whose
  // every step of a drag takes longer than a hand's, sets them longer so
  // that its steps redraw as a real drag's do.
  struct pace_t {
    qint64 recent_ms;
    int settle_ms;
  };
  static inline pace_t pace{250, 120};

 private:
  bool valid(const QWidget& w, const QString& key) const { return valid(w, key, w.devicePixelRatioF()); }
  bool valid(const QWidget& w, const QString& key, qreal dpr) const;
  // Draws the kept picture stretched when only the size changed and the
  // picture is recent; schedules the sharp one. False when it did not.
  bool stretch(QPainter& p, QWidget& w, const QString& key);
  QImage& begin(const QWidget& w, const QString& key);
  static void prepare(QPainter& p, const QWidget& w);

  QImage image_;
  QString key_;
  QElapsedTimer drawn_;
  bool redraw_pending_ = false;
  int renders_ = 0;
  static inline int pending_ = 0;
};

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
// The gradients that run straight down in sunken (its inner shadow) and
// raised (the face), for add_gradient_rows (widgets/paint_memo.h).
QLinearGradient sunken_shadow(const QRectF& r);
QLinearGradient raised_face(const QRectF& r, const QColor& face, bool down);
// Where raised or sunken, drawn over whole pixels `r` with an opaque face and
// a corner radius up to `radius`, let what lies under them show: the
// antialiased corners, a square of a few pixels in each. Everywhere else
// their paint is opaque.
QRegion rounded_see_through(const QRect& r, double radius);
// Glass reflection over a dial face.
void glass(QPainter& p, const QRectF& face, bool round);
// Signal lamp in `r` of colour `on`: lit glows, unlit shows `off`.
void lamp(QPainter& p, const QRectF& r, const QColor& on, const QColor& off, bool lit,
          bool round);
// Text with a one-pixel light halo so that it reads on any bar colour, in
// `at`: its bounding rectangle (QPainter::boundingRect of it in the
// painter's font), which the caller already has.
void halo_text_at(QPainter& p, const QRectF& at, const QString& text, const QColor& color,
                  const QColor& halo);

// What a halo text's picture depends on besides the text: the painter's font
// and device and the two colours. A control that draws a text at every paint
// finds it once (whenever its font, look or screen may have changed) and
// keeps it: asking the device and the font for it again cost more than
// drawing the kept picture.
struct halo_style_t {
  QFont font;
  QString font_key;
  double ascent = 0;
  double height = 0;
  double halo_w = 0;
  QColor color;
  QColor halo;
  qreal dpr = 1;
  int dpi_x = 96;
  int dpi_y = 96;
  std::size_t hash = 0;  // of all the above that the picture's key holds
};
// The style of `p` as it stands (its font as set) with the two colours.
halo_style_t halo_style(const QPainter& p, const QColor& color, const QColor& halo);
// halo_text_at in a kept style: the same picture, from the same cache.
void halo_text_at(QPainter& p, const halo_style_t& style, const QRectF& at, const QString& text);
// The pixels halo_text_at(p, style, at, text) draws over, in the painter's
// logical pixels (empty where it draws nothing): how far the halo reaches
// past the text. The text's picture is made and kept where it is not yet.
QRect halo_text_reach(const halo_style_t& style, const QRectF& at, const QString& text);

// What the kept halo pictures hold now: the memory of their pixels (packed
// or not), and what their pixels take as colour pixels.
struct halo_memory_t {
  std::size_t kept_bytes = 0;
  std::size_t colour_bytes = 0;
};
halo_memory_t halo_pictures_memory();

// How many new texts' pictures were made from their glyphs' kept outlines,
// and how many the whole way (a text whose glyphs could not be laid out
// so), since the start.
struct halo_made_t {
  long from_glyphs = 0;
  long whole = 0;
};
halo_made_t halo_pictures_made();

}  // namespace ab_paint
