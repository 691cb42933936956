/*
 * Plays a serial controller on the master end of a pseudo-terminal: bytes written to the slave end
 * are gathered, cut into checksummed frames, applied to a simulated state and answered through a
 * queue ordered by due time. The same path runs on the simulator's own thread and on a caller's
 * thread that catches up, so io_mu_ guards the terminal and its buffers while mu_ guards the
 * state, log and counters. Where both are held, io_mu_ is taken first. Configured faults, lost
 * writes and unplugging act between receiving a frame and queuing its reply. A stopped simulator
 * can be started again and keeps its state.
 */
#include "tools/ecu_sim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ecu_sim {

namespace {

using clock = std::chrono::steady_clock;

constexpr std::size_t file_header_size = 12;
constexpr std::size_t output_cap = 64 * 1024;  // a program that never reads must not grow us forever

std::uint64_t now_us() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(clock::now().time_since_epoch())
          .count());
}

// Must directly follow the failing call, since it takes the cause from errno and any library call
// in between could change it.
[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Header, the block last byte first, checksum, end byte.
std::vector<std::uint8_t> data_reply(std::uint8_t kind, std::uint8_t sub,
                                     const std::uint8_t* block, std::size_t n) {
  // The sum starts at index 2, so it covers the block but not the two header bytes. A block A B C
  // leaves as kind, sub, C, B, A, sum, end. apply_fault relies on this layout: the checksum is
  // second to last and the sub-kind is at index 1.
  std::vector<std::uint8_t> r;
  r.reserve(n + 4);
  r.push_back(kind);
  r.push_back(sub);
  for (std::size_t k = 0; k < n; ++k) r.push_back(block[n - 1 - k]);
  r.push_back(drv::sum_bytes(r.data() + 2, r.data() + r.size(), drv::checksum_seed));
  r.push_back(drv::frame_end);
  return r;
}

param_image default_image() {
  param_image img{};
  img[0x85] = 4;     // injector count
  img[0x86] = 0x01;  // serial-number words
  img[0x88] = 0x02;
  img[0x21D] = 0x01;  // OBD reading on
  return img;
}

constexpr struct {
  fault f;
  std::string_view name;
} fault_names[] = {
    {fault::none, "none"},         {fault::silence, "silence"},     {fault::bad_checksum, "checksum"},
    {fault::stray_bytes, "stray"}, {fault::late_reply, "late"},     {fault::late_data, "late-data"},
    {fault::truncated, "truncated"}, {fault::wrong_kind, "kind"},
};

}  // namespace

// Name and value lookups share one table, so a new fault needs a single entry there to work in
// both directions. An unknown name gives nullopt, which keeps it distinct from the valid name
// "none".
std::optional<fault> fault_from_name(std::string_view name) {
  for (const auto& e : fault_names)
    if (e.name == name) return e.f;
  return std::nullopt;
}

std::string_view fault_name(fault f) {
  for (const auto& e : fault_names)
    if (e.f == f) return e.name;
  return "none";
}

// The initialisers read opts_ after the argument has been moved into it. That works because opts_
// is declared first in the class, and members are initialised in declaration order.
simulator::simulator(options opts)
    : opts_(std::move(opts)), image_(default_image()), live_(opts_.seed, opts_.warm_engine),
      late_delay_(opts_.late_delay) {
  if (opts_.variant != 0 && opts_.variant != 1)
    throw std::invalid_argument("controller variant must be 0 or 1");
  if (opts_.error_state) fuel_ = fuel_mode::error;
}

simulator::~simulator() { stop(); }

