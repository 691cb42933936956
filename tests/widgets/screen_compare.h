// What a window shows against what a whole repaint of it draws: how the
// tests see that partial repaints left the screen as it should be.
#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <string>

// What the window shows: the pixels its repaints left in its own backing
// store, which the display only copies. Read from the screen instead, any
// other window over it would be judged too.
inline QImage shown_by(QWidget& window) {
  const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
  if (!store) return {};
  return store->copy(QRect(QPoint(0, 0), window.size()));
}

// The first pixel where the window and a whole repaint differ, or "" when
// they agree.
inline std::string first_difference(QWidget& window) {
  const QImage shown = shown_by(window).convertToFormat(QImage::Format_RGB32);
  if (shown.isNull()) return "no backing store to read";
  const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (whole.size() != shown.size()) return "sizes differ";
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if ((whole.pixel(x, y) | 0xFF000000u) != (shown.pixel(x, y) | 0xFF000000u))
        return "at " + std::to_string(x) + "," + std::to_string(y);
  return {};
}
