// Resizing the main window: the processor time of one step of a drag (the
// relayout and the repaint it causes) and of a relayout that changes nothing,
// with each page and sheet in front. The probe at the end drags
// the window continuously while connected to ecu-sim (a process of its own)
// and reports the pauses between live-data polls from ecu-sim's frame log.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/auto_detect_form.h"
#include "app/main_form.h"
#include "bench/bare_window.h"
#include "bench/bench_app.h"
#include "bench/twin_census.h"
#include "bench/twin_window.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "link/connection.h"
#include "link/ports.h"
#include "platform/dirs.h"
#include "widgets/ab_common.h"
#include "widgets/pictures.h"

namespace fs = std::filesystem;

namespace {



// Everything the last resize or relayout posted: layout requests, paints.
void settle() {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

// A diagonal drag from the design size outward and back, a few pixels a
// step, as the mouse reports it.
struct drag_t {
  QSize extra;
  int step = 0;
  QSize next() {
    constexpr int steps = 120;
    const int k = step < steps ? step : 2 * steps - step;
    step = (step + 1) % (2 * steps);
    return QSize(805 + 3 * k, 695 + 2 * k) + extra;
  }
};

TMainForm& open_window(bool welcome) {
  create_windows();
  TMainForm& w = *MainForm;
  w.terminate_application = nullptr;
  w.show();
  settle();
  if (!welcome && w.CheckBoxShowWelcomeScr->isChecked()) w.CheckBoxShowWelcomeScr->click();
  settle();
  return w;
}

// With TALVOR_PAINT_CENSUS=1: who painted during the drag, how often a step,
// and how many of those paints came with no change of its size since its
// last paint (printed to stderr, most paints first).
class paint_census_t final : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      seen_t& s = seen_[w];
      if (s.name.isEmpty()) s.name = QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
      ++s.paints;
      if (s.size == w->size()) ++s.same_size;
      s.size = w->size();
    }
    return false;
  }
  void print(int steps) const {
    std::vector<const seen_t*> all;
    for (const seen_t& s : seen_) all.push_back(&s);
    std::sort(all.begin(), all.end(), [](const seen_t* a, const seen_t* b) { return a->paints > b->paints; });
    for (const seen_t* s : all)
      std::fprintf(stderr, "%6.2f paints/step %6.2f same size  %s\n", double(s->paints) / steps,
                   double(s->same_size) / steps, qPrintable(s->name));
  }

 private:
  struct seen_t {
    QString name;
    int paints = 0, same_size = 0;
    QSize size;
  };
  QHash<QObject*, seen_t> seen_;
};

