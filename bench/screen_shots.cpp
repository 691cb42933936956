// Pictures of every screen of the connected window at 1000 x 768 in one
// language, as the X server shows them, against a controller whose readings hold still (every live
// answer the same, no lamp flashing), so that two runs of the same program
// give the same pixels; and the count of differing pixels of two folders of
// them, screen by screen, to see that a change of the drawing left the
// screens as they were.
//   screen_shots [--lang=MenuThai] OUT_DIR     the language's menu item
//                                              (MenuEnglish if not given)
//   screen_shots --compare BEFORE_DIR AFTER_DIR
// The comparison ends with 1 when a screen differs or is missing.
// Run the pictures under a virtual X server, as the benchmarks are.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "bench/engine_drive.h"
#include "tools/ecu_sim/engine_image.h"
#include "tools/ecu_sim/live_block.h"
#include "tools/ecu_sim/simulator.h"

namespace {

// The differing pixels of two pictures; -1 when their sizes differ.
long long differing_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  long long n = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) n += p[col] != q[col];
  }
  return n;
}

int compare(const QString& before, const QString& after) {
  int differ = 0;
  const QStringList names = QDir(before).entryList({"*.png"}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    std::fprintf(stderr, "no pictures in %s\n", before.toLocal8Bit().constData());
    return 1;
  }
  for (const QString& name : names) {
    const QImage a(before + "/" + name);
    const QImage b(after + "/" + name);
    if (b.isNull()) {
      std::printf("%-40s missing\n", name.toLocal8Bit().constData());
      differ = 1;
      continue;
    }
    const long long n = differing_pixels(a, b);
    if (n < 0)
      std::printf("%-40s size %dx%d, was %dx%d\n", name.toLocal8Bit().constData(), b.width(), b.height(), a.width(),
                  a.height());
    else
      std::printf("%-40s %lld differing pixels\n", name.toLocal8Bit().constData(), n);
    differ |= n != 0;
  }
  return differ;
}

// A warm engine on gas, a minute into its drive: readings a fitter sees.
ecu_sim::readings_block still_readings(const ecu_sim::param_image& image) {
  ecu_sim::live_block model(1, true);
  ecu_sim::live_inputs in;
  in.fuel = ecu_sim::fuel_mode::gas;
  in.injector_count = image[0x85] >= 1 && image[0x85] <= 8 ? image[0x85] : 4;
  in.rpm_type = image[0x7D];
  in.gas = ecu_sim::read_gas_settings(image, 0);
  for (int k = 0; k < 750; ++k) model.step(in);
  return model.block();
}

void run_for_ms(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void wait_polls(TMainForm& w, std::uint32_t polls) {
  const std::uint32_t polls0 = w.priv->tick_status.poll_count;
  QElapsedTimer t;
  t.start();
  while (w.priv->tick_status.poll_count - polls0 < polls && t.elapsed() < 30000) run_for_ms(20);
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

int shoot(const QString& language, const QString& out) {
  bench_app();
  QApplication::setCursorFlashTime(0);  // a text cursor that does not blink
  QDir().mkpath(out);
  bench_folders_t folders;
  ecu_sim::options o;
  o.warm_engine = true;
  o.link_path = (folders.root / "ecu0").string();
  ecu_sim::simulator sim(o);
  sim.set_image(ecu_sim::engine_image());  // a fitted controller, as ecu-sim starts
  sim.set_readings(still_readings(sim.image()));
  sim.set_animate(false);
  sim.start();
  setenv("TALVOR_PORTS", ("COM9=" + o.link_path).c_str(), 1);

  create_windows();
  int failed = 0;
  {
    TMainForm& w = *MainForm;
    w.terminate_application = nullptr;
    show_main_window(w, 1000, 768);
    w.MenuViewClick(w.MenuViewAll);  // the advanced page too
    QAction* const lang = w.findChild<QAction*>(language);
    if (!lang) {
      std::fprintf(stderr, "no language item %s\n", language.toLocal8Bit().constData());
      destroy_windows();
      return 2;
    }
    lang->trigger();
    QApplication::processEvents();
    if (!connect_through_dialog(w)) {
      std::fprintf(stderr, "no controller answered\n");
      destroy_windows();
      return 2;
    }
    w.resize(1000, 768);
    // The window's pixels on the X server: what the repaints left there,
    // not a paint of the whole window anew.
    QScreen* const screen = w.windowHandle() ? w.windowHandle()->screen() : QGuiApplication::primaryScreen();
    const auto grab = [&] { return screen->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    // Wholly on the screen: the X server keeps no pixels of a part off it.
    w.move(0, 0);
    run_for_ms(200);
    if (!screen->geometry().contains(w.frameGeometry())) {
      std::fprintf(stderr, "the window does not fit on the screen\n");
      destroy_windows();
      return 2;
    }
    // Once the picture holds still: the readings in every control, needles
    // at rest, the oscilloscope's box full of its flat traces.
    const auto save = [&](const QString& name) {
      QImage shot = grab();
      for (int k = 0; k < 200; ++k) {
        wait_polls(w, 8);
        QImage again = grab();
        if (again == shot) break;
        shot = std::move(again);
      }
      if (!shot.save(out + "/" + name + ".png")) {
        std::fprintf(stderr, "%s not saved\n", name.toLocal8Bit().constData());
        failed = 1;
      }
    };
    w.MenuShowWelcomeScrClick();
    save("00_welcome");
    w.CheckBoxShowWelcomeScr->setChecked(false);
    const std::pair<QAction*, const char*> pages[] = {
        {w.MenuReadings, "readings"},     {w.MenuParameters, "parameters"}, {w.MenuMapping, "mapping"},
        {w.MenuAdaptation, "adaptation"}, {w.MenuDiagnostic, "diagnostic"}, {w.MenuAdvanced, "advanced"}};
    int n = 1;
    for (const auto& [item, name] : pages) {
      item->trigger();
      QApplication::processEvents();
      QTabWidget* sheets = nullptr;
      if (QWidget* page = w.findChild<QWidget*>(w.current_tab()))
        for (QTabWidget* t : page->findChildren<QTabWidget*>())
          if (!sheets && t->isVisible()) sheets = t;
      const int count = sheets ? sheets->count() : 1;
      for (int k = 0; k < count; ++k) {
        if (sheets) {
          if (!sheets->isTabVisible(k)) continue;
          sheets->setCurrentIndex(k);
        }
        save(QString("%1_%2_%3").arg(n++, 2, 10, QChar('0')).arg(name).arg(k));
      }
    }
    // The oscilloscope with four flat traces, once they fill its box.
    w.MenuReadings->trigger();
    choose_traces(w, true);
    save(QString("%1_readings_scope").arg(n++, 2, 10, QChar('0')));
    choose_traces(w, false);
  }
  destroy_windows();
  sim.stop();
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) {
    QCoreApplication::setApplicationName("screen_shots");
    return compare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QString language = "MenuEnglish";
  QString out;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith("--lang=")) language = arg.mid(7);
    else out = arg;
  }
  if (out.isEmpty()) {
    std::fprintf(stderr, "usage: screen_shots [--lang=MenuThai] OUT_DIR | --compare BEFORE_DIR AFTER_DIR\n");
    return 2;
  }
  return shoot(language, out);
}