// Each resource is recorded in its member as soon as it exists, so a failure at any step lets
// close_all() undo exactly what was done. running_ is set last, which makes stop() do nothing
// after a failed start.
void simulator::start() {
  if (running_) return;
  try {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) throw_errno("posix_openpt");
    if (grantpt(master_) != 0) throw_errno("grantpt");
    if (unlockpt(master_) != 0) throw_errno("unlockpt");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw_errno("ptsname_r");
    // Non-blocking mode is what ends the loop in read_input(): it reads until the terminal has
    // nothing more, and a blocking read would hang there with io_mu_ held.
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) throw_errno("fcntl");

    // Held open for our whole life, so the master never reads EIO while the
    // program has its side closed.
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw_errno("open slave");
    termios t{};
    if (tcgetattr(slave_, &t) != 0) throw_errno("tcgetattr");
    // Raw mode keeps the terminal from echoing, translating or line-buffering the binary frames
    // before the program has set the port up itself.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // 9600 is neither speed that speed_ok() accepts, so frames go unanswered until the program has
    // really chosen the controller's speed.
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(slave_, TCSANOW, &t) != 0) throw_errno("tcsetattr");

    if (opts_.log_path == "-") {
      log_ = stdout;
      log_owned_ = false;
    } else if (!opts_.log_path.empty()) {
      log_ = std::fopen(opts_.log_path.c_str(), "w");
      if (!log_) throw_errno("open frame log");
      log_owned_ = true;
    }

    if (!opts_.link_path.empty()) {
      struct stat st {};
      // lstat looks at the link itself, so a link left behind by an earlier run is found even when
      // the terminal it points to is gone.
      if (lstat(opts_.link_path.c_str(), &st) == 0) {
        // Replace an old link, never a real file.
        if (!S_ISLNK(st.st_mode)) {
          errno = EEXIST;
          throw_errno("link path");
        }
        if (unlink(opts_.link_path.c_str()) != 0) throw_errno("unlink old link");
      }
      if (symlink(name, opts_.link_path.c_str()) != 0) throw_errno("symlink");
      link_made_ = true;
    }

    {
      std::lock_guard lock(mu_);
      slave_path_ = name;
    }
    // Cleared before the thread exists, because run() reads them from its first pass on. This also
    // lets a simulator that was unplugged be stopped and started again.
    stop_ = false;
    unplug_ = false;
    unplugged_ = false;
    thread_ = std::thread(&simulator::run, this);
    running_ = true;
  } catch (...) {
    close_all();
    throw;
  }
}

void simulator::stop() {
  if (!running_) return;
  stop_ = true;
  // The join comes before close_all(), so the descriptors are not closed under a thread polling
  // them. run() waits about 10 ms at most per pass, which bounds the delay.
  if (thread_.joinable()) thread_.join();
  close_all();
  running_ = false;
}

bool simulator::running() const { return running_; }

// Also serves a start() that failed halfway, so each step checks whether its resource was ever
// obtained. Clearing the buffers at the end keeps half a frame or an unsent reply from leaking
// into the next start.
void simulator::close_all() {
  if (link_made_) {
    // Only our own link: someone may have replaced it meanwhile.
    char target[256];
    const ssize_t n = readlink(opts_.link_path.c_str(), target, sizeof target - 1);
    std::string path;
    {
      std::lock_guard lock(mu_);
      path = slave_path_;
    }
    // readlink does not terminate the text it returns, hence the explicit length.
    if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == path)
      unlink(opts_.link_path.c_str());
    link_made_ = false;
  }
  if (log_) {
    if (log_owned_) std::fclose(log_);
    else std::fflush(log_);
    log_ = nullptr;
  }
  std::lock_guard io(io_mu_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
  input_.clear();
  output_.clear();
}

std::string simulator::slave_path() const {
  std::lock_guard lock(mu_);
  return slave_path_;
}

int simulator::baud_rate() const { return opts_.variant == 1 ? 38400 : 57600; }

// Both ends of a pseudo-terminal pass bytes whatever the speed, so a wrong speed has to be
// detected from the settings. The constants here must agree with baud_rate(): 38400 for variant 1,
// 57600 for variant 0.
bool simulator::speed_ok() const {
  // The slave's settings are the ones the program chose for the line.
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return false;
  return cfgetospeed(&t) == (opts_.variant == 1 ? B38400 : B57600);
}

void simulator::unplug() {
  // The ends are closed by the simulator's own thread only: closed here while
  // it waits in poll() on the master, the terminal would stay up until that
  // wait ended, and the program's side would not fail yet.
  unplug_ = true;
}

void simulator::unplug_after_writes(unsigned writes) {
  // Writes sent before this call are taken first and so do not use up the new count.
  catch_up();
  std::lock_guard lock(mu_);
  unplug_after_ = writes;
}

bool simulator::unplugged() const { return unplugged_; }