// The window thread's voluntary switches: each wait for Qt's painting
// threads (a blend of many spans handed to them) is one.
long window_thread_waits() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// The drag; besides the main thread's time, the processor time of the whole
// process a step (painting threads included) and the window thread's waits.
void drag_steps(benchmark::State& state, QWidget& w, QSize extra) {
  drag_t drag{extra};
  paint_census_t census;
  const bool counting = std::getenv("TALVOR_PAINT_CENSUS") != nullptr;
  if (counting) qApp->installEventFilter(&census);
  const double cpu0 = cpu_seconds();
  const long waits0 = window_thread_waits();
  for (auto _ : state) {
    w.resize(drag.next());
    settle();
  }
  state.counters["process_cpu_ms"] =
      benchmark::Counter((cpu_seconds() - cpu0) * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["thread_waits"] =
      benchmark::Counter(static_cast<double>(window_thread_waits() - waits0), benchmark::Counter::kAvgIterations);
  if (counting) {
    qApp->removeEventFilter(&census);
    census.print(static_cast<int>(state.iterations()));
  }
}

// What is in front while the window is resized: the welcome screen, or a page
// of the normal screen (by its place in page_panels) on one of its sheets.
struct view_t {
  const char* name;
  int page;  // -1: the welcome screen
  int sheet;
};

constexpr view_t views[] = {
    {"welcome", -1, 0},
    {"readings", 0, 0},
    {"parameters", 1, 0},
    {"parameters/sensors", 1, 1},
    {"parameters/functions", 1, 2},
    {"parameters/service", 1, 3},
    {"mapping", 2, 0},
    {"mapping/16x8", 2, 1},
    {"diagnostic", 3, 0},
    {"diagnostic/obd", 3, 1},
    {"diagnostic/logger", 3, 2},
    {"adaptation", 4, 0},
    {"advanced", 6, 0},
    {"advanced/injector", 6, 1},
};
constexpr int view_count = static_cast<int>(std::size(views));

TMainForm& open_view(benchmark::State& state) {
  const view_t& v = views[state.range(0)];
  TMainForm& w = open_window(v.page < 0);
  if (v.page >= 0) {
    QWidget* page = w.page_panels[static_cast<std::size_t>(v.page)];
    w.show_tab(page->objectName());
    if (auto* sheets = page->findChild<QTabWidget*>()) sheets->setCurrentIndex(v.sheet);
  }
  settle();
  state.SetLabel(v.name);
  return w;
}

void resize_step(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  TMainForm& w = open_view(state);
  drag_steps(state, w, w.size() - w.PanelAll->size());
  destroy_windows();
}
BENCHMARK(resize_step)->DenseRange(0, view_count - 1)->Unit(benchmark::kMillisecond)->Iterations(240)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor: the same drag of a bare Qt window (bench/bare_window.h).
void resize_step_bare(benchmark::State& state) {
  bench_app();
  bare_window_t w;
  w.show();
  settle();
  drag_steps(state, w, QSize());
}
BENCHMARK(resize_step_bare)->Unit(benchmark::kMillisecond)->Iterations(240)->Repetitions(3)->ReportAggregatesOnly(true);

// The same drags, forty steps once, for an instruction profiler that counts
// only inside drag_steps (callgrind --toggle-collect='*drag_steps*'): the
// count a step does not depend on the machine's load. Under the profiler a
// step takes longer than the pictures' and the instruments' wait for the
// size to hold, so the exact copies would be made at every step, as no real
// drag makes them: the waits are made longer than the whole drag.
void resize_step_profiled(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  TMainForm& w = open_view(state);
  for (auto* picture : w.findChildren<widgets::picture_control_t*>()) picture->set_exact_delay(3600 * 1000);
  // The instruments' layers likewise: the first step draws them sharp and
  // the rest stretch them (the benchmark's drag, a step every few ms, draws
  // them sharp again about one step in twenty-five; the profile leaves those
  // out).
  const ab_layer_t::pace_t pace = ab_layer_t::pace;
  ab_layer_t::pace = {3600 * 1000, 3600 * 1000};
  drag_steps(state, w, w.size() - w.PanelAll->size());
  ab_layer_t::pace = pace;
  destroy_windows();
}
BENCHMARK(resize_step_profiled)->Name("resize_step_profile")->DenseRange(0, view_count - 1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(resize_step_bare)->Name("resize_step_bare_profile")->Unit(benchmark::kMillisecond)->Iterations(40);

// The processor time of a step of `window` dragged on by `drag`, over forty.
double step_ms(QWidget& window, drag_t& drag) {
  constexpr int steps = 40;
  const double cpu0 = cpu_seconds();
  for (int i = 0; i < steps; ++i) {
    window.resize(drag.next());
    settle();
  }
  return (cpu_seconds() - cpu0) * 1000.0 / steps;
}

// Each view's step beside the floor's in one run: the program's window and
// the bare window side by side, dragged in turn, forty steps each, in
// interleaved pairs; the medians of the pairs, the median of their ratios and
// the load.
void resize_step_against_floor(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  TMainForm& w = open_view(state);
  bare_window_t bare;
  bare.show();
  settle();
  drag_t program_drag{w.size() - w.PanelAll->size()}, bare_drag{};
  constexpr int pairs = 7;
  std::vector<double> program, floor, ratios;
  for (auto _ : state) {
    for (int k = 0; k < pairs; ++k) {
      program.push_back(step_ms(w, program_drag));
      floor.push_back(step_ms(bare, bare_drag));
      ratios.push_back(floor.back() > 0 ? program.back() / floor.back() : 0);
    }
  }
  state.counters["program_ms"] = median(program);
  state.counters["floor_ms"] = median(floor);
  state.counters["x_floor"] = median(ratios);
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(resize_step_against_floor)->DenseRange(0, view_count - 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Each view's step beside its stock-widget twin's (bench/twin_window.h: Qt's
// own widgets at the places of the view's controls, scaled to the window's
// size in one resize event) and the bare window's, dragged in turn, forty
// steps each, in interleaved triples: what Qt costs to lay out and draw that
// many controls, against which the program's own cost shows. With
// TALVOR_TWIN_SHOTS=folder each view's window and twin are grabbed there,
// and the twin's description written beside them.
void resize_step_against_twin(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  TMainForm& w = open_view(state);
  const twin_desc_t desc = twin_census::describe_window(w);
  twin_window_t twin(desc);
  twin.show();
  bare_window_t bare;
  bare.show();
  settle();
  if (const char* shots = std::getenv("TALVOR_TWIN_SHOTS")) {
    const QString name = QString(shots) + "/" + QString(views[state.range(0)].name).replace('/', '_');
    w.grab().save(name + "_program.png");
    twin.grab().save(name + "_twin.png");
    desc.write(name + "_twin.txt");
  }
  const QSize extra = w.size() - w.PanelAll->size();
  drag_t program_drag{extra}, twin_drag{extra}, bare_drag{};
  constexpr int triples = 7;
  std::vector<double> program, twins, floor, twin_ratios, floor_ratios;
  for (auto _ : state) {
    for (int k = 0; k < triples; ++k) {
      program.push_back(step_ms(w, program_drag));
      twins.push_back(step_ms(twin, twin_drag));
      floor.push_back(step_ms(bare, bare_drag));
      twin_ratios.push_back(twins.back() > 0 ? program.back() / twins.back() : 0);
      floor_ratios.push_back(floor.back() > 0 ? program.back() / floor.back() : 0);
    }
  }
  state.counters["program_ms"] = median(program);
  state.counters["twin_ms"] = median(twins);
  state.counters["x_twin"] = median(twin_ratios);
  state.counters["floor_ms"] = median(floor);
  state.counters["x_floor"] = median(floor_ratios);
  state.counters["controls"] = static_cast<double>(twin.children().size());
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(resize_step_against_twin)->DenseRange(0, view_count - 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The relayout the timer runs a few polls after a resize: nothing moves.
// Each is followed by an event-loop pass with nothing to do, timed the same
// way; the counters give the medians and their ratio, the load beside it.
void relayout_unchanged(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  TMainForm& w = open_view(state);
  w.resize(1000, 768);
  settle();
  std::vector<double> relayouts, passes;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    w.priv->main_form.layout.compute();
    w.FormResize();
    settle();
    const double t1 = thread_seconds();
    settle();
    const double t2 = thread_seconds();
    relayouts.push_back(t1 - t0);
    passes.push_back(t2 - t1);
    state.SetIterationTime(t1 - t0);
  }
  const double relayout = median(relayouts), pass = median(passes);
  state.counters["relayout_us"] = relayout * 1e6;
  state.counters["empty_pass_us"] = pass * 1e6;
  state.counters["x_empty_pass"] = pass > 0 ? relayout / pass : 0;
  state.counters["load_avg_1min"] = load_average();
  destroy_windows();
}
BENCHMARK(relayout_unchanged)->DenseRange(0, view_count - 1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

// Connected to ecu-sim through the auto-detection dialog, then the window is
// dragged continuously (a new size every 10 ms) for 10 s; the counters are
// the pauses between poll requests as ecu-sim logged them, in ms.
void poll_while_resizing(benchmark::State& state) {
  bench_app();
  bench_folders_t folders;
  const QString link = QString::fromStdString((folders.root / "ecu0").string());
  const std::string log = (folders.root / "frames.log").string();
  QProcess sim;
  start_sim_process(sim, link, {"--log", QString::fromStdString(log)});
  TMainForm& w = open_window(state.range(0) != 0);
  if (!connect_through_dialog(w)) state.SkipWithError("no controller answered");

  for (auto _ : state) {
    drag_t drag{w.size() - w.PanelAll->size()};
    QTimer sizer;
    sizer.setInterval(10);
    int resizes = 0;
    QObject::connect(&sizer, &QTimer::timeout, &w, [&] {
      w.resize(drag.next());
      ++resizes;
    });
    // Only polls sent while the drag runs count.
    std::uint64_t from_us = 0, to_us = 0;
    auto now_us = [] {
      timespec ts{};
      clock_gettime(CLOCK_MONOTONIC, &ts);
      return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + ts.tv_nsec / 1000;
    };
    from_us = now_us();
    sizer.start();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    sizer.stop();
    to_us = now_us();

    std::ifstream in(log);
    std::string line;
    std::vector<std::uint64_t> polls;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::uint64_t t = 0;
      std::string b0, b1;
      if (s >> t >> b0 >> b1 && b0 == "AA" && b1 == "05" && t >= from_us && t <= to_us) polls.push_back(t);
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < polls.size(); ++i) gaps.push_back((polls[i] - polls[i - 1]) / 1000.0);
    state.counters["polls"] = static_cast<double>(polls.size());
    state.counters["gap_median_ms"] = percentile(gaps, 0.5);
    state.counters["gap_p90_ms"] = percentile(gaps, 0.9);
    state.counters["gap_max_ms"] = percentile(gaps, 1.0);
    state.counters["resizes"] = resizes;
  }
  destroy_windows();
  sim.terminate();
  sim.waitForFinished();
}
BENCHMARK(poll_while_resizing)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
