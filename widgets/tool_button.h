// A tool button drawn in bands of a few rows.
//
// The style draws a tool button's panel as a picture the size of the button;
// Qt's raster painting hands the blend of a picture some sixty rows tall or
// more to its painting thread pool and waits for it, which costs more than
// the blend (the left bar's page buttons are that tall, and repaint on every
// step of a window resize). Drawn band by band with a clip that only leaves
// out rows, each blend stays under that size and the pixels are the same.
// The picture itself, drawn anew at each new size, is drawn in bands too
// (widgets/button_panel.h).
#pragma once

#include <QToolButton>

class TToolButton : public QToolButton {
  Q_OBJECT
 public:
  // With its panel drawn in bands too (widgets/button_panel.h).
  explicit TToolButton(QWidget* parent = nullptr);
  // Rows of a band: well under the height Qt spreads over threads.
  static constexpr int band_rows = 24;
  // How many bands the last paint drew (for the tests).
  int bands_painted() const { return bands_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int bands_ = 0;
};
