// The program's own processor share while it is connected to the controller
// simulator (a process of its own, restless: every reading a page shows
// changes at every poll) and shows one page: process time over a fixed wall
// interval. One
// connection serves all pages; each page settles for a few seconds after it
// is shown before the interval starts. Each page is measured with the
// oscilloscope off (second argument 0: no trace chosen in its four boxes)
// and on (1: four traces of four groups).
//   --benchmark_filter=page_cpu_share/1/1   one page with the scope (say, to profile it)
//   TALVOR_IDLE_SECONDS=60                a longer interval (default 15 s)
//   TALVOR_IDLE_WARMUP=70                 seconds on the page before measuring
//                                         (default 3; the bars' text pictures
//                                         take about a minute of driving to
//                                         hold what a drive shows)
//   TALVOR_IDLE_PAINTS=1                  lists the widgets painted in the interval
// bare_window_cpu_share is the floor under them: a bare Qt window with the
// same 20 ms timer (0), with one small label's text changed on every fourth
// tick as a reading would be (1), and at 1000 x 768 with every area the
// readings page repaints at a poll with four traces filled anew instead (2).
// online_share_against_floor is each screen's share (every page, every
// sheet of a page with sheets, the readings page with the oscilloscope too)
// beside its floor measured over the same intervals: the bare window
// (bench/bare_window.h) at the window's size as a process of its own
// changing its label at every poll; five pairs, their medians and the median
// of their ratios beside the goal (goal_x_floor), the window's flushes per
// poll, the load. online_pixels_per_poll is, for the same screens, the
// pixels sent to the display per poll beside those that changed on it (a pass
// of its own: it grabs the window's image after each flush).
//   --benchmark_filter='online_share_against_floor/3/0/1'  one screen: page,
//                                         oscilloscope, sheet
//   TALVOR_SIM_ARGS="--every-byte"        the simulator's options (default
//                                         --restless); "--restless
//                                         --error-state" keeps two lamps
//                                         flashing, as --every-byte does
//                                         often
//   TALVOR_PAIR_SECONDS=4                 the interval of a pair
//   TALVOR_PAIRS=5                        the pairs
//   TALVOR_IDLE_REGION=1                  the pixels flushed per poll and who
//                                         painted them
//   TALVOR_FLOOR_AREAS=1                  the floor refills the rectangles the
//                                         page repaints at each poll instead
//                                         of changing its label: what is left
//                                         above it is the program's own work
//   TALVOR_FLOOR_REPLAY=1                 the floor shows again, poll by poll,
//                                         what each of the page's widgets
//                                         painted over 50 polls, through a
//                                         box per widget, computing nothing
//                                         (bench/replay_floor.h)
//   TALVOR_FLOOR_WIRE=1                   beside it a second floor: the same
//                                         window also running the program's
//                                         own link against a restless
//                                         simulator of its own at the same
//                                         tick and poll (bench/
//                                         bare_link_window_main.cpp); its
//                                         share and the page's against it
//                                         (wire_floor_percent, x_wire_floor):
//                                         what is left above it is not the
//                                         wire's
//   TALVOR_IDLE_EVENTS=1                  lists the events per poll the
//                                         program's objects receive, by type
//                                         and receiver (bare_window_cpu_share
//                                         /1 lists the bare window's)
// page_frame_cost gives what one poll period of each page costs without the
// simulator, the port and the event loop's waiting: a live frame of the
// engine model, the three ticks without one, and the paint they ask for,
// after a minute of them.
//   TALVOR_IDLE_SAME=1   lists, for each widget painted, how many of its paints
//                        left its pixels as they were
//   TALVOR_IDLE_RESTLESS=1  the engine model as the simulator's --restless
//                        session drives it: every shown reading changes at
//                        every poll, the diagnostic bus's trims among them
//   TALVOR_IDLE_EVENTS=1 prints, per poll period, the events delivered by
//                        type, the paints by widget (with the rectangles of
//                        their regions), and the memory blocks allocated
// page_frame_cost_paced is the same period with the window thread asleep for
// one 20 ms tick before each, as in the running program, and
// page_pixels_replayed_paced its floor: the same pixels shown again with
// nothing computed. machine_cold_cost is what the machine charges for plain
// work (no Qt) after such a sleep.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/main_form.h"
#include "app/main_form_priv.h"
#include "app/program.h"
#include "bench/bare_window.h"
#include "bench/replay_floor.h"
#include "bench/bench_app.h"
#include "bench/child_process.h"
#include "bench/engine_drive.h"
#include "link/blocks.h"
#include "link/connection.h"

