// A push button whose caption wraps onto as many lines as its width needs,
// centred both ways (the page's long sequence captions).
#pragma once

#include <QPushButton>

class wrap_button_t : public QPushButton {
 public:
  explicit wrap_button_t(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
};
