/*
 * Draws the button in two passes, the style's frame without a caption and then the wrapped text,
 * and hints at a narrower, taller shape.
 */
#include "diag/wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "layout/caption_fit.h"

wrap_button_t::wrap_button_t(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Fitted to a language's longer caption by its font only, never wider.
  set_wrapping_caption(this);
}

QSize wrap_button_t::sizeHint() const {
  // Half the one-line width with room for two lines: a hint of 200 by 24 becomes 116 by 48.
  const QSize one = QPushButton::sizeHint();
  return {one.width() / 2 + 16, one.height() * 2};
}

void wrap_button_t::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  p.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 1, -2, -1);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}
