/*
 * Draws centred single-line texts from a small list of finished layouts, so a repeated text skips
 * shaping. Each draw looks for an entry with the same text, font, resolution and direction, builds
 * one if there is none, and then either draws its line or hands the text to drawText. A counter
 * stamped on the entries decides which one makes room when the list is full.
 */
#include "widgets/kept_text.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

// Texts drawText lays out as more than one plain line, or marks.
bool plain_line(const QString& text) {
  for (const QChar c : text)
    if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      return false;
  return !text.isEmpty();
}

}  // namespace

void kept_texts_t::draw_centred(QPainter& p, const QRectF& rect, const QString& text) {
  if (!plain_line(text) || !p.device()) {
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  const QFont& font = p.font();
  const int dpi = p.device()->logicalDpiY();
  const Qt::LayoutDirection direction = p.layoutDirection();
  ++clock_;
  auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const kept_t& k) {
    // Everything that shapes the line must be compared here. The pen is left out because it is
    // applied only when the line is drawn.
    return k.text == text && k.dpi == dpi && k.direction == direction && k.font == font;
  });
  if (kept != kept_.end()) {
    ++reused_;
  } else {
    if (kept_.size() < capacity_) {
      kept = kept_.emplace(kept_.end());
    } else {
      // The list is full: the entry drawn longest ago is overwritten, all its key fields included.
      kept = std::min_element(kept_.begin(), kept_.end(),
                              [](const kept_t& a, const kept_t& b) { return a.used < b.used; });
    }
    kept->text = text;
    kept->font = font;
    kept->dpi = dpi;
    kept->direction = direction;
    // As drawText lays a line out: left aligned in the painter's direction,
    // trailing spaces counted, on a line as wide as it may be, at the top.
    kept->layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    kept->layout->setTextOption(option);
    // Without this the layout drops most of its shaping at endLayout, and later draws would have
    // to redo it.
    kept->layout->setCacheEnabled(true);
    kept->layout->beginLayout();
    QTextLine line = kept->layout->createLine();
    if (line.isValid()) {
      line.setLineWidth(0x01000000);
      line.setPosition(QPointF(0, 0));
    }
    const bool one_line = line.isValid() && !kept->layout->createLine().isValid();
    kept->layout->endLayout();
    if (!one_line) {
      // The entry stays without a layout, so the next draw of this text finds it and goes straight
      // to drawText.
      kept->layout.reset();
    } else {
      line = kept->layout->lineAt(0);
      kept->width = line.naturalTextWidth();
      // drawText centres the line's height before it is rounded up.
      kept->height = line.ascent() + line.descent();
    }
  }
  kept->used = clock_;
  const double yoff = (rect.height() - kept->height) / 2;
  if (!kept->layout || !rect.contains(QRectF(rect.x() + (rect.width() - kept->width) / 2, rect.y() + yoff,
                                             kept->width, kept->height))) {
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  const QTextLine line = kept->layout->lineAt(0);
  line.draw(&p, QPointF(rect.x() + (rect.width() - line.horizontalAdvance()) / 2, rect.y() + yoff));
}