// Memory blocks asked of the C library while counting is on (every
// allocation of the program and of Qt goes through these; the address
// sanitizer has its own).
std::atomic<bool> count_allocations{false};
std::atomic<long> allocations{0};

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
  if (count_allocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  if (count_allocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  if (count_allocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}
#endif

namespace {

enum page_t : int { welcome, readings, parameters, mapping, map_16x8, adaptation, diagnostic, advanced };

// Context switches of the whole process so far: each wake-up of a thread
// that had nothing to do costs one.
double context_switches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_nvcsw + u.ru_nivcsw);
}

void run_for_ms(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Counts the events delivered to the process's objects, by type and
// receiver (class and object name), for a list per poll.
class event_counter_t final : public QObject {
 public:
  event_counter_t() { QApplication::instance()->installEventFilter(this); }
  ~event_counter_t() override { QApplication::instance()->removeEventFilter(this); }
  event_counter_t(const event_counter_t&) = delete;
  event_counter_t& operator=(const event_counter_t&) = delete;
  bool eventFilter(QObject* o, QEvent* e) override {
    ++counts_[{static_cast<int>(e->type()), std::string(o->metaObject()->className()) + " " +
                                                 o->objectName().toStdString()}];
    return false;
  }
  void print(const char* what, double polls) const {
    if (polls <= 0) return;
    std::vector<std::pair<long, std::pair<int, std::string>>> rows;
    long all = 0;
    for (const auto& [key, n] : counts_) {
      rows.emplace_back(n, key);
      all += n;
    }
    std::sort(rows.rbegin(), rows.rend());
    std::fprintf(stderr, "events per poll on %s: %.2f\n", what, static_cast<double>(all) / polls);
    for (const auto& [n, key] : rows)
      if (static_cast<double>(n) / polls >= 0.01)
        std::fprintf(stderr, "  %7.2f  type %3d  %s\n", static_cast<double>(n) / polls, key.first, key.second.c_str());
  }

 private:
  std::map<std::pair<int, std::string>, long> counts_;
};

// The simulator's options: TALVOR_SIM_ARGS, words apart (say "--every-byte"
// or "--restless --error-state"), else --restless.
QStringList sim_args() {
  const char* args = std::getenv("TALVOR_SIM_ARGS");
  return args ? QString::fromLocal8Bit(args).split(' ', Qt::SkipEmptyParts) : QStringList{"--restless"};
}

// The window at 1000 x 768 in the advanced view (so the advanced page can be
// shown), connected through the auto-detection dialog.
struct session_t {
  bench_folders_t folders;
  QProcess sim;
  bool online = false;

  session_t() {
    bench_app();
    start_sim_process(sim, QString::fromStdString((folders.root / "ecu0").string()), sim_args());
    create_windows();
    TMainForm& w = *MainForm;
    w.terminate_application = nullptr;
    show_main_window(w, 1000, 768);
    w.MenuViewClick(w.MenuViewAll);
    QApplication::processEvents();
  }
  ~session_t() {
    destroy_windows();
    sim.terminate();
    sim.waitForFinished();
  }

  bool connect() {
    if (!online) online = connect_through_dialog(*MainForm);
    return online && drv::is_online();
  }

  static void set_scope(bool on) {
    choose_traces(*MainForm, on);
    QApplication::processEvents();
  }

  static void show(page_t page) {
    TMainForm& w = *MainForm;
    if (page == welcome) {
      w.MenuShowWelcomeScrClick();
      return;
    }
    if (w.CheckBoxShowWelcomeScr->isChecked()) w.CheckBoxShowWelcomeScr->setChecked(false);
    switch (page) {
      case readings: w.MenuReadingsClick(); break;
      case parameters: w.MenuParametersClick(); break;
      case mapping: w.MenuMappingClick(); break;
      case map_16x8: w.MenuAdvancedMapClick(); break;
      case adaptation: w.MenuAdaptationClick(); break;
      case diagnostic: w.MenuDiagnosticClick(); break;
      case advanced: w.MenuAdvancedClick(); break;
      case welcome: break;
    }
  }
};

std::unique_ptr<session_t> session;

// The shown page's sheets: its first visible tab control, if any.
QTabWidget* page_sheets(TMainForm& w) {
  QWidget* const page = w.findChild<QWidget*>(w.current_tab());
  if (!page) return nullptr;
  for (QTabWidget* t : page->findChildren<QTabWidget*>())
    if (t->isVisible()) return t;
  return nullptr;
}

// Shows sheet `k` of the shown page; false when it has no such sheet (or it
// is hidden, as the diagnostic bus's is on a controller without one).
bool show_sheet(TMainForm& w, int k) {
  QTabWidget* const sheets = page_sheets(w);
  if (!sheets) return k == 0;
  if (k >= sheets->count() || !sheets->isTabVisible(k)) return false;
  sheets->setCurrentIndex(k);
  QApplication::processEvents();
  return true;
}

// The screen's name: the page, its sheet and the oscilloscope, and the
// simulator's mode.
std::string screen_label(TMainForm& w, const benchmark::State& state) {
  std::string label = w.current_tab().toStdString();
  if (QTabWidget* sheets = page_sheets(w)) label += "/" + std::to_string(sheets->currentIndex());
  if (state.range(1)) label += " +scope";
  return label + " [" + sim_args().join(' ').toStdString() + "]";
}

// Every screen once: each page's sheets (the 16 x 8 map is a sheet of the
// mapping page), the oscilloscope off, and the readings page with it on. A
// sheet hidden on this controller (the diagnostic bus's) is skipped.
void every_screen(benchmark::internal::Benchmark* b) {
  const std::pair<page_t, int> pages[] = {{welcome, 1},   {readings, 1},   {parameters, 4}, {mapping, 2},
                                          {adaptation, 1}, {diagnostic, 4}, {advanced, 2}};
  for (const auto& [page, sheets] : pages) {
    for (int sheet = 0; sheet < sheets; ++sheet) b->Args({page, 0, sheet});
    if (page == readings) b->Args({page, 1, 0});
  }
}

int idle_interval_ms() {
  const char* seconds = std::getenv("TALVOR_IDLE_SECONDS");
  return seconds ? std::max(1, std::atoi(seconds)) * 1000 : 15000;
}

// Before any page: nothing of the program's is ticking yet.
void bare_window_cpu_share(benchmark::State& state) {
  bench_app();
  bare_window_t w;
  w.show();
  if (state.range(0) == 2) w.add_readings_areas();
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, &w, [&] {
    if (++ticks % 4 != 0 || state.range(0) == 0) return;
    if (state.range(0) == 1) w.reading->setText(QString::number(ticks));
    else w.flip_areas();
  });
  timer.start();
  run_for_ms(3000);
  std::optional<event_counter_t> events;
  if (std::getenv("TALVOR_IDLE_EVENTS")) events.emplace();
  const int ticks0 = ticks;
  for (auto _ : state) {
    const double cpu0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    run_for_ms(idle_interval_ms());
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu0) / (wall.elapsed() / 1000.0);
    state.counters["load_avg_1min"] = load_average();
  }
  if (events) events->print("the bare window", (ticks - ticks0) / 4.0);
  const char* labels[] = {"the timer alone", "a label changed every 80 ms",
                          "the readings page's areas filled every 80 ms"};
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(bare_window_cpu_share)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Counts the paint events each widget receives, by class and object name.
class paint_counter_t final : public QObject {
 public:
  std::map<std::string, int> counts;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint)
      ++counts[std::string(o->metaObject()->className()) + " " + o->objectName().toStdString()];
    return false;
  }
  void print(const char* page) const {
    std::fprintf(stderr, "paints on %s:\n", page);
    for (const auto& [name, n] : counts) std::fprintf(stderr, "  %6d %s\n", n, name.c_str());
  }
};