// run() calls this on every pass while unplug_ is set, so the first check keeps the ends from
// being closed twice. unplugged_ is set last: a caller that sees it true can rely on both ends
// being closed.
void simulator::close_unplugged() {
  if (unplugged_) return;
  close(slave_);
  close(master_);
  slave_ = master_ = -1;
  output_.clear();
  unplugged_ = true;
}

// Must be called without mu_ or io_mu_ held: it takes io_mu_ and, for each frame, mu_, and neither
// mutex can be locked twice by one thread. The getters and setters therefore catch up first and
// lock afterwards.
void simulator::catch_up() const {
  // Taking what was already sent shows no state the simulator would not
  // reach by itself a moment later; only the moment is the caller's.
  const_cast<simulator*>(this)->take_input();
}

void simulator::take_input() {
  std::lock_guard io(io_mu_);
  // Gone, or going: nothing more is taken from the line.
  if (unplug_ || master_ < 0) return;
  // Reading until the terminal has nothing more also hands over whatever
  // the kernel still held back: every byte written before this call.
  read_input();
  flush_output();
}

// Each pass works out the wait under io_mu_, polls with no lock held so that callers can catch up
// meanwhile, then locks again to read and send.
void simulator::run() {
  while (!stop_) {
    int fd = -1;
    int timeout_ms = 10;
    bool due_now = false;
    {
      std::lock_guard io(io_mu_);
      if (unplug_) close_unplugged();
      fd = master_;
      if (!output_.empty()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            output_.front().due - clock::now());
        // The wait is cut to whole milliseconds, so 3.4 ms becomes 3 and the added one makes poll
        // wait 4 instead of waking early. With under a millisecond left it asks for POLLOUT
        // instead, and flush_output() still checks the exact time.
        if (wait.count() <= 0) due_now = true;
        else timeout_ms = static_cast<int>(std::min<long long>(timeout_ms, wait.count() + 1));
      }
    }
    if (fd < 0) {
      // After unplugging, the thread idles here until stop() is called.
      usleep(10000);
      continue;
    }
    pollfd p{fd, static_cast<short>(POLLIN | (due_now ? POLLOUT : 0)), 0};
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno != EINTR) {
      usleep(10000);
      continue;
    }
    const bool readable = r > 0 && (p.revents & POLLIN);
    // poll returns at once for a hung-up line, so without this pause the loop would spin.
    if (r > 0 && !readable && (p.revents & (POLLHUP | POLLERR))) usleep(10000);
    // A caller catching up may have taken the input or closed the ends meanwhile.
    std::lock_guard io(io_mu_);
    if (master_ != fd) continue;
    if (readable) read_input();
    flush_output();
  }
}

// Up to five bytes can remain in input_ as the possible start of a frame and are completed by a
// later read. With two stray bytes before a full frame, the window slides twice, counts 2 as
// garbage, then handles the frame and moves on by six.
void simulator::read_input() {
  std::uint8_t buf[1024];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    input_.insert(input_.end(), buf, buf + n);
  }
  // Resynchronise by dropping one byte at a time until six bytes form a frame.
  std::size_t i = 0;
  unsigned dropped = 0;
  while (input_.size() - i >= drv::frame_length) {
    const std::uint8_t* b = input_.data() + i;
    if (b[5] == drv::frame_end && b[4] == drv::frame_checksum(b)) {
      // Counted before the frame is answered, so whoever reads the answer
      // sees the garbage that came before it.
      if (dropped) {
        std::lock_guard lock(mu_);
        stats_.garbage_bytes += dropped;
        dropped = 0;
      }
      frame_bytes f;
      std::copy_n(b, drv::frame_length, f.begin());
      handle_frame(f);
      i += drv::frame_length;
    } else {
      ++dropped;
      ++i;
    }
  }
  // Consumed bytes are removed once, after the loop, because b points into input_ while frames are
  // being handled.
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(i));
  if (dropped) {
    std::lock_guard lock(mu_);
    stats_.garbage_bytes += dropped;
  }
}

