// A text in the room a control gives it: the size in pixels a font draws
// at, and a value too wide for its box shown as the plain out-of-range mark.
#pragma once

#include <QFont>
#include <QFontInfo>
#include <QString>

namespace text_fit {

// The font's size in pixels, for a font set in points too.
inline int pixel_size(const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize(); }

// `text` where it fits `width` as `width_of` measures it; otherwise the
// out-of-range mark "###", as much of it as fits, never a piece of the
// value that would read as another value.
template <class Measure>
QString value_or_mark(const QString& text, double width, Measure width_of) {
  if (width_of(text) <= width) return text;
  QString mark = QStringLiteral("###");
  while (mark.size() > 1 && width_of(mark) > width) mark.chop(1);
  return mark;
}

}  // namespace text_fit