// The window online on the benchmark's page (its first argument), with the
// oscilloscope or not (its second); null, and the benchmark skipped, when no
// controller answered.
TMainForm* online_on_page(benchmark::State& state) {
  if (!session) session = std::make_unique<session_t>();
  if (!session->connect()) {
    state.SkipWithError("no controller answered");
    return nullptr;
  }
  session_t::set_scope(state.range(1) != 0);
  session_t::show(static_cast<page_t>(state.range(0)));
  return MainForm;
}

// The window online on the benchmark's screen: its page, oscilloscope and
// sheet (third argument); null, and the benchmark skipped, when no
// controller answered or the page has no such sheet.
TMainForm* online_on_screen(benchmark::State& state) {
  TMainForm* const w = online_on_page(state);
  if (!w) return nullptr;
  if (!show_sheet(*w, static_cast<int>(state.range(2)))) {
    state.SkipWithError("no such sheet");
    return nullptr;
  }
  return w;
}

void page_cpu_share(benchmark::State& state) {
  TMainForm* const online = online_on_page(state);
  if (!online) return;
  TMainForm& w = *online;
  // The first paints and reads of the page are not the steady state.
  const char* warmup = std::getenv("TALVOR_IDLE_WARMUP");
  run_for_ms(warmup ? std::max(1, std::atoi(warmup)) * 1000 : 3000);
  const int interval_ms = idle_interval_ms();

  std::optional<paint_counter_t> paints;
  if (std::getenv("TALVOR_IDLE_PAINTS")) {
    paints.emplace();
    QApplication::instance()->installEventFilter(&*paints);
  }
  for (auto _ : state) {
    const std::uint32_t polls0 = w.priv->tick_status.poll_count;
    const double cpu0 = cpu_seconds();
    const double switches0 = context_switches();
    QElapsedTimer wall;
    wall.start();
    run_for_ms(interval_ms);
    const double seconds = wall.elapsed() / 1000.0;
    const double share = (cpu_seconds() - cpu0) / seconds;
    state.counters["cpu_percent"] = 100.0 * share;
    state.counters["switches_per_s"] = (context_switches() - switches0) / seconds;
    state.counters["load_avg_1min"] = load_average();
    state.counters["polls"] = w.priv->tick_status.poll_count - polls0;
  }
  state.SetLabel(w.current_tab().toStdString() + (state.range(1) ? " +scope" : ""));
  if (paints) {
    QApplication::instance()->removeEventFilter(&*paints);
    paints->print(w.current_tab().toStdString().c_str());
  }
}
BENCHMARK(page_cpu_share)
    ->ArgsProduct({benchmark::CreateDenseRange(welcome, advanced, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The window system's flushes of one window: each update request the
// window handles (every repaint asked for since the last one, at once), and
// each paint outside one (a repaint() draws and flushes there and then).
class flush_counter_t final : public QObject {
 public:
  explicit flush_counter_t(QWidget& window) : window_(window) { QApplication::instance()->installEventFilter(this); }
  ~flush_counter_t() override { QApplication::instance()->removeEventFilter(this); }
  flush_counter_t(const flush_counter_t&) = delete;
  flush_counter_t& operator=(const flush_counter_t&) = delete;
  long flushes = 0;
  // With TALVOR_IDLE_REGION: the area the window's paints covered (their
  // union in the window's coordinates) over all flushes, and each widget's
  // own painted area, to see where the flushed pixels come from.
  bool regions = std::getenv("TALVOR_IDLE_REGION") != nullptr;
  // Called after each flush with the region flushed (with regions on).
  std::function<void(const QRegion&)> flushed;
  double union_area = 0;
  long union_rects = 0;
  std::map<std::string, std::pair<long, double>> painted;  // paints, area
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && regions && o->isWidgetType() && static_cast<QWidget*>(o)->window() == &window_) {
      auto* widget = static_cast<QWidget*>(o);
      const QRegion r = static_cast<QPaintEvent*>(e)->region().translated(widget->mapTo(&window_, QPoint(0, 0)));
      flush_region_ += r;
      auto& [n, area] = painted[std::string(o->metaObject()->className()) + " " + o->objectName().toStdString()];
      ++n;
      for (const QRect& rect : r) area += static_cast<double>(rect.width()) * rect.height();
    }
    if (inside_) return false;
    if (e->type() == QEvent::UpdateRequest && o == &window_) {
      ++flushes;
      inside_ = true;
      flush_region_ = QRegion();
      QCoreApplication::sendEvent(o, e);
      for (const QRect& rect : flush_region_) union_area += static_cast<double>(rect.width()) * rect.height();
      union_rects += flush_region_.rectCount();
      inside_ = false;
      if (flushed) flushed(flush_region_);
      return true;
    }
    if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == &window_) {
      // A repaint() outside the update request: drawn and flushed at once.
      ++flushes;
      if (regions) {
        const QRegion r = flush_region_;
        flush_region_ = QRegion();
        for (const QRect& rect : r) union_area += static_cast<double>(rect.width()) * rect.height();
        union_rects += r.rectCount();
        if (flushed) QTimer::singleShot(0, this, [this, r] { flushed(r); });
      }
    }
    return false;
  }
  void print(long polls) const {
    if (!regions || polls == 0) return;
    std::fprintf(stderr, "per poll: %.0f pixels flushed in %.1f rectangles; painted per poll:\n", union_area / polls,
                 static_cast<double>(union_rects) / polls);
    for (const auto& [name, c] : painted)
      std::fprintf(stderr, "  %7.2f paints %9.0f px  %s\n", static_cast<double>(c.first) / polls, c.second / polls,
                   name.c_str());
  }

 private:
  QWidget& window_;
  bool inside_ = false;
  QRegion flush_region_;
};

