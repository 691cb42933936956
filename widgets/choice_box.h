// A drop-down whose closed box shows its choice whole: a choice wider than
// the box's field is drawn in a smaller font, down to a floor, rather than
// cut (the oscilloscope's narrow channel selectors with long translated
// choices). The box's own font, size and place stay as the layout gave
// them, so fitting the choice moves nothing.
#pragma once

#include <QFont>
#include <QString>

#include "widgets/list_combo.h"

class choice_box_t : public list_combo_t {
  Q_OBJECT
 public:
  explicit choice_box_t(QWidget* parent = nullptr) : list_combo_t(parent) {}

  // The smallest pixel size a choice is drawn in.
  void setLeastPixelSize(int px);
  int leastPixelSize() const { return least_px_; }
  // The room the closed box gives a choice, and the font it draws `text` in.
  int choiceRoom() const;
  QFont choiceFont(const QString& text) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int least_px_ = 9;
  // The last answer: the selectors repaint under the scope's trace each
  // poll, with the same choice.
  mutable QString fitted_text_;
  mutable QFont fitted_for_, fitted_;
  mutable int fitted_room_ = -1;
};
