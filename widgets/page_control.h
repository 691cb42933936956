// A tab widget whose frame is drawn in bands of a few rows.
//
// The frame of a page is as tall as the page, and the style draws it as a
// fill and a few lines over the whole height. Qt's raster painting hands any
// fill of more than about a hundred spans (rows of a tall line or border) to
// its painting thread pool and waits for it; on every repaint of a page, each
// step of a window resize among them, waking those threads cost more than
// drawing the frame. Drawn band by band, each piece stays under that size.
// The pixels are those of QTabWidget's own frame: the style's frame has no
// antialiased edges, so cutting it into clip bands changes none.
#pragma once

#include <QTabWidget>

class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TPageControl(QWidget* parent = nullptr);
  // Rows of a band: with the two or three spans a frame row has, under the
  // size Qt spreads over threads.
  static constexpr int band_rows = 24;
  // How many bands the last paint drew the frame in (for the tests).
  int bands_painted() const { return bands_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int bands_ = 0;
};