// Called with io_mu_ held and takes mu_ itself. The order of the checks decides what a frame
// leaves behind: a lost write is neither logged nor counted as a frame, while one at the wrong
// speed is logged and counted but not applied.
void simulator::handle_frame(const frame_bytes& f) {
  const auto received = clock::now();
  const std::uint64_t t_us = now_us();
  const bool answer = speed_ok();
  std::vector<std::uint8_t> reply;
  bool late = false;
  {
    std::lock_guard lock(mu_);
    // Frames read with the last one before the pull never arrived.
    if (unplug_) return;
    if (lose_write(f)) return;
    // A run of days must not grow without bound: keep the newer half.
    if (frames_.size() >= max_frames)
      frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(max_frames / 2));
    frames_.push_back({t_us, f});
    ++stats_.frames;
    if (log_) {
      std::fprintf(log_, "%llu %02X %02X %02X %02X %02X %02X\n",
                   static_cast<unsigned long long>(t_us), f[0], f[1], f[2], f[3], f[4], f[5]);
      std::fflush(log_);
    }
    if (!answer) {
      // At a wrong speed the controller would only have seen noise.
      ++stats_.wrong_speed;
      return;
    }
    reply = reply_to(f);
    const bool write = f[0] >= drv::cmd_write_byte && f[0] < drv::cmd_write_word + 16;
    // Tested after reply_to(), so the write that brings the count to zero is still applied.
    // Setting unplug_ then makes the check above discard whatever frames follow in the same
    // buffer.
    if (write && unplug_after_ > 0 && --unplug_after_ == 0) unplug_ = true;
    // A silence fault empties the reply, hence the second check before it is counted.
    if (!reply.empty()) late = apply_fault(reply);
    if (!reply.empty()) ++stats_.replies;
  }
  if (reply.empty()) return;

  std::size_t queued = 0;
  for (const auto& p : output_) queued += p.bytes.size();
  // A reply that would take the queue past 65536 bytes is dropped whole, so the program is not
  // sent a cut-off one.
  if (queued + reply.size() > output_cap) return;
  std::chrono::milliseconds delay{0};
  if (late) {
    std::lock_guard lock(mu_);
    delay = late_delay_;
  }
  // The delay runs from the frame's arrival. upper_bound places a reply behind others due at the
  // same moment, which keeps the order of the requests, yet lets an on-time reply overtake a late
  // one: due at 100 ms, it goes before one due at 450 ms.
  pending item{received + delay, std::move(reply)};
  const auto at = std::upper_bound(output_.begin(), output_.end(), item.due,
                                   [](const auto& due, const pending& p) { return due < p.due; });
  output_.insert(at, std::move(item));
  flush_output();
}

