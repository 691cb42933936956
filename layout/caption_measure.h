// Text measures the caption fit asks for at every step of a drag of the
// window, remembered by what they depend on: shaping a text costs far more
// than finding it again. Emptied when the application is made anew or its
// fonts change (a font added or removed may measure a text anew).
#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QString;

// As QFontMetrics(f).size(flags, text).width().
int measured_text_width(const QFont& f, int flags, const QString& text);

// As QFontMetrics(f).boundingRect(box, alignment, text) for a text that is
// not wrapped: the text is measured once per font, alignment and text and
// then placed in any box, as the box's size and place move the text's box
// but never its size.
QRect placed_text_box(const QFont& f, const QRect& box, int alignment, const QString& text);

// The size `text` takes wrapped at word breaks in `width` pixels, centred:
// as QFontMetrics(f).boundingRect(QRect(0, 0, width, 1 << 16),
// Qt::AlignCenter | Qt::TextWordWrap, text).size().
QSize wrapped_text_size(const QFont& f, const QString& text, int width);
