#include "widgets/list_combo.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMetaObject>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

bool list_combo_t::list_built() const { return findChild<QAbstractItemView*>() != nullptr; }

void list_combo_t::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && !list_built() && !lineEdit() &&
      sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow) {
    // What Qt's handling does besides making the list: the size hint goes
    // (see sizeHint), the box is repainted and its geometry looked at again.
    font_held_ = true;
    held_hint_ = QSize();
    QWidget::changeEvent(e);
    return;
  }
  if (e->type() == QEvent::StyleChange) held_hint_ = QSize();
  QComboBox::changeEvent(e);
}

void list_combo_t::childEvent(QChildEvent* e) {
  QComboBox::childEvent(e);
  // The list is being made (by a wheel, a key, a look at the view): it
  // takes the held font once it is whole.
  if (font_held_ && e->added() && e->child()->isWidgetType() && !give_queued_) {
    give_queued_ = true;
    QMetaObject::invokeMethod(this, [this] { give_font(); }, Qt::QueuedConnection);
  }
}

void list_combo_t::showEvent(QShowEvent* e) {
  // Qt works out the size hint again when the box is first shown.
  if (!shown_once_) held_hint_ = QSize();
  shown_once_ = true;
  QComboBox::showEvent(e);
}

void list_combo_t::give_font() {
  give_queued_ = false;
  if (!font_held_ || !list_built()) return;
  font_held_ = false;
  QEvent change(QEvent::FontChange);
  QComboBox::changeEvent(&change);
}

void list_combo_t::fit_list_when_open() { fit_on_open_ = true; }

void list_combo_t::showPopup() {
  if (font_held_) {
    // Qt makes the list here, in the box's font, as it would have at the
    // font change.
    font_held_ = false;
    QEvent change(QEvent::FontChange);
    QComboBox::changeEvent(&change);
  }
  if (fit_on_open_) {
    QAbstractItemView* v = view();
    const int want = widgets::list_width(this, v);
    if (v->minimumWidth() != want) v->setMinimumWidth(want);
  }
  QComboBox::showPopup();
}

QSize list_combo_t::sizeHint() const {
  if (!font_held_) return QComboBox::sizeHint();
  if (!held_hint_.isValid()) held_hint_ = own_size_hint();
  return held_hint_;
}

QSize list_combo_t::own_size_hint() const {
  // Qt's own reckoning for a box sized to its items, which Qt keeps until
  // the next font or style change or the first showing.
  const QFontMetrics fm = fontMetrics();
  const int count = this->count();
  bool icon = false;
  QSize sh;
  if (count == 0) {
    sh.rwidth() = 7 * fm.horizontalAdvance(u'x');
  } else {
    for (int i = 0; i < count; ++i) {
      int w = fm.boundingRect(itemText(i)).width();
      if (!itemIcon(i).isNull()) {
        icon = true;
        w += iconSize().width() + 4;
      }
      sh.setWidth(std::max(sh.width(), w));
    }
  }
  if (minimumContentsLength() > 0)
    sh.setWidth(std::max(sh.width(), minimumContentsLength() * fm.horizontalAdvance(u'X') +
                                         (icon ? iconSize().width() + 4 : 0)));
  if (!placeholderText().isEmpty()) sh.setWidth(std::max(sh.width(), fm.boundingRect(placeholderText()).width()));
  sh.setHeight(std::max(static_cast<int>(std::ceil(QFontMetricsF(fm).height())), 14) + 2);
  if (icon) sh.setHeight(std::max(sh.height(), iconSize().height() + 2));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, sh, this);
}

namespace widgets {

int list_width(const QComboBox* c, const QAbstractItemView* v) {
  const QFontMetrics fm(v->font());
  int widest = 0;
  for (int i = 0; i < c->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
  int want = widest + 2 * v->frameWidth() + 16;  // the item's own margins
  if (c->count() > c->maxVisibleItems()) want += v->verticalScrollBar()->sizeHint().width();
  return want;
}

}  // namespace widgets