// Applies one frame and returns its answer, empty when there is none. Paths that break out of the
// switch reach the unknown counter at the end; requests recognised but out of range return early
// and count under their own command.
std::vector<std::uint8_t> simulator::reply_to(const frame_bytes& f) {
  const std::uint8_t cmd = f[0], arg = f[1], hi = f[2], lo = f[3];
  const std::uint16_t value = static_cast<std::uint16_t>((hi << 8) | lo);

  if (cmd >= drv::cmd_write_byte && cmd < drv::cmd_write_word) {
    ++stats_.byte_writes;
    // The command's distance from its base supplies the high part of the offset: base + 2 with
    // argument 0x1D addresses byte 0x21D. Only the low value byte is stored, and an offset beyond
    // the image is counted but changes nothing.
    const unsigned offset = (static_cast<unsigned>(cmd - drv::cmd_write_byte) << 8) | arg;
    if (offset < image_.size()) image_[offset] = lo;
    return {};
  }
  if (cmd >= drv::cmd_write_word && cmd < drv::cmd_write_word + 16) {
    ++stats_.word_writes;
    // The argument counts words here, and the low byte is stored first: base + 1 with argument
    // 0x0E is word 0x10E, which fills bytes 0x21C and 0x21D.
    const unsigned index = (static_cast<unsigned>(cmd - drv::cmd_write_word) << 8) | arg;
    if (index < image_.size() / 2) {
      image_[2 * index] = lo;
      image_[2 * index + 1] = hi;
    }
    return {};
  }

  switch (cmd) {
    case drv::cmd_identify:
      if (arg != 0 || value != 0) break;
      ++stats_.identify;
      // Unlike the block replies this one has no checksum, which is why apply_fault() treats it
      // apart.
      return {drv::reply_identify, opts_.hw_code, opts_.sw_version, 0x00, drv::frame_end};
    case drv::cmd_request:
      switch (arg) {
        case drv::req_param_page:
          ++stats_.page_reads;
          // A page reaching past the end of the image gets no answer at all, though the read is
          // counted.
          if (value + drv::block_payload_length > image_.size()) return {};
          return data_reply(drv::reply_block, drv::block_kind_param_page, image_.data() + value,
                            drv::block_payload_length);
        case drv::req_error_memory: {
          ++stats_.error_reads;
          std::size_t half;
          // Only these two values pick a half of the error memory; any other is counted and left
          // unanswered.
          if (value == 0x0000) half = 0;
          else if (value == 0x8080) half = 1;
          else return {};
          return data_reply(drv::reply_block, drv::block_kind_error_memory,
                            errors_.data() + half * drv::block_payload_length,
                            drv::block_payload_length);
        }
        case drv::req_readings: {
          if (value != 0) break;
          ++stats_.readings;
          // The engine model is stepped by the request itself, not by the thread's loop, so the
          // readings move on once per poll by the program. With animation off the last block is
          // sent again.
          if (animate_) {
            live_inputs in;
            in.variant = opts_.variant;
            in.fuel = fuel_;
            in.emulation_request = emulation_request_;
            in.gas_off_word = gas_off_word_;
            // A program can write any byte into the image, so a count outside 1 to 8 falls back to
            // 4.
            in.injector_count = image_[0x85] >= 1 && image_[0x85] <= 8 ? image_[0x85] : 4;
            in.rpm_type = image_[0x7D];
            in.error_count = get_word(errors_.data(), 64);
            in.gas = read_gas_settings(image_, opts_.variant);
            in.restless = opts_.restless;
            in.every_byte = opts_.every_byte;
            readings_ = live_.step(in);
          }
          // Held words go in after the step, which would otherwise overwrite them. They are stored
          // in readings_ itself, so with animation off a released word keeps its held value until
          // the block is set anew.
          for (const auto& [offset, word] : held_) put_word(readings_.data(), offset, word);
          return data_reply(drv::reply_readings, drv::readings_kind, readings_.data(),
                            readings_.size());
        }
        case drv::req_obd_erase_dtcs:
          ++stats_.obd_erase_dtcs;
          live_.erase_obd_codes();
          return {};
        case drv::req_obd_read_all:
          ++stats_.obd_read_all;
          return {};
        case drv::req_obd_read_dtcs:
          ++stats_.obd_read_dtcs;
          return {};
        default:
          break;
      }
      break;
    case drv::cmd_store:
      ++stats_.stores;
      stats_.last_store_value = value;
      return {};
    case drv::cmd_to_gas:
      ++stats_.to_gas;
      fuel_ = fuel_mode::gas;
      return {};
    case drv::cmd_to_auto:
      ++stats_.to_auto;
      fuel_ = fuel_mode::automatic;
      return {};
    case drv::cmd_to_petrol:
      ++stats_.to_petrol;
      fuel_ = fuel_mode::petrol;
      return {};
    case drv::cmd_clear_petrol_table:
      ++stats_.clear_petrol_table;
      live_.clear_table(true);
      return {};
    case drv::cmd_clear_gas_table:
      ++stats_.clear_gas_table;
      live_.clear_table(false);
      return {};
    case drv::cmd_clear_petrol_grid:
      ++stats_.clear_petrol_grid;
      live_.clear_grid(true);
      return {};
    case drv::cmd_clear_gas_grid:
      ++stats_.clear_gas_grid;
      live_.clear_grid(false);
      return {};
    case drv::cmd_erase_errors:
      ++stats_.erase_errors;
      // The error count handed to the engine model is read from this same memory, so it drops to
      // zero with the next animated reading.
      errors_.fill(0);
      return {};
    case drv::cmd_gas_off_mask:
      ++stats_.gas_off_masks;
      gas_off_word_ = value;
      return {};
    case drv::cmd_cylinder_mask:
      ++stats_.cylinder_masks;
      emulation_request_ = value;
      return {};
    default:
      break;
  }
  ++stats_.unknown;
  return {};
}

