// The floor under the window benchmarks: a bare Qt Widgets window at the
// main window's design size, with a menu bar, a painted area and one small
// label standing for a reading, and nothing of the program's. What it costs
// to start, to keep ticking and to resize is what Qt, the X server and the
// machine cost before the program adds anything.
#pragma once

#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>

class bare_window_t : public QMainWindow {
 public:
  bare_window_t() {
    menuBar()->addMenu("File")->addAction("Open");
    auto* area = new area_t;
    setCentralWidget(area);
    reading = new QLabel("0", area);
    reading->setGeometry(20, 20, 60, 20);
    resize(805, 695);
  }
  QLabel* reading;

 private:
  // One colour, as most of a page is, and a strip of many colours across
  // the top so that a watcher of the screen sees it painted.
  struct area_t : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), palette().window());
      QLinearGradient g(0, 0, width(), 0);
      g.setColorAt(0, Qt::red);
      g.setColorAt(0.5, Qt::green);
      g.setColorAt(1, Qt::blue);
      p.fillRect(QRect(0, 0, width(), 16), g);
    }
  };
};
