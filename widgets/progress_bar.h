// The window's progress bar, drawn flat in its palette: a sunken frame and a
// chunk in the highlight colour. Qt's own style strokes a striped chunk and a
// shaded groove with wide pens, which Qt hands to its painting threads; this
// bar runs along the whole window and repaints on every step of a resize.
// Vertical bars and bars that show their text are drawn by the style.
#pragma once

#include <QProgressBar>

class TProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  // Pixels of the chunk inside the frame for the present value.
  int chunk_width() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};
