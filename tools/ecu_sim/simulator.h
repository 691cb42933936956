// The controller's side of the serial protocol on a pseudo-terminal, so that
// the link can be exercised without a car.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/protocol.h"
#include "tools/ecu_sim/live_block.h"

namespace ecu_sim {

using param_image = std::array<std::uint8_t, drv::param_image_size>;
using error_block = std::array<std::uint8_t, drv::error_memory_size>;
using frame_bytes = std::array<std::uint8_t, drv::frame_length>;

// Ways the simulated controller can misbehave on its replies.
enum class fault {
  none,
  silence,       // no reply at all
  bad_checksum,  // checksum byte + 1
  stray_bytes,   // a few bytes before the reply
  late_reply,    // sent late_delay() after the frame
  late_data,     // as late_reply, but the identify answer stays on time
  truncated,     // the last truncate_bytes bytes missing
  wrong_kind,    // sub-kind 0x02 for a page, 0x01 for the error memory, 0x06 for readings
};

// Names used on the command line and on stdin: none, silence, checksum, stray,
// late, late-data, truncated, kind.
std::optional<fault> fault_from_name(std::string_view name);
std::string_view fault_name(fault f);

struct options {
  int variant = 0;               // 0: answers at 57600 baud, 1: at 38400
  std::uint8_t hw_code = 0x21;   // identify byte 1
  std::uint8_t sw_version = 4;   // identify byte 2
  std::string link_path;         // symlink to the slave, made at start and removed at stop
  std::string log_path;          // frame log: a file, "-" for stdout, empty for none
  std::uint32_t seed = 1;        // seed of the live-block animation
  bool warm_engine = false;      // the engine starts at temperature instead of cold
  bool restless = false;         // every shown reading changes at every step (live_inputs)
  bool every_byte = false;       // every byte of the readings changes at every step (live_inputs)
  bool error_state = false;      // the fuel state starts as the controller's error state
  // How late the late faults answer. The default is well past the link's
  // receive loop (150 ms + 21 cycles), even on a loaded machine.
  std::chrono::milliseconds late_delay{450};
};

// A valid frame as received, with its steady-clock time in microseconds.
struct frame_record {
  std::uint64_t t_us = 0;
  frame_bytes bytes{};
};

struct counters {
  unsigned frames = 0;             // valid frames received
  unsigned garbage_bytes = 0;      // bytes dropped while resynchronising
  unsigned wrong_speed = 0;        // frames ignored because of the line speed
  unsigned replies = 0;            // replies queued for sending
  unsigned identify = 0;
  unsigned page_reads = 0;
  unsigned error_reads = 0;
  unsigned readings = 0;
  unsigned byte_writes = 0;
  unsigned word_writes = 0;
  unsigned stores = 0;
  std::uint16_t last_store_value = 0;
  unsigned to_gas = 0;
  unsigned to_auto = 0;
  unsigned to_petrol = 0;
  unsigned erase_errors = 0;
  unsigned clear_petrol_table = 0;
  unsigned clear_gas_table = 0;
  unsigned clear_petrol_grid = 0;
  unsigned clear_gas_grid = 0;
  unsigned cylinder_masks = 0;
  unsigned gas_off_masks = 0;
  unsigned obd_erase_dtcs = 0;
  unsigned obd_read_all = 0;
  unsigned obd_read_dtcs = 0;
  unsigned unknown = 0;            // valid frames of no known command
  unsigned lost_writes = 0;        // write frames lost to set_write_loss
};

class simulator {
 public:
  static constexpr std::size_t truncate_bytes = 3;
  static constexpr std::array<std::uint8_t, 3> stray = {0x55, 0x00, 0xFF};
  // The frame list keeps at most this many records, dropping the older half.
  static constexpr std::size_t max_frames = std::size_t{1} << 20;

  // Throws std::invalid_argument for a variant other than 0 or 1.
  explicit simulator(options opts = {});
  ~simulator();
  simulator(const simulator&) = delete;
  simulator& operator=(const simulator&) = delete;

  // Opens the pseudo-terminal, makes the link and starts answering; throws
  // std::system_error when the terminal, the log file or the link fails.
  // Does nothing while running.
  void start();
  // Stops the thread, closes the terminal and removes the link.
  void stop();
  bool running() const;

  // The slave device the program opens; empty before start.
  std::string slave_path() const;
  // The only line speed it answers at, in baud.
  int baud_rate() const;
  const options& settings() const { return opts_; }

  // Takes every byte written to the terminal so far, on the caller's thread,
  // answers it and sends the replies now due. The getters of what the
  // controller received or holds (frames, counters, fuel mode, request
  // words, image, memories, blocks) do this first, and so do the setters of
  // its state and faults: what a caller sent before is taken before, however
  // late the simulator's own thread or the kernel's hand-over of the bytes
  // runs. A late fault's reply still waits for its time. Does nothing while
  // stopped or unplugged.
  void catch_up() const;

