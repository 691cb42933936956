#include "widgets/colors.h"

#include <QGuiApplication>
#include <QPalette>

QColor to_qcolor(tcolor c) {
  if (c & 0x80000000u) {
    const QPalette pal = QGuiApplication::palette();
    switch (c & 0xFFu) {
      case 2:  // active caption: the colour the platform marks active things with
      case 13:
        return pal.color(QPalette::Active, QPalette::Highlight);
      case 5:
        return pal.color(QPalette::Active, QPalette::Base);
      case 8:
        return pal.color(QPalette::Active, QPalette::WindowText);
      case 14:
        return pal.color(QPalette::Active, QPalette::HighlightedText);
      case 15:
        return pal.color(QPalette::Active, QPalette::Button);
      default:
        return pal.color(QPalette::Active, QPalette::Window);
    }
  }
  return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

tcolor to_tcolor(const QColor& c) { return rgb_color(c.red(), c.green(), c.blue()); }
