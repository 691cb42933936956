// Start-up as the fitter sees it: from starting build/bin/talvor (its data
// and runtime folders in a scratch folder) to its main window mapped,
// painted and answering. Watched from outside through the X server, the way
// a window manager tells a hung window: the window is pinged
// (_NET_WM_PING) once mapped, and counts as answering when the program's
// event loop has sent the ping back and its pixels show a painted window.
// Reported: the wall time (the iteration time), the program's processor time
// up to then (all threads) and its peak memory so far. The same for a bare
// Qt window (bench/bare_window.h): what Qt and the display cost before the
// program builds anything. And the two side by side: started in turns, the
// medians of each and of the pairs' ratios, with the load beside them.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/figures.h"

namespace fs = std::filesystem;

namespace {

template <class T>
using reply_t = std::unique_ptr<T, decltype(&std::free)>;

struct x_watch_t {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t wm_protocols = 0, net_wm_ping = 0, net_wm_pid = 0, wm_delete = 0;

  x_watch_t() {
    int screen_no = 0;
    c = xcb_connect(nullptr, &screen_no);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_no && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    root = it.data->root;
    wm_protocols = atom("WM_PROTOCOLS");
    net_wm_ping = atom("_NET_WM_PING");
    net_wm_pid = atom("_NET_WM_PID");
    wm_delete = atom("WM_DELETE_WINDOW");
    // Maps of top-level windows; the ping answers go to whoever watches the
    // root's own structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }
  ~x_watch_t() { xcb_disconnect(c); }
  bool ok() const { return c && !xcb_connection_has_error(c) && root; }

  xcb_atom_t atom(const char* name) {
    reply_t<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return r ? r->atom : 0;
  }

  std::optional<std::uint32_t> pid_of(xcb_window_t w) {
    reply_t<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!r || xcb_get_property_value_length(r.get()) < 4) return std::nullopt;
    std::uint32_t v = 0;
    std::memcpy(&v, xcb_get_property_value(r.get()), 4);
    return v;
  }

  void send_protocol(xcb_window_t w, xcb_atom_t protocol, std::uint32_t serial) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = wm_protocols;
    e.data.data32[0] = protocol;
    e.data.data32[1] = serial;  // stands for the timestamp
    e.data.data32[2] = w;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
  }

  // Painted: the window's pixels show more than the few colours of a
  // window no one has drawn yet.
  bool painted(xcb_window_t w) {
    reply_t<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    if (!g) return false;
    reply_t<xcb_get_image_reply_t> img(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, ~0u),
                            nullptr),
        &std::free);
    if (!img || img->depth < 24) return false;
    const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(img.get()));
    const std::size_t n = static_cast<std::size_t>(xcb_get_image_data_length(img.get())) / 4;
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < n && colours.size() < 16; i += 37) colours.insert(px[i] & 0xFFFFFF);
    return colours.size() >= 16;
  }

  // The next event within `ms`; null when none came.
  reply_t<xcb_generic_event_t> next_event(int ms) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
      if (::poll(&p, 1, ms) > 0) e = xcb_poll_for_event(c);
    }
    return reply_t<xcb_generic_event_t>(e, &std::free);
  }
};

struct scratch_t {
  fs::path root = fs::temp_directory_path() / ("talvor_start_bench_" + std::to_string(::getpid()));
  scratch_t() {
    fs::create_directories(root / "appdata");
    fs::create_directories(root / "temp");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
  }
  ~scratch_t() { fs::remove_all(root); }
  std::map<std::string, std::string> env() const {
    return {{"APPDATA", (root / "appdata").string()},
            {"TEMP", (root / "temp").string()},
            {"XDG_RUNTIME_DIR", (root / "run").string()},
            {"TALVOR_PORTS", ""}};
  }
};

// The program started: build/bin/talvor beside the benchmark, or the one
// TALVOR_START_BENCH_PROGRAM names (a copy of an earlier build, to compare).
std::string program() {
  const char* other = std::getenv("TALVOR_START_BENCH_PROGRAM");
  return other && *other ? std::string(other) : bench_child::own_folder() + "/talvor";
}

struct start_t {
  double wall_ms = 0;
  double cpu_ms = 0;
  double peak_mb = 0;
  bool ok = false;
};