// The widgets of `window` painted at least at every other poll over `polls`
// polls, each with its painted part's bounding box in the window's
// coordinates.
std::map<QWidget*, QRect> repainted_widgets(TMainForm& window, int polls) {
  struct painted_t final : QObject {
    QWidget* window = nullptr;
    std::map<QWidget*, std::pair<int, QRect>> seen;  // paints, bounding box
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(o);
      if (w->window() != window) return false;
      auto& [n, box] = seen[w];
      ++n;
      box |= static_cast<QPaintEvent*>(e)->region().boundingRect().translated(w->mapTo(window, QPoint(0, 0)));
      return false;
    }
  } painted;
  painted.window = &window;
  run_for_ms(200);
  const std::uint32_t polls0 = window.priv->tick_status.poll_count;
  QApplication::instance()->installEventFilter(&painted);
  while (static_cast<int>(window.priv->tick_status.poll_count - polls0) < polls) run_for_ms(20);
  QApplication::instance()->removeEventFilter(&painted);
  std::map<QWidget*, QRect> repainted;
  for (const auto& [w, seen] : painted.seen)
    if (2 * seen.first >= polls) repainted[w] = seen.second;
  return repainted;
}

// Their rectangles, those inside another left out.
std::vector<QRect> repainted_areas(TMainForm& window, int polls) {
  std::vector<QRect> areas;
  for (const auto& [w, box] : repainted_widgets(window, polls)) areas.push_back(box);
  std::vector<QRect> outer;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < areas.size() && !inside; ++j)
      inside = j != i && areas[j].contains(areas[i]) && (areas[j] != areas[i] || j < i);
    if (!inside) outer.push_back(areas[i]);
  }
  return outer;
}

