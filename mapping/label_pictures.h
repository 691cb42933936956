// A graph's scale labels, drawn again at every paint while the graph's
// window follows the engine: the same few texts in the same font and
// colours, at places that move. Each text's picture on white is kept, with
// its width, and copied wherever the picture it goes onto is still white
// all over where the text would touch it: drawing the text there would
// leave those very pixels, as text drawn at whole pixels looks the same
// wherever it stands. Elsewhere (over a line, another label, the picture's
// edge) the text is drawn. Qt Gui only.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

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
  // How many labels were copied rather than drawn (for the tests).
  int copied() const { return copied_; }
  void clear();

 private:
  struct picture_t {
    QImage image;  // the text on white, Format_RGB32
    QRect ink;     // what the text touches in `image`, with a pixel around
    QPoint at;     // where the text's top-left corner lies in `image`
  };
  // Lets the kept pictures and widths go when the painter's font or hints
  // are not those they were made with.
  void hold_to(QPainter& p);
  picture_t make(QPainter& p, const QString& s, const QColor& colour) const;
  // The kept picture of `s` in `colour`, made when there is none.
  const picture_t& picture(QPainter& p, const QString& s, const QColor& colour);

  QString font_;
  int hints_ = -1;
  QHash<QString, int> widths_;
  QHash<QString, picture_t> pictures_;  // by colour and text
  int copied_ = 0;
};