  std::vector<frame_record> frames() const;
  // Whether every reply to what the caller sent so far has gone out, a late
  // fault's too (after catch_up).
  bool owes_nothing() const;
  // Forgets the frames so far, once every byte already written to the
  // terminal has been taken: a frame the caller sent just before would
  // otherwise land in the fresh log.
  void clear_frames();
  counters stats() const;

  // State set by the fuel and per-cylinder commands.
  fuel_mode fuel() const;
  std::uint16_t emulation_request() const;
  std::uint16_t gas_off_word() const;

  param_image image() const;
  void set_image(const param_image& image);
  // A ".vtecu" file: 12-byte header (not examined) and the 768-byte image.
  // False, with the image unchanged, unless the file is exactly 780 bytes.
  bool load_param_file(const std::string& path);

  error_block error_memory() const;
  void set_error_memory(const error_block& memory);

  // The block of the last readings reply (or the one set).
  readings_block readings() const;
  // Replaces the block; with animation off it is sent exactly as set.
  void set_readings(const readings_block& block);
  void set_animate(bool on);
  // A reading's word held at `value` in every readings reply from now on,
  // whatever the engine does (a broken sensor, a value out of any range);
  // nullopt lets the engine set it again. `offset` is a field:: offset.
  void hold_reading(unsigned offset, std::optional<std::uint16_t> value);

  obd_block obd_data() const;
  void set_obd_data(const obd_block& data);
  table_block learned_table() const;
  grid_block learned_grid() const;

  // The simulated car's gas injectors and how it runs (see live_block).
  void set_injector_size(double percent);
  double injector_size() const;
  void set_idle(bool on);
  bool idle() const;

  // The next `count` replies that the fault can change get it; -1 forever.
  void set_fault(fault kind, int count = -1);
  // The fault still to come, after the replies to what was sent so far.
  fault current_fault() const;
  std::chrono::milliseconds late_delay() const;
  void set_late_delay(std::chrono::milliseconds delay);
  // Sends now every reply a late fault still holds back, once what was sent
  // before has been taken. With a delay longer than anything waits, a test
  // makes a reply late by the program's own steps rather than by a clock a
  // busy machine can hold the program back past.
  void release_late();

  // Line noise on the way in, which no reply would show: every `every`-th
  // parameter write frame (byte or word) is lost as one with a spoilt checksum
  // would be, neither applied nor logged, for the next `count` lost frames
  // (-1 forever). 0 loses nothing. Counting starts again at every call.
  void set_write_loss(unsigned every, int count = -1);
  unsigned write_loss_every() const;

  // The adapter pulled out: both ends of the terminal close, so the program's
  // port reads and writes fail as on a vanished device. Answers nothing more.
  void unplug();
  bool unplugged() const;
  // Unplugs itself once it has taken `writes` more parameter write frames
  // (lost ones not counted); the frames after that never arrive. 0 cancels.
  void unplug_after_writes(unsigned writes);

 private:
  struct pending {
    std::chrono::steady_clock::time_point due;
    std::vector<std::uint8_t> bytes;
  };

  void run();
  void close_all();
  void take_input();
  void close_unplugged();  // under io_mu_
  void read_input();       // under io_mu_
  void handle_frame(const frame_bytes& f);
  std::vector<std::uint8_t> reply_to(const frame_bytes& f);  // under mu_
  bool apply_fault(std::vector<std::uint8_t>& reply);        // under mu_; true: send late
  bool lose_write(const frame_bytes& f);                     // under mu_
  void flush_output();  // under io_mu_
  bool speed_ok() const;

  const options opts_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> unplug_{false};     // asked for; the simulator's thread closes the ends
  std::atomic<bool> unplugged_{false};  // done
  // The terminal's ends, the bytes taken and the replies queued: the I/O
  // thread's, and a caller's while it catches up.
  mutable std::mutex io_mu_;
  int master_ = -1;
  int slave_ = -1;
  std::FILE* log_ = nullptr;
  bool log_owned_ = false;
  bool link_made_ = false;
  std::vector<std::uint8_t> input_;
  std::vector<pending> output_;  // ordered by due time

  mutable std::mutex mu_;
  std::string slave_path_;
  std::vector<frame_record> frames_;
  counters stats_;
  fuel_mode fuel_ = fuel_mode::automatic;
  std::uint16_t emulation_request_ = 0;
  std::uint16_t gas_off_word_ = 0;
  param_image image_{};
  error_block errors_{};
  live_block live_;
  readings_block readings_{};
  bool animate_ = true;
  std::map<unsigned, std::uint16_t> held_;  // readings words held (hold_reading)
  fault fault_ = fault::none;
  int fault_count_ = 0;
  unsigned write_loss_every_ = 0;
  int write_loss_count_ = 0;
  unsigned writes_seen_ = 0;  // write frames since set_write_loss
  unsigned unplug_after_ = 0;  // write frames still to take before unplugging
  std::chrono::milliseconds late_delay_;
};

}  // namespace ecu_sim
