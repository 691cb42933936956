#include "widgets/choice_box.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

#include "widgets/text_fit.h"

namespace {

// The style writes the choice a pixel in from each side of the field.
constexpr int field_inset = 1;


}  // namespace

void choice_box_t::setLeastPixelSize(int px) {
  if (px == least_px_) return;
  least_px_ = px;
  fitted_room_ = -1;
  update();
}

int choice_box_t::choiceRoom() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() -
         2 * field_inset;
}

QFont choice_box_t::choiceFont(const QString& text) const {
  const int room = choiceRoom();
  const QFont own = font();
  if (room == fitted_room_ && text == fitted_text_ && own == fitted_for_) return fitted_;
  QFont f = own;
  if (QFontMetrics(f).horizontalAdvance(text) > room) {
    // Never below two thirds of its own size: beside its row's captions.
    const int size = text_fit::pixel_size(own);
    const int least = std::min(size, std::max(least_px_, (2 * size + 2) / 3));
    for (int px = size - 1; px >= least; --px) {
      f.setPixelSize(px);
      if (QFontMetrics(f).horizontalAdvance(text) <= room) break;
    }
  }
  fitted_room_ = room;
  fitted_text_ = text;
  fitted_for_ = own;
  fitted_ = f;
  return f;
}

void choice_box_t::paintEvent(QPaintEvent*) {
  // QComboBox's own painting, with the label in the fitted font.
  QStylePainter p(this);
  p.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  p.setFont(choiceFont(opt.currentText));
  p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}