// What `window` paints over `polls` polls, for the bare window to show again
// (bench/replay_floor.h): each widget's picture as painted, grabbed once the
// event loop has painted it, with the part of it that was painted.
replay_floor::recording_t record_replay(TMainForm& window, int polls) {
  struct painted_t final : QObject {
    QWidget* window = nullptr;
    bool grabbing = false;
    std::vector<std::pair<QWidget*, QRect>> paints;  // in paint order
    bool eventFilter(QObject* o, QEvent* e) override {
      if (grabbing || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(o);
      if (w->window() == window) paints.emplace_back(w, static_cast<QPaintEvent*>(e)->region().boundingRect());
      return false;
    }
  } painted;
  painted.window = &window;
  replay_floor::recording_t recording;
  std::map<QWidget*, std::size_t> boxes;
  run_for_ms(200);
  std::uint32_t poll = window.priv->tick_status.poll_count;
  QApplication::instance()->installEventFilter(&painted);
  recording.polls.emplace_back();
  while (true) {
    run_for_ms(5);
    painted.grabbing = true;
    for (const auto& [w, part] : painted.paints) {
      const auto [at, fresh] = boxes.emplace(w, recording.boxes.size());
      if (fresh) recording.boxes.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
      recording.polls.back().push_back({at->second, part, w->grab().toImage()});
    }
    painted.grabbing = false;
    painted.paints.clear();
    if (window.priv->tick_status.poll_count == poll) continue;
    poll = window.priv->tick_status.poll_count;
    if (static_cast<int>(recording.polls.size()) == polls) break;
    recording.polls.emplace_back();
  }
  QApplication::instance()->removeEventFilter(&painted);
  return recording;
}

// The floor of the wire: bare_link_window as a process of its own, talking to
// a restless simulator of its own.
struct wire_floor_t {
  // A folder of its own: the session's folders stay the session's.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("talvor_wire_floor_" + std::to_string(::getpid()));
  QProcess sim;
  bench_child::child_t window;

  bool start() {
    std::filesystem::create_directories(folder);
    const std::string line = (folder / "ecu").string();
    sim.start(QCoreApplication::applicationDirPath() + "/ecu-sim",
              {"--link", QString::fromStdString(line), "--restless"});
    QElapsedTimer started;
    started.start();
    while (!std::filesystem::exists(line) && started.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return std::filesystem::exists(line) &&
           window.start({bench_child::own_folder() + "/bare_link_window", "--link=" + line}, {});
  }
  // False once it has given up (no controller answered).
  bool running() { return window.pid > 0 && ::waitpid(window.pid, nullptr, WNOHANG) == 0; }
  ~wire_floor_t() {
    window.reap(0);
    sim.terminate();
    sim.waitForFinished();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  wire_floor_t() = default;
  wire_floor_t(const wire_floor_t&) = delete;
  wire_floor_t& operator=(const wire_floor_t&) = delete;
};

void online_share_against_floor(benchmark::State& state) {
  TMainForm* const online = online_on_screen(state);
  if (!online) return;
  TMainForm& w = *online;
  // The page's first paints are not the steady state.
  const char* warmup = std::getenv("TALVOR_IDLE_WARMUP");
  run_for_ms(warmup ? std::max(1, std::atoi(warmup)) * 1000 : 3000);
  // The floor: the bare window changing its label at every poll, or with
  // TALVOR_FLOOR_AREAS refilling the rectangles the page repaints, at the
  // window's size.
  // At the window's size, as the program is measured.
  std::vector<std::string> floor_args = {bench_child::own_folder() + "/bare_window", "--poll",
                                         "--size=" + std::to_string(w.width()) + "," + std::to_string(w.height())};
  std::size_t floor_areas = 0;
  if (std::getenv("TALVOR_FLOOR_AREAS")) {
    std::string areas = "--areas=";
    for (const QRect& r : repainted_areas(w, 25)) {
      areas += std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
               std::to_string(r.height()) + ";";
      ++floor_areas;
    }
    floor_args.push_back(areas);
  }
  // With TALVOR_FLOOR_REPLAY, the page's own paints of 50 polls shown again.
  std::size_t replay_boxes = 0;
  std::string replay_folder;
  if (std::getenv("TALVOR_FLOOR_REPLAY")) {
    const std::string folder = std::filesystem::temp_directory_path() / ("talvor_replay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    replay_folder = folder;
    const replay_floor::recording_t recording = record_replay(w, 50);
    if (!recording.save(folder)) {
      state.SkipWithError("the page's paints were not saved");
      return;
    }
    replay_boxes = recording.boxes.size();
    floor_args.push_back("--replay=" + folder);
  }
  bench_child::child_t floor;
  if (!floor.start(floor_args, {})) {
    state.SkipWithError("the bare window did not start");
    return;
  }
  // With TALVOR_FLOOR_WIRE, the wire's floor beside it: its own restless
  // simulator, so that neither simulator serves two.
  std::optional<wire_floor_t> wire;
  if (std::getenv("TALVOR_FLOOR_WIRE")) {
    wire.emplace();
    if (!wire->start()) {
      state.SkipWithError("the wire's floor did not connect");
      return;
    }
  }
  // The floor's start-up is not its steady state.
  run_for_ms(3000);
  if (wire && !wire->running()) {
    state.SkipWithError("the wire's floor found no controller");
    return;
  }
  const char* pair_seconds = std::getenv("TALVOR_PAIR_SECONDS");
  const int interval_ms = pair_seconds ? std::max(1, std::atoi(pair_seconds)) * 1000 : 4000;
  const char* pair_count = std::getenv("TALVOR_PAIRS");
  const int pairs = pair_count ? std::max(1, std::atoi(pair_count)) : 5;
  std::vector<double> program, bare, ratios, wired, wire_ratios;
  // Before the flush counter: its filter then runs first and the update
  // request it hands on is counted once.
  std::optional<event_counter_t> events;
  if (std::getenv("TALVOR_IDLE_EVENTS")) events.emplace();
  flush_counter_t flushes(w);
  const std::uint32_t polls0 = w.priv->tick_status.poll_count;
  for (auto _ : state) {
    for (int k = 0; k < pairs; ++k) {
      const double cpu0 = cpu_seconds();
      const double floor0 = floor.cpu_ms();
      const double wire0 = wire ? wire->window.cpu_ms() : 0;
      QElapsedTimer wall;
      wall.start();
      run_for_ms(interval_ms);
      const double seconds = wall.elapsed() / 1000.0;
      program.push_back(100.0 * (cpu_seconds() - cpu0) / seconds);
      bare.push_back(0.1 * (floor.cpu_ms() - floor0) / seconds);
      ratios.push_back(bare.back() > 0 ? program.back() / bare.back() : 0);
      if (!wire) continue;
      wired.push_back(0.1 * (wire->window.cpu_ms() - wire0) / seconds);
      wire_ratios.push_back(wired.back() > 0 ? program.back() / wired.back() : 0);
    }
  }
  const std::uint32_t polls = w.priv->tick_status.poll_count - polls0;
  state.counters["program_percent"] = median(program);
  state.counters["floor_percent"] = median(bare);
  state.counters["x_floor"] = median(ratios);
  // What the program may take at most beside the bare window.
  state.counters["goal_x_floor"] = state.range(1) ? 2.0 : 1.5;
  if (wire) {
    state.counters["wire_floor_percent"] = median(wired);
    state.counters["x_wire_floor"] = median(wire_ratios);
  }
  if (events) events->print(w.current_tab().toStdString().c_str(), polls);
  state.counters["flushes_per_poll"] = polls ? static_cast<double>(flushes.flushes) / polls : 0;
  flushes.print(polls);
  state.counters["load_avg_1min"] = load_average();
  if (floor_areas) state.counters["floor_areas"] = static_cast<double>(floor_areas);
  if (replay_boxes) state.counters["replay_boxes"] = static_cast<double>(replay_boxes);
  // The floor read its pictures when it started.
  if (!replay_folder.empty()) std::filesystem::remove_all(replay_folder);
  state.SetLabel(screen_label(w, state));
}
BENCHMARK(online_share_against_floor)
    ->Apply(every_screen)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The pixels sent to the display at each poll beside the pixels that
// changed on it: the flushed region's area, and the window's image on the X
// server, grabbed after each flush and compared with the one before. A pass
// of its own, since the grabs cost the program's process time; the flushes
// per poll are counted too. Ratio: sent over changed (at least one).
//   TALVOR_PIXEL_POLLS=100   the polls counted (default 100)
//   TALVOR_IDLE_REGION=1     who painted the flushed pixels
void online_pixels_per_poll(benchmark::State& state) {
  TMainForm* const online = online_on_screen(state);
  if (!online) return;
  TMainForm& w = *online;
  const char* warmup = std::getenv("TALVOR_IDLE_WARMUP");
  run_for_ms(warmup ? std::max(1, std::atoi(warmup)) * 1000 : 3000);
  const char* polls_wanted = std::getenv("TALVOR_PIXEL_POLLS");
  const std::uint32_t wanted = polls_wanted ? static_cast<std::uint32_t>(std::max(1, std::atoi(polls_wanted))) : 100;
  QScreen* const screen = w.windowHandle() ? w.windowHandle()->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    state.SkipWithError("no screen to grab");
    return;
  }
  // Wholly on the screen: the X server keeps no pixels of a part off it.
  w.move(0, 0);
  run_for_ms(200);
  if (!screen->geometry().contains(w.frameGeometry())) {
    state.SkipWithError("the window does not fit on the screen");
    return;
  }
  const auto grab = [&] { return screen->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
  QImage last = grab();
  double changed = 0, changed_outside = 0;
  flush_counter_t flushes(w);
  const bool who_painted = flushes.regions;
  flushes.regions = true;
  flushes.flushed = [&](const QRegion& sent) {
    const QImage now = grab();
    if (now.size() == last.size()) {
      for (int y = 0; y < now.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(last.constScanLine(y));
        for (int x = 0; x < now.width(); ++x) {
          if (a[x] == b[x]) continue;
          ++changed;
          changed_outside += !sent.contains(QPoint(x, y));
        }
      }
    }
    last = now;
  };
  const std::uint32_t polls0 = w.priv->tick_status.poll_count;
  for (auto _ : state)
    while (w.priv->tick_status.poll_count - polls0 < wanted) run_for_ms(20);
  flushes.flushed = nullptr;
  const double polls = w.priv->tick_status.poll_count - polls0;
  state.counters["sent_px"] = flushes.union_area / polls;
  state.counters["changed_px"] = changed / polls;
  state.counters["x_changed"] = flushes.union_area / std::max(changed, 1.0);
  state.counters["goal_x_changed"] = 2;
  // Changed outside what was flushed with them: a flush of its own drew them.
  state.counters["changed_outside_px"] = changed_outside / polls;
  state.counters["flushes_per_poll"] = static_cast<double>(flushes.flushes) / polls;
  state.counters["polls"] = polls;
  state.counters["load_avg_1min"] = load_average();
  if (who_painted) flushes.print(static_cast<long>(polls));
  state.SetLabel(screen_label(w, state));
}
BENCHMARK(online_pixels_per_poll)
    ->Apply(every_screen)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One poll period: the live frame, three ticks without one, the paint.
// A function of its own so that a profiler can be told to count it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*poll_period*').
// The count is printed at the end, for dividing a profiler's total by it.
long poll_periods = 0;
[[gnu::noinline]] void poll_period(const std::function<void(bool)>& tick) {
  ++poll_periods;
  for (int i = 0; i < 4; ++i) tick(i == 0);
  QApplication::processEvents();
}

// The widgets painted since the last take(), each once.
class painted_widgets_t final : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType()) painted_.push_back(static_cast<QWidget*>(o));
    return false;
  }
  std::vector<QWidget*> take() {
    std::vector<QWidget*> painted;
    painted.swap(painted_);
    std::sort(painted.begin(), painted.end());
    painted.erase(std::unique(painted.begin(), painted.end()), painted.end());
    return painted;
  }

 private:
  std::vector<QWidget*> painted_;
};

// Paints that left a widget's pixels as they were before: repaints that
// could have been left out.
class unchanged_paints_t {
 public:
  void compare(const std::vector<QWidget*>& painted) {
    for (QWidget* w : painted) {
      const QImage image = w->grab().toImage();
      const std::size_t hash = qHashBits(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
      auto& [same, all] = counts_[std::string(w->metaObject()->className()) + " " + w->objectName().toStdString()];
      ++all;
      const auto last = last_.find(w);
      if (last != last_.end() && last->second == hash) ++same;
      last_[w] = hash;
    }
  }
  void print() const {
    std::fprintf(stderr, "paints that left the pixels as they were:\n");
    for (const auto& [name, c] : counts_) std::fprintf(stderr, "  %6d of %6d  %s\n", c.first, c.second, name.c_str());
  }

 private:
  std::map<QWidget*, std::size_t> last_;
  std::map<std::string, std::pair<int, int>> counts_;
};

// The page shown with the timer stopped and a minute of the engine model's
// driving behind it; tick drives it on. The timer runs again afterwards if
// it ran before.
class driven_page_t {
 public:
  explicit driven_page_t(benchmark::State& state) {
    if (!session) session = std::make_unique<session_t>();
    TMainForm& w = *MainForm;
    // Only the frames made here: no poll of the timer's own in between.
    timer_was_on_ = w.Timer1->isActive();
    w.Timer1->stop();
    // As the first live frame would: every page gathers from it on.
    w.build_pages();
    session_t::set_scope(state.range(1) != 0);
    session_t::show(static_cast<page_t>(state.range(0)));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (std::getenv("TALVOR_IDLE_RESTLESS")) drive().make_restless();
    // A minute of driving first: the steady state, not the first sight of
    // every reading.
    for (int i = 0; i < 3000; ++i) tick(i % 4 == 0);
    state.SetLabel(w.current_tab().toStdString() + (state.range(1) ? " +scope" : ""));
  }
  ~driven_page_t() {
    if (timer_was_on_) MainForm->Timer1->start();
  }
  static engine_drive_t& drive() {
    static engine_drive_t d;
    return d;
  }
  driven_page_t(const driven_page_t&) = delete;
  driven_page_t& operator=(const driven_page_t&) = delete;

  static void tick(bool live) {
    drive().tick(*MainForm, live);
    QApplication::sendPostedEvents();
  }

 private:
  bool timer_was_on_ = false;
};

// The events delivered, by type, and the paints, by widget, while counting.
class event_counts_t final : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    ++by_type_[e->type()];
    if (e->type() == QEvent::Paint && o->isWidgetType()) {
      auto& [paints, rects] = paints_[std::string(o->metaObject()->className()) + " " + o->objectName().toStdString()];
      ++paints;
      rects += static_cast<const QPaintEvent*>(e)->region().rectCount();
    }
    return false;
  }
  void print(long polls, long allocated) const {
    if (polls <= 0) return;
    const auto per_poll = [polls](long n) { return static_cast<double>(n) / static_cast<double>(polls); };
    std::fprintf(stderr, "per poll period, over %ld: %.1f memory blocks allocated\n", polls, per_poll(allocated));
    for (const auto& [type, n] : by_type_) std::fprintf(stderr, "  %7.2f events of type %d\n", per_poll(n), type);
    for (const auto& [name, n] : paints_)
      std::fprintf(stderr, "  %7.2f paints of %s, %.1f rectangles each\n", per_poll(n.first), name.c_str(),
                   static_cast<double>(n.second) / static_cast<double>(std::max(n.first, 1L)));
  }

 private:
  std::map<int, long> by_type_;
  std::map<std::string, std::pair<long, long>> paints_;  // paints, their rectangles
};

