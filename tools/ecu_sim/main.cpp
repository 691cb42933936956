// ecu-sim: a simulated controller on a pseudo-terminal.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "tools/ecu_sim/command_lines.h"
#include "tools/ecu_sim/engine_image.h"
#include "tools/ecu_sim/simulator.h"

namespace {

// Runs the simulated controller from the command line. The options fill a settings object and a
// few locals; the simulator is then built, given its image and start settings, started, and its
// device path printed. After that the main thread waits in a single ppoll loop for input and for
// SIGINT or SIGTERM. Bytes from stdin are split into lines, and each line goes to run_command,
// which acts on the running simulator. A quit command, a signal or a poll failure leaves the loop
// for the one call to stop. The signals must be blocked before the simulator exists.
volatile sig_atomic_t got_signal = 0;
// Only sets a flag, because little else may be done inside a signal handler; the main loop does
// the actual shutdown.
void on_signal(int) { got_signal = 1; }

// Printed both by --help and by the help command. The limits in this text are written by hand, so
// a change to the injector size range in live_block or to a maximum passed to parse_number has to
// be made here too.
const char usage[] =
    "usage: ecu-sim [options]\n"
    "Simulates the gas-injection controller on a pseudo-terminal and prints the\n"
    "slave device path on stdout.\n"
    "\n"
    "  --variant 0|1      line speed: 0 = 57600 baud, 1 = 38400 baud (default 0)\n"
    "  --hw N             hardware code of the identify answer (default 0x21)\n"
    "  --sw N             software version of the identify answer (default 4)\n"
    "  --link PATH        symlink PATH to the slave device (removed at exit)\n"
    "  --log FILE|-       log every received frame as \"<t_us> <hex bytes>\"\n"
    "  --params FILE      load the parameter image from a .vtecu file\n"
    "  --blank            start from a blank image (only the injector count and\n"
    "                     serial words set) and a cold engine, instead of a\n"
    "                     fitted controller on a warm engine\n"
    "  --fault KIND       misbehave on every reply: none, silence, checksum, stray,\n"
    "                     late, late-data (identify on time), truncated, kind\n"
    "  --late-ms N        how late the late faults answer (default 450)\n"
    "  --lose-writes N    lose every Nth parameter write frame, as line noise would\n"
    "  --seed N           seed of the live-data animation (default 1)\n"
    "  --injector-size P  the gas injectors' flow in percent of what the engine\n"
    "                     needs, 10..400 (default 100: the fitted settings suit\n"
    "                     them exactly; below about 75 an adaptation ends \"too\n"
    "                     small\", above about 145 \"too big\")\n"
    "  --idle             the engine idles, as a standing car for an adaptation,\n"
    "                     instead of driving its cycle of rpm and load\n"
    "  --restless         every reading the pages show changes at every poll\n"
    "                     (temperatures, tank and supply step a notch each time)\n"
    "  --every-byte       every byte of the readings block takes another value at\n"
    "                     every poll, positions and status bits included, but\n"
    "                     the count of stored errors (the frames stay whole;\n"
    "                     the image and the error memory are untouched)\n"
    "  --error-state      the fuel state shows the controller's error state, so\n"
    "                     its lamps flash, until a fuel command changes it\n"
    "  --help             show this text\n"
    "\n"
    "Commands on stdin:\n"
    "  fault KIND [COUNT] misbehave on the next COUNT replies (default: all)\n"
    "  late MS            how late the late faults answer from now on\n"
    "  lose-writes N [COUNT]  lose every Nth write frame from now on, COUNT of\n"
    "                     them (default: all); N 0 loses none\n"
    "  unplug             vanish as an unplugged adapter does\n"
    "  unplug-after-writes N  vanish once N more parameter writes were taken\n"
    "  injector-size P    the gas injectors' flow from now on, as --injector-size\n"
    "  engine idle|drive  idle, or drive the cycle of rpm and load\n"
    "  errors [CODE...]   fill the error memory with these codes\n"
    "  hold NAME VALUE    hold a reading at a raw signed word whatever the engine\n"
    "                     does (NAME: gas-temp, reducer-temp); VALUE off frees it\n"
    "  status             show the frame counters\n"
    "  quit               stop\n";

// Accepts a whole string as a number from 0 to max and leaves out untouched on failure, so callers
// see their initial value. Base 0 reads 0x21 as 33 and 010 as 8. A minus sign gets through strtoul
// but wraps: -1 becomes the largest unsigned long and fails the test against max, which is why
// callers that allow -1 compare the text first.
bool parse_number(const char* text, unsigned long max, unsigned long& out) {
  char* end = nullptr;
  // strtoul reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 0);
  // An empty string shows as end == text, and trailing characters, as in 12x, leave end short of
  // the terminator.
  if (errno != 0 || end == text || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

bool parse_size(const char* text, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  // The range test is written as a negation so that nan, which strtod accepts, is refused as well:
  // every comparison with it is false. The limits themselves, 10 and 400, are allowed.
  if (errno != 0 || end == text || *end != '\0' ||
      !(v >= ecu_sim::live_block::min_injector_size && v <= ecu_sim::live_block::max_injector_size))
    return false;
  out = v;
  return true;
}

void print_status(const ecu_sim::simulator& sim) {
  const ecu_sim::counters c = sim.stats();
  // The arguments must stay in the order of the format, with petrol before gas in the slashed
  // pairs. The temporary string holding the fault name lives until printf returns, so its c_str
  // pointer stays valid for the call.
  std::printf(
      "frames %u (garbage bytes %u, wrong speed %u), replies %u\n"
      "identify %u, pages %u, error reads %u, readings %u\n"
      "byte writes %u, word writes %u, stores %u\n"
      "to gas %u, to auto %u, to petrol %u, erase errors %u\n"
      "clear tables %u/%u, clear grids %u/%u, cylinder masks %u, gas-off masks %u\n"
      "obd erase %u, obd read all %u, obd read codes %u, unknown %u\n"
      "fault %s, lost writes %u (every %u)\n"
      "engine %s, injector size %g %%\n",
      c.frames, c.garbage_bytes, c.wrong_speed, c.replies, c.identify, c.page_reads,
      c.error_reads, c.readings, c.byte_writes, c.word_writes, c.stores, c.to_gas, c.to_auto,
      c.to_petrol, c.erase_errors, c.clear_petrol_table, c.clear_gas_table,
      c.clear_petrol_grid, c.clear_gas_grid, c.cylinder_masks, c.gas_off_masks,
      c.obd_erase_dtcs, c.obd_read_all, c.obd_read_dtcs, c.unknown,
      std::string(ecu_sim::fault_name(sim.current_fault())).c_str(), c.lost_writes,
      sim.write_loss_every(), sim.idle() ? "idle" : "drive", sim.injector_size());
  // Stdout is fully buffered when it is a pipe, so without the flush a controlling program would
  // wait for the answer.
  std::fflush(stdout);
}

// One line from stdin; false ends the program.
bool run_command(ecu_sim::simulator& sim, const std::string& line) {
  // A bad command only prints a message and returns true, so a typing error never stops the
  // simulation. Words left over after the expected arguments are ignored.
  std::istringstream in(line);
  std::string word;
  // A blank line is no command and no error.
  if (!(in >> word)) return true;
  if (word == "quit" || word == "exit") return false;
  if (word == "status") {
    print_status(sim);
  } else if (word == "fault") {
    std::string name, count_text;
    // -1 stands for no limit and is what a missing count or a literal -1 leaves in place.
    int count = -1;
    in >> name >> count_text;
    const auto kind = ecu_sim::fault_from_name(name);
    unsigned long n = 0;
    // parse_number would refuse -1, so that text is let through before it is called. With "fault
    // silence 3", n becomes 3 and so does count.
    const bool count_ok = count_text.empty() || count_text == "-1" ||
                          parse_number(count_text.c_str(), 1000000, n);
    if (!count_text.empty() && count_text != "-1") count = static_cast<int>(n);
    // Both checks come before the simulator is touched, so a bad count leaves the current fault as
    // it was.
    if (!kind || !count_ok) {
      std::fprintf(stderr, "fault: unknown kind or count\n");
      return true;
    }
    sim.set_fault(*kind, count);
  } else if (word == "late") {
    std::string ms_text;
    unsigned long ms = 0;
    if (!(in >> ms_text) || !parse_number(ms_text.c_str(), 60000, ms)) {
      std::fprintf(stderr, "late: milliseconds 0..60000\n");
      return true;
    }
    sim.set_late_delay(std::chrono::milliseconds(ms));
  } else if (word == "lose-writes") {
    std::string every_text, count_text;
    in >> every_text >> count_text;
    unsigned long every = 0, n = 0;
    // The interval is required: when it is missing, every_text is empty and parse_number refuses
    // it.
    const bool every_ok = parse_number(every_text.c_str(), 1000000, every);
    const bool count_ok = count_text.empty() || count_text == "-1" ||
                          parse_number(count_text.c_str(), 1000000, n);
    if (!every_ok || !count_ok) {
      std::fprintf(stderr, "lose-writes: every N (0 for none) and an optional count\n");
      return true;
    }
    // The cast cannot overflow, as parse_number has capped n at 1000000.
    const int count = count_text.empty() || count_text == "-1" ? -1 : static_cast<int>(n);
    sim.set_write_loss(static_cast<unsigned>(every), count);
  } else if (word == "injector-size") {
    std::string text;
    double percent = 0;
    if (!(in >> text) || !parse_size(text.c_str(), percent)) {
      std::fprintf(stderr, "injector-size: percent 10..400\n");
      return true;
    }
    sim.set_injector_size(percent);
  } else if (word == "engine") {
    std::string how;
    in >> how;
    if (how != "idle" && how != "drive") {
      std::fprintf(stderr, "engine: idle or drive\n");
      return true;
    }
    sim.set_idle(how == "idle");
  } else if (word == "unplug") {
    sim.unplug();
  } else if (word == "unplug-after-writes") {
    std::string n_text;
    unsigned long n = 0;
    if (!(in >> n_text) || !parse_number(n_text.c_str(), 1000000, n)) {
      std::fprintf(stderr, "unplug-after-writes: a count of writes (0 cancels)\n");
      return true;
    }
    sim.unplug_after_writes(static_cast<unsigned>(n));
  } else if (word == "errors") {
    // Starts zeroed, so the command replaces the whole memory rather than adding to it; without
    // codes it sets an empty memory with count 0.
    ecu_sim::error_block mem{};
    unsigned n = 0;
    unsigned code;
    // Stops after 32 codes or at the first word that is not a number. Codes are read by the stream
    // as decimal, unlike the other numbers here, which also take 0x. The 32 words fill bytes 0 to
    // 63, so the count follows at 64: "errors 5 9" puts 5 at offset 0, 9 at 2 and 2 at 64.
    while (n < 32 && in >> code) {
      ecu_sim::put_word(mem.data(), 2 * n, static_cast<std::uint16_t>(code));
      ++n;
    }
    ecu_sim::put_word(mem.data(), 64, static_cast<std::uint16_t>(n));
    sim.set_error_memory(mem);
  } else if (word == "hold") {
    // The readings a broken sensor can drive out of any range.
    static const std::pair<const char*, unsigned> names[] = {{"gas-temp", ecu_sim::field::gas_temp},
                                                             {"reducer-temp", ecu_sim::field::reducer_temp}};
    std::string name, value_text;
    in >> name >> value_text;
    // Comparing through std::string matches the characters; two plain char pointers would compare
    // addresses.
    const auto* found = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return name == n.first; });
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(value_text.c_str(), &end, 0);
    // The word off also goes through strtol, which finds no digits in it, so its result must be
    // ignored whenever off is set.
    const bool off = value_text == "off";
    // The name is tested first, and found is dereferenced only after this check has passed. A
    // missing value fails because strtol consumes nothing.
    if (found == std::end(names) || (!off && (errno != 0 || end == value_text.c_str() || *end != '\0' ||
                                              v < -32768 || v > 32767))) {
      std::fprintf(stderr, "hold: gas-temp or reducer-temp, and -32768..32767 or off\n");
      return true;
    }
    // A negative value keeps its 16-bit pattern in the cast: -40 is held as 0xFFD8.
    sim.hold_reading(found->second, off ? std::nullopt : std::optional<std::uint16_t>(static_cast<std::uint16_t>(v)));
  } else if (word == "help") {
    std::fputs(usage, stdout);
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "unknown command: %s\n", word.c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ecu_sim::options opts;
  std::string params;
  ecu_sim::fault start_fault = ecu_sim::fault::none;
  bool blank = false;
  unsigned long lose_every = 0;
  double injector_size = 100;
  bool idle = false;

  // Options without a value are handled first and continue; whatever gets past them takes the next
  // argument. A new plain switch therefore belongs above the check for a missing value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arg == "--blank") {
      blank = true;
      continue;
    }
    if (arg == "--idle") {
      idle = true;
      continue;
    }
    if (arg == "--restless") {
      opts.restless = true;
      continue;
    }
    if (arg == "--every-byte") {
      opts.every_byte = true;
      continue;
    }
    if (arg == "--error-state") {
      opts.error_state = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "ecu-sim: %s needs a value (try --help)\n", arg.c_str());
      return 2;
    }
    const char* value = argv[++i];
    unsigned long n = 0;
    // Each branch may store its number even when parsing failed, since a false ok ends the program
    // below before opts is used. Bad usage exits with 2, a failed start with 1.
    bool ok = true;
    if (arg == "--variant") {
      ok = parse_number(value, 1, n);
      opts.variant = static_cast<int>(n);
    } else if (arg == "--hw") {
      ok = parse_number(value, 255, n);
      opts.hw_code = static_cast<std::uint8_t>(n);
    } else if (arg == "--sw") {
      ok = parse_number(value, 255, n);
      opts.sw_version = static_cast<std::uint8_t>(n);
    } else if (arg == "--seed") {
      ok = parse_number(value, 0xFFFFFFFFul, n);
      opts.seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--link") {
      opts.link_path = value;
    } else if (arg == "--log") {
      opts.log_path = value;
    } else if (arg == "--params") {
      params = value;
    } else if (arg == "--late-ms") {
      ok = parse_number(value, 60000, n);
      opts.late_delay = std::chrono::milliseconds(n);
    } else if (arg == "--injector-size") {
      ok = parse_size(value, injector_size);
    } else if (arg == "--lose-writes") {
      ok = parse_number(value, 1000000, lose_every);
    } else if (arg == "--fault") {
      const auto f = ecu_sim::fault_from_name(value);
      ok = f.has_value();
      if (ok) start_fault = *f;
    } else {
      std::fprintf(stderr, "ecu-sim: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "ecu-sim: bad value for %s: %s\n", arg.c_str(), value);
      return 2;
    }
  }

