// Peak memory of the program with every window open: the main window shown,
// every page and sheet visited, every curve window, the mapping 3D window,
// the three 3D views and the OBD 3D window opened the way the fitter opens
// them and left open, the connecting and value dialogs shown once, a long
// drive of live readings shown, and all of it painted and ticking for a
// while. Each repetition runs in a process of its own (this program started
// again with --open-every-window), so the figure is that process's peak
// resident size (ru_maxrss), with nothing of the benchmark's own in it. Also
// reported: the resident size once the main window was first painted, once
// everything but the 3D windows was open (after the drive), and once the 3D
// windows were closed again. Beside each run, the floor in a process of its
// own: Qt's OpenGL window at 800 x 600 with one context, drawing for as long;
// and that floor again with a plain widget window beside it for each of the
// program's other windows open at its peak, at the same sizes: what a bare
// Qt program holds for as many windows on the display.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bench_app.h"
#include "bench/child_process.h"
#include "bench/engine_drive.h"
#include "bench/gl_floor_window.h"
#include "diag/diag_page.h"
#include "platform/msgbox.h"
#include "readings/modify_value_form.h"
#include "view3d/gl_control.h"

namespace {

constexpr const char* child_flag = "--open-every-window";
constexpr const char* floor_flag = "--gl-floor";
constexpr const char* windows_floor_flag = "--gl-floor-with-windows";

// Message boxes answer at once: nothing waits for a click.
struct quiet_boxes_t final : platform::msgbox_presenter_t {
  std::int32_t show(const std::string&, const std::string&, std::uint32_t style) override {
    return platform::quiet_answer(style);
  }
};

void run_events(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Shows a modal dialog through `open` and closes it once it has painted.
void show_dialog_once(QDialog* dialog, const std::function<void()>& open) {
  if (!dialog) return;
  QTimer::singleShot(0, dialog, [dialog] {
    run_events(300);
    dialog->reject();
  });
  open();
}

// Every tab of a sheet control in turn, painted.
void visit_sheets(QTabWidget* sheets) {
  if (!sheets) return;
  for (int i = 0; i < sheets->count(); ++i) {
    sheets->setCurrentIndex(i);
    run_events(30);
  }
}

// A drive of the simulator's engine model on the readings page with four
// traces, ten minutes of its polls (the status panel ticking beside it): what
// the live readings keep (the pictures of the bars' texts, the widths of the
// values, the scope's labels) grows to what a long drive holds.
void drive(TMainForm& w) {
  w.MenuReadings->trigger();
  choose_traces(w, true);
  const bool timer_was_on = w.Timer1->isActive();
  w.Timer1->stop();
  engine_drive_t engine;
  for (int i = 0; i < 4 * 7500; ++i) {
    const bool live = i % 4 == 0;
    engine.tick(w, live);
    if (live) QApplication::processEvents();
  }
  if (timer_was_on) w.Timer1->start();
  run_events(100);
}

double rss_mb() {
  bench_child::child_t self;
  self.pid = ::getpid();
  const double mb = self.status_mb("VmRSS");
  self.pid = -1;
  return mb;
}

int open_every_window() {
  bench_app();
  bench_folders_t folders;
  quiet_boxes_t boxes;
  platform::set_msgbox_presenter(&boxes);
  create_windows();
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  run_events(500);
  const double startup_mb = rss_mb();

  // Every page (the advanced one shows in the developer view) and sheet.
  w.MenuViewAll->trigger();
  for (QAction* page : {w.MenuReadings, w.MenuParameters, w.MenuMapping, w.MenuAdvancedMap,
                        w.MenuDiagnostic, w.MenuAdaptation, w.MenuAdvanced}) {
    page->trigger();
    run_events(50);
    for (QTabWidget* sheets : w.findChildren<QTabWidget*>())
      if (sheets->isVisible()) visit_sheets(sheets);
  }

  // The curve windows, from the buttons and grids they belong to.
  for (const char* name :
       {"ButtonDiffPEnr", "ButtonDiffPOffset", "ButtonMinInjDifP", "ButtonM1", "ButtonM2", "ButtonM4",
        "ButtonM3", "StringGridMapTempGaz", "StringGridMapTempRed"}) {
    if (QWidget* control = w.findChild<QWidget*>(name)) w.MenuShowGraphMapClick(control);
    run_events(20);
  }
  // The dialogs, once each.
  show_dialog_once(AutoDetectForm, [&] { w.MenuCOMPortAutoconnect->trigger(); });
  show_dialog_once(ModifyValueForm, [&] { w.show_modal(ModifyValueForm); });
  run_events(300);
  drive(w);
  const double without_3d_mb = rss_mb();

  // The 3D windows, from the 3D menu and the OBD sheet's button.
  for (QAction* item : {w.MenuItemShow, w.MenuItemAll3D, w.MenuItemMPG3D, w.MenuItemDiff3D}) {
    item->trigger();
    run_events(50);
  }
  if (w.priv->tab_diagnostic.page) w.priv->tab_diagnostic.page->ButtonObdCorr3D->click();

  // All of it open, painted and ticking.
  run_events(1500);
  // The sizes of the windows open now, for the floor with as many windows.
  std::string sizes;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible())
      sizes += " " + std::to_string(window->width()) + "x" + std::to_string(window->height());
  // The 3D windows closed again: what they held in OpenGL goes.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != &w && window->isVisible() && window->findChild<TGLControl*>()) window->close();
  run_events(300);
  const double closed_3d_mb = rss_mb();
  std::printf("%.3f %.3f %.3f\n%s\n", startup_mb, without_3d_mb, closed_3d_mb, sizes.c_str());
  std::fflush(stdout);
  destroy_windows();
  platform::set_msgbox_presenter(nullptr);
  return 0;
}

// `sizes` ("640x500" ...): plain windows shown beside the OpenGL window.
int gl_floor(const std::vector<std::string>& sizes = {}) {
  bench_app();
  std::vector<std::unique_ptr<QWidget>> windows;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    int w = 0, h = 0;
    if (std::sscanf(sizes[k].c_str(), "%dx%d", &w, &h) != 2) return 1;
    auto& window = windows.emplace_back(std::make_unique<QWidget>());
    window->resize(w, h);
    window->show();
  }
  gl_floor_window_t floor;
  floor.resize(800, 600);
  floor.show();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1500) {
    floor.paint_now();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return floor.frames > 0 ? 0 : 1;
}

