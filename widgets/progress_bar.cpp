/*
 * Fills the background, then a chunk scaled from the value, then outlines the bar.
 */
#include "widgets/progress_bar.h"

#include <QPainter>

#include <algorithm>

int TProgressBar::chunk_width() const {
  const int inner = std::max(0, width() - 2);
  // Widened first, as the difference of two ints can overflow int.
  const long long span = static_cast<long long>(maximum()) - minimum();
  if (span <= 0) return 0;
  // Before any value is set (and after a reset) the value is below the range.
  const long long done = std::clamp(static_cast<long long>(value()) - minimum(), 0LL, span);
  // Rounds down: width 102, range 0 to 200 and value 50 give 100 * 50 / 200 = 25.
  return static_cast<int>(inner * done / span);
}

void TProgressBar::paintEvent(QPaintEvent* e) {
  if (orientation() != Qt::Horizontal || isTextVisible()) {
    QProgressBar::paintEvent(e);
    return;
  }
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Base));
  const int chunk = chunk_width();
  if (chunk > 0) {
    // Inverted, the chunk ends at right() - 1, leaving the last column to the frame.
    const QRect c(invertedAppearance() ? r.right() - chunk : 1, 1, chunk, std::max(0, r.height() - 2));
    p.fillRect(c, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
  }
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(r.adjusted(0, 0, -1, -1));
}