  // Signals stay blocked everywhere except inside the main loop's ppoll, so
  // the simulator's thread never takes them.
  sigset_t blocked, loop_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  // Also saves the previous mask in loop_mask, which ppoll installs while it waits. A new thread
  // inherits its creator's mask, so this has to precede the simulator.
  pthread_sigmask(SIG_BLOCK, &blocked, &loop_mask);
  // Removed explicitly, because the parent process may have started this one with the signals
  // already blocked.
  sigdelset(&loop_mask, SIGINT);
  sigdelset(&loop_mask, SIGTERM);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  // By default a fitted controller on a warm engine, so that a fitter trying
  // the program sees sensible values on every page.
  opts.warm_engine = !blank;
  ecu_sim::simulator sim(opts);
  if (!blank) sim.set_image(ecu_sim::engine_image());
  // Loaded after the fitted image so that the file's parameters win. With --blank the file still
  // applies, but the engine starts cold.
  if (!params.empty() && !sim.load_param_file(params)) {
    std::fprintf(stderr, "ecu-sim: %s is not a 780-byte parameter file\n", params.c_str());
    return 1;
  }
  // These settings are made before start so that they hold from the first frame on.
  sim.set_fault(start_fault);
  sim.set_write_loss(static_cast<unsigned>(lose_every));
  sim.set_injector_size(injector_size);
  sim.set_idle(idle);
  try {
    sim.start();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "ecu-sim: %s\n", e.what());
    return 1;
  }
  // Printed only once start has succeeded, and flushed at once, so a script can read the path as
  // the first line and open the device.
  std::printf("%s\n", sim.slave_path().c_str());
  std::fflush(stdout);

  bool reading = true;
  ecu_sim::command_lines lines;
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const timespec tick{0, 200 * 1000 * 1000};
    // Swaps in loop_mask and waits as one atomic step, so a signal arriving just before the wait
    // still interrupts it. After the end of input the descriptor count is 0 and the call is just a
    // 200 ms sleep.
    const int r = ppoll(&p, reading ? 1 : 0, &tick, &loop_mask);
    // ppoll takes a signal only when it would otherwise wait; with input
    // always ready the signal stays pending, so look for it every time.
    sigset_t waiting;
    sigpending(&waiting);
    if (got_signal || sigismember(&waiting, SIGINT) || sigismember(&waiting, SIGTERM)) break;
    // EINTR without a stop signal is harmless and falls through to the next round; other errors
    // would repeat, so they end the loop.
    if (r < 0 && errno != EINTR) break;
    if (r <= 0 || !reading) continue;
    char buf[512];
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    // A closed stdin stays readable for ever, so polling it further would spin without pause.
    if (n <= 0) {
      // End of input: keep simulating until a signal.
      reading = false;
      continue;
    }
    lines.append(buf, static_cast<std::size_t>(n));
    bool quit = false;
    // One read may bring several commands or only part of one, so every complete line is run
    // before polling again. Lines after a quit are dropped.
    while (!quit) {
      const std::optional<std::string> line = lines.next();
      if (!line) break;
      quit = !run_command(sim, *line);
    }
    if (quit) break;
  }
  sim.stop();
  return 0;
}
