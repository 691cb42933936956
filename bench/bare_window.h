// The floor under the window benchmarks: a bare Qt Widgets window at the
// main window's design size, with a menu bar, seven tabs (the first a painted
// area with one small label standing for a reading), and nothing of the
// program's. What it costs
// to start, to keep ticking and to resize is what Qt, the X server and the
// machine cost before the program adds anything.
#pragma once

#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QRect>
#include <QTabWidget>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

class bare_window_t : public QMainWindow {
 public:
  bare_window_t() {
    menuBar()->addMenu("File")->addAction("Open");
    auto* tabs = new QTabWidget;
    auto* area = new area_t;
    tabs->addTab(area, "Readings");
    for (const char* name : {"Parameters", "Mapping", "Map 16x8", "Adaptation", "Diagnostic", "Advanced"})
      tabs->addTab(new area_t, name);
    setCentralWidget(tabs);
    reading = new QLabel("0", area);
    reading->setGeometry(20, 20, 60, 20);
    resize(805, 695);
  }
  QLabel* reading;

  // Where the readings page at 1000 x 768 with four traces repaints on every
  // poll (its status panel's and page's instruments and the oscilloscope's
  // box), in the main window's coordinates: boxes there that only fill
  // themselves with another colour at each poll are the floor of repainting
  // those areas.
  static constexpr std::array<std::array<int, 4>, 16> readings_areas = {{
      {293, 645, 55, 21}, {293, 667, 55, 21}, {293, 690, 55, 21}, {293, 712, 55, 21},
      {399, 645, 59, 21}, {399, 667, 59, 21}, {399, 690, 59, 21}, {399, 712, 59, 21},
      {190, 648, 67, 25}, {190, 677, 67, 25}, {764, 648, 65, 25}, {778, 192, 211, 40},
      {778, 235, 211, 40}, {686, 26, 232, 132}, {368, 24, 236, 215}, {232, 333, 628, 311},
  }};
  void add_readings_areas() {
    resize(1000, 768);
    for (const auto& a : readings_areas) add_area(QRect(a[0], a[1], a[2], a[3]));
  }
  // A box at `r` (the window's coordinates) that fills itself anew with
  // flip_areas(): the floor of repainting and flushing that rectangle.
  void add_area(const QRect& r) {
    auto* box = new box_t(this);
    box->setGeometry(r);
    box->show();
    boxes.push_back(box);
  }
  // With areas, each poll flips them instead of changing the label.
  void flip_areas_at_polls() { flip_areas_ = true; }
  // Called at each poll instead of changing the label, when set.
  std::function<void()> at_poll;
  // The program's 20 ms tick with a poll at every fourth: the label shows a
  // new number at each poll.
  void start_polls() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      if (++ticks_ % 4 != 0) return;
      if (at_poll) at_poll();
      else if (flip_areas_) flip_areas();
      else reading->setText(QString::number(ticks_));
    });
    timer_.start();
  }

  // Every box to its other colour.
  void flip_areas() {
    for (box_t* b : boxes) {
      b->lit = !b->lit;
      b->update();
    }
  }

 private:
  struct box_t : QWidget {
    explicit box_t(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    bool lit = false;
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), lit ? QColor(250, 250, 245) : QColor(235, 240, 250));
    }
  };
  std::vector<box_t*> boxes;
  QTimer timer_;
  int ticks_ = 0;
  bool flip_areas_ = false;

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