// Runs this program again with `flag`; its peak resident size and what it
// printed, or false when it failed.
bool run_child(const char* flag, double& peak_mb, std::string& text, const std::vector<std::string>& args = {}) {
  int out[2];
  if (::pipe(out) != 0) return false;
  bench_child::child_t child;
  std::vector<std::string> argv{"/proc/self/exe", flag};
  argv.insert(argv.end(), args.begin(), args.end());
  const bool started = child.start(argv, {}, out[1]);
  ::close(out[1]);
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  if (!started || !child.reap(120000) || !WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0) return false;
  peak_mb = child.max_rss_mb();
  return true;
}

void peak_memory_every_window_open(benchmark::State& state) {
  // Holds the display: a server that loses its last client resets, and the
  // next process's connection could fail meanwhile.
  bench_app();
  std::vector<double> peaks, startups, without_3d, closed_3d, floors, windows_floors;
  for (auto _ : state) {
    double peak = 0, floor = 0, windows_floor = 0;
    std::string text, floor_text, windows_floor_text;
    if (!run_child(child_flag, peak, text)) {
      state.SkipWithError("the window run did not finish");
      return;
    }
    if (!run_child(floor_flag, floor, floor_text)) {
      state.SkipWithError("the floor run did not finish");
      return;
    }
    double first = 0, no_3d = 0, closed = 0;
    if (std::sscanf(text.c_str(), "%lf %lf %lf", &first, &no_3d, &closed) != 3) {
      state.SkipWithError("the window run said nothing");
      return;
    }
    std::vector<std::string> sizes;
    std::istringstream words(text.substr(std::min(text.size(), text.find('\n'))));
    for (std::string size; words >> size;) sizes.push_back(size);
    if (!run_child(windows_floor_flag, windows_floor, windows_floor_text, sizes)) {
      state.SkipWithError("the floor run with the windows did not finish");
      return;
    }
    windows_floors.push_back(windows_floor);
    state.counters["windows"] = static_cast<double>(sizes.size());
    peaks.push_back(peak);
    floors.push_back(floor);
    startups.push_back(first);
    without_3d.push_back(no_3d);
    closed_3d.push_back(closed);
  }
  state.counters["peak_MB"] = median(peaks);
  state.counters["gl_floor_MB"] = median(floors);
  // The goal: at most the floor's own figure plus 40 MB.
  state.counters["over_floor_MB"] = median(peaks) - median(floors);
  // The floor with a plain window for each of the program's other windows.
  state.counters["windows_floor_MB"] = median(windows_floors);
  state.counters["over_windows_floor_MB"] = median(peaks) - median(windows_floors);
  state.counters["first_paint_MB"] = median(startups);
  state.counters["no_3d_MB"] = median(without_3d);
  state.counters["3d_closed_MB"] = median(closed_3d);
  state.counters["load_avg_1min"] = load_average();
}
BENCHMARK(peak_memory_every_window_open)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], child_flag) == 0) return open_every_window();
  if (argc > 1 && std::strcmp(argv[1], floor_flag) == 0) return gl_floor();
  if (argc > 1 && std::strcmp(argv[1], windows_floor_flag) == 0) return gl_floor({argv + 2, argv + argc});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