// One start of the program, closed again through its close box.
start_t start_once(x_watch_t& x, const scratch_t& scratch, const std::string& path) {
  start_t out;
  bench_child::child_t child;
  const double t0 = bench_child::now_ms();
  if (!child.start({path}, scratch.env())) return out;
  xcb_window_t window = 0;
  std::uint32_t serial = 0;
  const double give_up = t0 + 30000;
  while (bench_child::now_ms() < give_up) {
    reply_t<xcb_generic_event_t> e = x.next_event(50);
    if (!e) continue;
    const std::uint8_t type = e->response_type & 0x7F;
    if (type == XCB_MAP_NOTIFY && !window) {
      const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e.get());
      if (x.pid_of(m->window) == static_cast<std::uint32_t>(child.pid)) {
        window = m->window;
        x.send_protocol(window, x.net_wm_ping, ++serial);
      }
    } else if (type == XCB_CLIENT_MESSAGE && window) {
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e.get());
      if (m->type != x.wm_protocols || m->data.data32[0] != x.net_wm_ping || m->data.data32[2] != window ||
          m->data.data32[1] != serial)
        continue;
      const double t = bench_child::now_ms();
      const double cpu = child.cpu_ms();
      if (x.painted(window)) {
        out.wall_ms = t - t0;
        out.cpu_ms = cpu;
        out.peak_mb = child.status_mb("VmHWM");
        out.ok = true;
        break;
      }
      x.send_protocol(window, x.net_wm_ping, ++serial);
    }
  }
  if (window) x.send_protocol(window, x.wm_delete, 0);
  child.reap(10000);
  return out;
}

void start_and_watch(benchmark::State& state, const std::string& path) {
  // One connection for the whole run: a server losing its last client
  // resets, and a connection made meanwhile fails.
  static x_watch_t x;
  if (!x.ok()) {
    state.SkipWithError("no X display");
    return;
  }
  scratch_t scratch;
  // The first start of a fresh data folder writes the settings every later
  // start reads: not timed.
  if (!start_once(x, scratch, path).ok) {
    state.SkipWithError("the program's window never answered");
    return;
  }
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const start_t s = start_once(x, scratch, path);
    if (!s.ok) {
      state.SkipWithError("the program's window never answered");
      return;
    }
    state.SetIterationTime(s.wall_ms / 1e3);
    cpu += s.cpu_ms;
    peak = std::max(peak, s.peak_mb);
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peak;
}
void start_to_answering_window(benchmark::State& state) { start_and_watch(state, program()); }
BENCHMARK(start_to_answering_window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void start_of_a_bare_window(benchmark::State& state) {
  start_and_watch(state, bench_child::own_folder() + "/bare_window");
}
BENCHMARK(start_of_a_bare_window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Pairs of starts, the program's and the bare window's one after the other
// (which goes first alternates), so that both meet the same load; the ratio
// of each pair, and the medians.
void start_against_bare_window(benchmark::State& state) {
  static x_watch_t x;
  if (!x.ok()) {
    state.SkipWithError("no X display");
    return;
  }
  scratch_t scratch;
  const std::string bare = bench_child::own_folder() + "/bare_window";
  if (!start_once(x, scratch, program()).ok || !start_once(x, scratch, bare).ok) {
    state.SkipWithError("a window never answered");
    return;
  }
  const char* pairs_text = std::getenv("TALVOR_START_PAIRS");
  const int pairs = pairs_text ? std::max(5, std::atoi(pairs_text)) : 7;
  std::vector<double> program_ms, bare_ms, ratios, program_cpu, bare_cpu;
  for (auto _ : state) {
    for (int k = 0; k < pairs; ++k) {
      start_t p, b;
      if (k % 2) {
        b = start_once(x, scratch, bare);
        p = start_once(x, scratch, program());
      } else {
        p = start_once(x, scratch, program());
        b = start_once(x, scratch, bare);
      }
      if (!p.ok || !b.ok) {
        state.SkipWithError("a window never answered");
        return;
      }
      program_ms.push_back(p.wall_ms);
      bare_ms.push_back(b.wall_ms);
      ratios.push_back(p.wall_ms / b.wall_ms);
      program_cpu.push_back(p.cpu_ms);
      bare_cpu.push_back(b.cpu_ms);
    }
    state.SetIterationTime(median(program_ms) / 1e3);
  }
  state.counters["program_ms"] = median(program_ms);
  state.counters["floor_ms"] = median(bare_ms);
  state.counters["x_floor"] = median(ratios);
  state.counters["program_cpu_ms"] = median(program_cpu);
  state.counters["floor_cpu_ms"] = median(bare_cpu);
  state.counters["load_avg_1min"] = load_average();
}
BENCHMARK(start_against_bare_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
