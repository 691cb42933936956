// A short line of text drawn centred in a rectangle, its shaping kept.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

// Draws a line as QPainter::drawText(rect, Qt::AlignCenter, text) draws it,
// pixel for pixel, in the painter's font and pen, keeping the line shaped
// for the texts it drew of late: a live reading comes back to a few dozen
// texts, and shaping one anew costs more than drawing it. A text it cannot
// draw so (more than a plain line, or one wider or taller than the
// rectangle, which drawText clips) goes to drawText.
class kept_texts_t {
 public:
  explicit kept_texts_t(std::size_t capacity = 32) : capacity_(capacity) {}
  void draw_centred(QPainter& p, const QRectF& rect, const QString& text);
  // How many draws found their text shaped (for the tests).
  int reused() const { return reused_; }

 private:
  struct kept_t {
    QString text;
    QFont font;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> layout;
    double width = 0, height = 0;  // the line's natural width and its height unrounded
    std::uint64_t used = 0;
  };
  std::size_t capacity_;
  std::vector<kept_t> kept_;
  std::uint64_t clock_ = 0;
  int reused_ = 0;
};
