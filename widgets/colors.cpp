#include "widgets/colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

namespace {

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(tcolor c) {
  const auto linear = [](tcolor channel) {
    const double v = static_cast<double>(channel & 0xFFu) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c) + 0.7152 * linear(c >> 8) + 0.0722 * linear(c >> 16);
}

}  // namespace

double contrast_ratio(tcolor a, tcolor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

tcolor live_mark_color(tcolor cell) {
  // Of lime and black, one always reads: their ratios to any colour multiply
  // to lime's ratio to black, over 15, so the larger is at least its root.
  return contrast_ratio(clLime, cell) >= readable_contrast ? clLime : clBlack;
}

void set_text_colour(QWidget& w, const QColor& c) {
  QPalette pal = w.palette();
  // Placeholder text at half the colour's opacity, as the style sheet has it.
  QColor placeholder = c;
  placeholder.setAlpha((c.alpha() + 1) / 2);
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
    for (const QPalette::ColorRole r : {QPalette::ButtonText, w.foregroundRole(), QPalette::WindowText, QPalette::Text})
      pal.setColor(g, r, c);
    pal.setColor(g, QPalette::PlaceholderText, placeholder);
  }
  w.setPalette(pal);
}