// Needs a reply that is not empty, as it looks at the first byte. A reply the fault cannot change
// returns before the countdown and so does not use up one of the requested faults.
bool simulator::apply_fault(std::vector<std::uint8_t>& reply) {
  if (fault_ == fault::none || fault_count_ == 0) return false;
  // The identify reply has neither checksum nor sub-kind to spoil.
  const bool identify = reply[0] == drv::reply_identify;
  if (identify && (fault_ == fault::bad_checksum || fault_ == fault::wrong_kind ||
                   fault_ == fault::late_data))
    return false;

  bool late = false;
  switch (fault_) {
    case fault::none:
      break;
    case fault::silence:
      reply.clear();
      break;
    case fault::bad_checksum:
      // The byte wraps from 0xFF to 0x00, so the checksum is wrong for every starting value.
      ++reply[reply.size() - 2];
      break;
    case fault::stray_bytes:
      reply.insert(reply.begin(), stray.begin(), stray.end());
      break;
    case fault::late_reply:
    case fault::late_data:
      late = true;
      break;
    case fault::truncated:
      // At least one byte stays: three come off a block reply, and the five-byte identify reply is
      // left with two.
      reply.resize(reply.size() - std::min(truncate_bytes, reply.size() - 1));
      break;
    case fault::wrong_kind:
      // The checksum leaves out the sub-kind, so it remains right and the program can notice this
      // fault only by looking at the sub-kind.
      reply[1] = reply[1] == drv::block_kind_param_page    ? drv::block_kind_error_memory
                 : reply[1] == drv::block_kind_error_memory ? drv::block_kind_param_page
                                                            : 0x06;
      break;
  }
  // A negative count is not decremented, which is what makes it last forever.
  if (fault_count_ > 0 && --fault_count_ == 0) fault_ = fault::none;
  return late;
}

// With every = 3 the 3rd, 6th and 9th writes are lost, until the count runs out. A lost frame ends
// its handling here, so it does not count towards unplug_after_writes() either.
bool simulator::lose_write(const frame_bytes& f) {
  if (write_loss_every_ == 0 || write_loss_count_ == 0) return false;
  if (f[0] < drv::cmd_write_byte || f[0] >= drv::cmd_write_word + 16) return false;
  if (++writes_seen_ % write_loss_every_ != 0) return false;
  ++stats_.lost_writes;
  if (write_loss_count_ > 0) --write_loss_count_;
  return true;
}

// Sends from the front while replies are due. When the terminal takes only part of a reply, the
// rest stays at the front with its old due time and goes out on a later pass, so replies are not
// interleaved.
void simulator::flush_output() {
  const auto now = clock::now();
  while (!output_.empty() && output_.front().due <= now) {
    auto& bytes = output_.front().bytes;
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) break;
      output_.erase(output_.begin());  // the line is gone; drop it
      continue;
    }
    bytes.erase(bytes.begin(), bytes.begin() + n);
    if (!bytes.empty()) break;
    output_.erase(output_.begin());
  }
}

bool simulator::owes_nothing() const {
  catch_up();
  // The queue belongs to io_mu_, not to mu_ as the state does. After unplugging it is empty, so
  // the answer is then true.
  std::lock_guard io(io_mu_);
  return output_.empty();
}

std::vector<frame_record> simulator::frames() const {
  catch_up();
  std::lock_guard lock(mu_);
  return frames_;
}

void simulator::clear_frames() {
  catch_up();
  std::lock_guard lock(mu_);
  frames_.clear();
}

counters simulator::stats() const {
  catch_up();
  std::lock_guard lock(mu_);
  return stats_;
}

fuel_mode simulator::fuel() const {
  catch_up();
  std::lock_guard lock(mu_);
  return fuel_;
}

std::uint16_t simulator::emulation_request() const {
  catch_up();
  std::lock_guard lock(mu_);
  return emulation_request_;
}

std::uint16_t simulator::gas_off_word() const {
  catch_up();
  std::lock_guard lock(mu_);
  return gas_off_word_;
}

param_image simulator::image() const {
  catch_up();
  std::lock_guard lock(mu_);
  return image_;
}

void simulator::set_image(const param_image& image) {
  catch_up();
  std::lock_guard lock(mu_);
  image_ = image;
}

