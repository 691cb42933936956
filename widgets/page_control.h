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

#include <QImage>
#include <QStyle>
#include <QTabWidget>

class QStyleOptionTabWidgetFrame;

class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TPageControl(QWidget* parent = nullptr);
  // Rows of a band: with the two or three spans a frame row has, under the
  // size Qt spreads over threads.
  static constexpr int band_rows = 24;
  // How many bands the last paint drew the frame in (for the tests).
  int bands_painted() const { return bands_; }
  // How many of them were copied from the remembered middle band.
  int bands_copied() const { return copied_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // The rows of a flat frame between its top and bottom edges are all alike,
  // yet the style walks the whole of its lines for every clipped band: those
  // bands are copied from one band drawn once for the pane's place and look.
  struct middle_band_t {
    QImage rows;  // band_rows rows as the style draws them, on transparency
    QRect pane;
    qint64 palette = 0;
    const QStyle* style = nullptr;
    QStyle::State state;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int shape = 0;
    QRect bar, selected;
    bool usable = false;
  };
  // Rows this far from the pane's top and bottom are drawn by the style.
  static constexpr int edge_rows = 8;
  const QImage* middle_band(const QStyleOptionTabWidgetFrame& opt);

  int bands_ = 0, copied_ = 0;
  middle_band_t middle_;
};
