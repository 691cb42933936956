// A graph's scale labels, drawn again at every paint while the graph's
// window follows the engine: the same few texts in the same font and
// colours, at places that move. Each text's picture on white is kept, with
// its width, and copied wherever the picture it goes onto is still white
// all over where the text would touch it (past the picture's edges it
// touches nothing): drawing the text there would leave those very pixels,
// as text drawn at whole pixels looks the same wherever it stands.
// Elsewhere (over a line, a frame or another label) the text is drawn, and
// for a few such grounds what it left is kept and copied where the same
// ground comes again. Qt Gui only.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class label_pictures_t {
 public:
  // The width of `s` in the painter's font.
  int width(QPainter& p, const QString& s);
  // `s` in `colour` with its top-left corner at (x, y), as
  // p.drawText(x, y + ascent, s) with that pen draws it; the pen is left so.
  void draw(QPainter& p, int x, int y, const QString& s, const QColor& colour);
  // Every pixel that `s` in `colour` with its top-left corner at (x, y) may
  // touch, drawn or copied: its picture's ink (empty when it has none), or
  // a wide box round it when its letters reach out of the picture.
  QRect reach(QPainter& p, int x, int y, const QString& s, const QColor& colour);
  // `s`, then `after` right after it (further by the width of `s`): as the
  // two draws, from one picture of both, as a unit beside its figure may
  // reach into the figure's rectangle.
  void draw(QPainter& p, int x, int y, const QString& s, const QColor& colour, const QString& after,
            const QColor& after_colour);
  // How many labels were copied rather than drawn (for the tests).
  int copied() const { return copied_; }
  void clear();

 private:
  // The pixels under a text's ink (`part` of it, the rest being off the
  // picture) before and after the text was drawn there.
  struct ground_t {
    QRect part;  // in the picture's coordinates
    QImage under, over;
  };
  struct picture_t {
    QImage image;  // the text on white, Format_RGB32
    QRect ink;     // the bounds of what the text touches in `image`
    QPoint at;     // where the text's top-left corner lies in `image`
    std::vector<ground_t> grounds;
  };
  // Lets the kept pictures and widths go when the painter's font or hints
  // are not those they were made with.
  void hold_to(QPainter& p);
  // The texts of a picture and their colours (`after` empty: one text).
  struct texts_t {
    QString s, after;
    QRgb colour = 0, after_colour = 0;
    bool operator==(const texts_t&) const = default;
    friend size_t qHash(const texts_t& t, size_t seed = 0) {
      return qHashMulti(seed, t.s, t.after, t.colour, t.after_colour);
    }
  };
  // The texts on white, the second `gap` to the right of the first.
  static void write(QPainter& q, int x, int y, const texts_t& t, int gap);
  picture_t make(QPainter& p, const texts_t& t);
  // The kept picture of the texts, made when there is none.
  picture_t& picture(QPainter& p, const texts_t& t);

  QString font_;
  int hints_ = -1;
  QHash<QString, int> widths_;
  QHash<texts_t, picture_t> pictures_;
  int copied_ = 0;
};