bool simulator::load_param_file(const std::string& path) {
  catch_up();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Size and readability are checked before the image is touched, so a refused file leaves it as
  // it was. The accepted size is 12 + 768 = 780 bytes.
  if (data.size() != file_header_size + drv::param_image_size) return false;
  std::lock_guard lock(mu_);
  std::copy(data.begin() + file_header_size, data.end(), image_.begin());
  return true;
}

error_block simulator::error_memory() const {
  catch_up();
  std::lock_guard lock(mu_);
  return errors_;
}

void simulator::set_error_memory(const error_block& memory) {
  catch_up();
  std::lock_guard lock(mu_);
  errors_ = memory;
}

readings_block simulator::readings() const {
  catch_up();
  std::lock_guard lock(mu_);
  return readings_;
}

void simulator::set_readings(const readings_block& block) {
  catch_up();
  std::lock_guard lock(mu_);
  readings_ = block;
}

void simulator::hold_reading(unsigned offset, std::optional<std::uint16_t> value) {
  catch_up();
  std::lock_guard lock(mu_);
  // A word takes two bytes, so the last offset accepted is the block size minus 2; one past that
  // is ignored without notice.
  if (offset + 1 >= readings_.size()) return;
  if (value) held_[offset] = *value;
  else held_.erase(offset);
}

void simulator::set_animate(bool on) {
  catch_up();
  std::lock_guard lock(mu_);
  animate_ = on;
}

obd_block simulator::obd_data() const {
  catch_up();
  std::lock_guard lock(mu_);
  return live_.obd_data();
}

void simulator::set_obd_data(const obd_block& data) {
  catch_up();
  std::lock_guard lock(mu_);
  live_.set_obd_data(data);
}

table_block simulator::learned_table() const {
  catch_up();
  std::lock_guard lock(mu_);
  return live_.learned_table();
}

grid_block simulator::learned_grid() const {
  catch_up();
  std::lock_guard lock(mu_);
  return live_.learned_grid();
}

// Does not catch up first, so a readings request still waiting in the terminal may be answered
// with the new size.
void simulator::set_injector_size(double percent) {
  std::lock_guard lock(mu_);
  live_.set_injector_size(percent);
}

double simulator::injector_size() const {
  std::lock_guard lock(mu_);
  return live_.injector_size();
}

void simulator::set_idle(bool on) {
  std::lock_guard lock(mu_);
  live_.set_idle(on);
}

bool simulator::idle() const {
  std::lock_guard lock(mu_);
  return live_.idle();
}

void simulator::set_fault(fault kind, int count) {
  // Replies to frames sent before this call are made first, under the old fault. A count of 0
  // switches the fault off whatever its kind.
  catch_up();
  std::lock_guard lock(mu_);
  fault_ = count == 0 ? fault::none : kind;
  fault_count_ = count;
}

void simulator::set_write_loss(unsigned every, int count) {
  catch_up();
  std::lock_guard lock(mu_);
  write_loss_every_ = count == 0 ? 0 : every;
  write_loss_count_ = count;
  writes_seen_ = 0;
}

unsigned simulator::write_loss_every() const {
  std::lock_guard lock(mu_);
  // Reports 0 once the requested losses have been used up, although the stored interval is still
  // there.
  return write_loss_count_ == 0 ? 0 : write_loss_every_;
}

fault simulator::current_fault() const {
  // A reply the fault spoils counts it down: what was sent before counts.
  catch_up();
  std::lock_guard lock(mu_);
  return fault_;
}

std::chrono::milliseconds simulator::late_delay() const {
  std::lock_guard lock(mu_);
  return late_delay_;
}

// Applies to replies queued from now on; those already waiting keep the due time they were given.
void simulator::set_late_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  late_delay_ = delay;
}

void simulator::release_late() {
  catch_up();
  std::lock_guard io(io_mu_);
  if (unplug_ || master_ < 0) return;
  const auto now = clock::now();
  // Taking the smaller time leaves replies already due alone and keeps the queue sorted: at 200,
  // due times 100, 300 and 450 become 100, 200 and 200.
  for (pending& p : output_) p.due = std::min(p.due, now);
  flush_output();
}

}  // namespace ecu_sim
