// A push button whose caption wraps onto as many lines as its width needs,
// centred both ways (the diagnostic page's long sequence captions). Its
// builder marks it for the layout's wrapping caption fit.
#pragma once

#include <QPushButton>

class wrap_button_t : public QPushButton {
 public:
  explicit wrap_button_t(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};
