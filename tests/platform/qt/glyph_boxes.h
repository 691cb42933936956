// Counting the characters a font cannot draw, for the tests of Thai texts.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

// How many characters of `text` `font` draws as the empty box (glyph 0),
// after Qt's fallback to other families.
inline int boxes_in(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int boxes = 0;
  for (const QGlyphRun& run : layout.glyphRuns())
    for (const quint32 g : run.glyphIndexes()) boxes += g == 0 ? 1 : 0;
  return boxes;
}
