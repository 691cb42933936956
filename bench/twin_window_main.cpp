// The stock-widget twin of a program window (bench/twin_window.h) as a
// program of its own, for idle_bench to measure beside the program online:
// --desc=FILE reads its description; with --poll it gives new values to the
// controls marked live at every poll of the program's 20 ms tick; with
// --shot=FILE.png it saves a picture of itself once shown.
#include <QApplication>
#include <QString>
#include <QWidget>

#include "bench/twin_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString desc, shot;
  bool poll = false;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == "--poll") poll = true;
    if (arg.startsWith("--desc=")) desc = arg.mid(7);
    if (arg.startsWith("--shot=")) shot = arg.mid(7);
  }
  twin_window_t w(twin_desc_t::read(desc));
  w.show();
  if (!shot.isEmpty()) {
    QApplication::processEvents();
    w.grab().save(shot);
  }
  if (poll) w.start_polls();
  return app.exec();
}
