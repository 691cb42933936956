/*
 * The style draws the button without a caption, then the caption is painted over it, wrapped.
 */
#include "widgets/wrap_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>


wrap_button_t::wrap_button_t(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QSize wrap_button_t::sizeHint() const {
  const QSize one = QPushButton::sizeHint();
  // A one-line hint of 200 by 30 becomes 116 by 60.
  return {one.width() / 2 + 16, one.height() * 2};
}

void wrap_button_t::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Cleared in this option only; left in, the style would draw the caption unwrapped under the
  // wrapped one.
  option.text.clear();
  p.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 1, -2, -1);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}