void page_frame_cost(benchmark::State& state) {
  const driven_page_t page(state);
  std::optional<painted_widgets_t> painted;
  unchanged_paints_t unchanged;
  if (std::getenv("TALVOR_IDLE_SAME")) {
    painted.emplace();
    QApplication::instance()->installEventFilter(&*painted);
  }
  std::optional<event_counts_t> events;
  long polls = 0;
  if (std::getenv("TALVOR_IDLE_EVENTS")) {
    events.emplace();
    QApplication::instance()->installEventFilter(&*events);
    allocations = 0;
    count_allocations = true;
  }
  for (auto _ : state) {
    ++polls;
    poll_period(driven_page_t::tick);
    if (!painted) continue;
    unchanged.compare(painted->take());
    painted->take();  // the grabs' own paints
  }
  if (painted) {
    QApplication::instance()->removeEventFilter(&*painted);
    unchanged.print();
  }
  if (events) {
    count_allocations = false;
    QApplication::instance()->removeEventFilter(&*events);
    events->print(polls, allocations.load());
  }
}
BENCHMARK(page_frame_cost)
    ->ArgsProduct({benchmark::CreateDenseRange(welcome, advanced, 1), {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3);

// The poll's tick in the running program follows the tick before it by 20 ms
// of sleep. So does each period here; the sleep is not counted.
void sleep_one_tick(benchmark::State& state) {
  state.PauseTiming();
  usleep(20000);
  state.ResumeTiming();
}

void page_frame_cost_paced(benchmark::State& state) {
  const driven_page_t page(state);
  for (auto _ : state) {
    sleep_one_tick(state);
    poll_period(driven_page_t::tick);
  }
}
// The paced benchmarks: the welcome and readings pages, with and without
// traces, 250 polls (about 6 s).
void paced_runs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{welcome, readings}, {0, 1}})->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond)->Iterations(250);
}
BENCHMARK(page_frame_cost_paced)->Apply(paced_runs);

