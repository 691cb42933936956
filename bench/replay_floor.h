// The floor of showing what a page shows online: the pixels each of its
// widgets painted at each of a run of polls, recorded from the running
// program, and shown again by the bare window at the same places, poll by
// poll, through one box per widget, with nothing computed. Beside the
// program in one run, it is what Qt and the X server charge for those very
// changes through that many widgets; what is left above it is the program's
// own drawing and logic.
//
// The recording is a folder: replay.txt ("box x y w h" a line per widget,
// then "poll k box x y w h" a line per widget painted at poll k, in paint
// order, with the part of it painted) and one picture of the whole widget per
// such line, p<k>_<box>.png.
#pragma once

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace replay_floor {

inline std::string picture_name(std::size_t poll, std::size_t box) {
  return "p" + std::to_string(poll) + "_" + std::to_string(box) + ".png";
}

struct paint_t {
  std::size_t box = 0;
  QRect part;  // in the box's coordinates
  QImage picture;
};

// What a page painted: the boxes and, per poll, the boxes painted.
struct recording_t {
  std::vector<QRect> boxes;
  std::vector<std::vector<paint_t>> polls;

  bool save(const std::string& folder) const {
    std::ofstream list(folder + "/replay.txt");
    for (const QRect& r : boxes) list << "box " << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << '\n';
    for (std::size_t k = 0; k < polls.size(); ++k)
      for (const paint_t& p : polls[k]) {
        list << "poll " << k << ' ' << p.box << ' ' << p.part.x() << ' ' << p.part.y() << ' ' << p.part.width()
             << ' ' << p.part.height() << '\n';
        if (!p.picture.save(QString::fromStdString(folder + "/" + picture_name(k, p.box)))) return false;
      }
    return static_cast<bool>(list);
  }

  bool load(const std::string& folder) {
    std::ifstream list(folder + "/replay.txt");
    for (std::string line; std::getline(list, line);) {
      std::istringstream words(line);
      std::string what;
      words >> what;
      if (what == "box") {
        int x = 0, y = 0, w = 0, h = 0;
        words >> x >> y >> w >> h;
        boxes.emplace_back(x, y, w, h);
      } else if (what == "poll") {
        std::size_t k = 0;
        paint_t p;
        int x = 0, y = 0, w = 0, h = 0;
        words >> k >> p.box >> x >> y >> w >> h;
        if (p.box >= boxes.size()) return false;
        p.part = QRect(x, y, w, h);
        p.picture = QImage(QString::fromStdString(folder + "/" + picture_name(k, p.box)))
                        .convertToFormat(QImage::Format_RGB32);
        if (p.picture.isNull()) return false;
        if (polls.size() <= k) polls.resize(k + 1);
        polls[k].push_back(std::move(p));
      }
    }
    return !boxes.empty() && !polls.empty();
  }
};

// One widget's place showing its recorded pictures.
class picture_box_t final : public QWidget {
 public:
  explicit picture_box_t(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  QImage picture;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QRect part = e->rect();
    p.drawImage(part.topLeft(), picture, part);
  }
};

// Plays a recording on `window`'s boxes, a poll at each show_next().
class player_t {
 public:
  player_t(QWidget& window, recording_t recording) : recording_(std::move(recording)) {
    for (const QRect& r : recording_.boxes) {
      auto* box = new picture_box_t(&window);
      box->setGeometry(r);
      box->show();
      boxes_.push_back(box);
    }
  }
  void show_next() {
    for (const paint_t& p : recording_.polls[next_]) {
      boxes_[p.box]->picture = p.picture;
      boxes_[p.box]->update(p.part);
    }
    next_ = (next_ + 1) % recording_.polls.size();
  }

 private:
  recording_t recording_;
  std::vector<picture_box_t*> boxes_;
  std::size_t next_ = 0;
};

}  // namespace replay_floor
