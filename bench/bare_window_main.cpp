// The bare window as a program of its own, for start_bench to start beside
// the real one; with --poll it changes its label at every poll, for
// idle_bench to measure beside the program online. With
// --size=W,H --areas=x,y,w,h;x,y,w,h... it takes that size and, instead of
// the label, refills boxes at those rectangles at every poll: the floor of
// repainting and flushing what a page repaints. With --replay=FOLDER it shows
// a page's recorded paints again instead (bench/replay_floor.h).
#include <QApplication>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

#include "bench/bare_window.h"
#include "bench/replay_floor.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bare_window_t w;
  bool poll = false;
  std::unique_ptr<replay_floor::player_t> player;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--poll") poll = true;
    if (arg.startsWith("--size=")) {
      const QStringList wh = arg.mid(7).split(',');
      if (wh.size() == 2) w.resize(wh[0].toInt(), wh[1].toInt());
    }
    if (arg.startsWith("--areas=")) {
      for (const QString& area : arg.mid(8).split(';', Qt::SkipEmptyParts)) {
        const QStringList r = area.split(',');
        if (r.size() == 4) w.add_area(QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()));
      }
      w.flip_areas_at_polls();
    }
    if (arg.startsWith("--replay=")) {
      replay_floor::recording_t recording;
      if (!recording.load(arg.mid(9).toStdString())) return 1;
      player = std::make_unique<replay_floor::player_t>(w, std::move(recording));
      w.at_poll = [&player] { player->show_next(); };
    }
  }
  w.show();
  if (poll) w.start_polls();
  return app.exec();
}