// The floor under page_frame_cost_paced: the pixels the page painted at each
// of 100 polls, grabbed beforehand, shown again at the same places through a
// bare window's boxes, paced the same way. Nothing is computed; what is left
// is Qt's and the X server's cost of showing them.
void page_pixels_replayed_paced(benchmark::State& state) {
  const driven_page_t page(state);
  TMainForm& w = *MainForm;
  QWidget window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.setGeometry(w.geometry());
  std::map<QWidget*, replay_floor::picture_box_t*> boxes;
  std::vector<std::vector<std::pair<replay_floor::picture_box_t*, QImage>>> polls(100);
  painted_widgets_t painted;
  QApplication::instance()->installEventFilter(&painted);
  for (auto& poll : polls) {
    poll_period(driven_page_t::tick);
    for (QWidget* widget : painted.take()) {
      if (widget->window() != &w) continue;
      replay_floor::picture_box_t*& box = boxes[widget];
      if (!box) {
        box = new replay_floor::picture_box_t(&window);
        box->setGeometry(QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()));
      }
      poll.emplace_back(box, widget->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    painted.take();  // the grabs' own paints
  }
  QApplication::instance()->removeEventFilter(&painted);
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  std::size_t n = 0;
  for (auto _ : state) {
    sleep_one_tick(state);
    for (auto& [box, picture] : polls[n++ % polls.size()]) {
      box->picture = picture;
      box->update();
    }
    QApplication::processEvents();
  }
  state.counters["boxes"] = static_cast<double>(boxes.size());
}
BENCHMARK(page_pixels_replayed_paced)->Apply(paced_runs);

// Plain work, nothing of Qt's or the program's: a picture-sized fill read
// back, and a map of short strings walked and rewritten. Timed on the
// thread's own processor clock after a sleep of the argument's microseconds.
void machine_cold_cost(benchmark::State& state) {
  static std::vector<std::uint32_t> picture(640 * 320);
  static std::map<int, std::string> map;
  const auto thread_seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  std::uint32_t sum = 0;
  for (auto _ : state) {
    if (state.range(0) > 0) usleep(static_cast<useconds_t>(state.range(0)));
    const double t0 = thread_seconds();
    std::memset(picture.data(), 0xFF, picture.size() * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < picture.size(); i += 16) sum += picture[i];
    for (int k = 0; k < 2000; ++k) {
      std::string& s = map[(k * 7919) % 5000];
      s = std::to_string(k + static_cast<int>(sum & 7));
      sum += static_cast<std::uint32_t>(s.size());
    }
    state.SetIterationTime(thread_seconds() - t0);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(machine_cold_cost)->Arg(0)->Arg(1000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  session.reset();  // the windows go before the application
  benchmark::Shutdown();
  if (poll_periods > 0) std::fprintf(stderr, "poll periods measured: %ld\n", poll_periods);
  return 0;
}
