// The controller simulator, driven over its real pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/blocks.h"
#include "link/map_axes.h"
#include "link/params.h"
#include "link/protocol.h"
#include "tools/ecu_sim/command_lines.h"
#include "tools/ecu_sim/live_block.h"
#include "tools/ecu_sim/simulator.h"

extern char** environ;

namespace {

using bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using ecu_sim::fault;
using ecu_sim::fuel_mode;
using ecu_sim::simulator;

// How long a read waits for the simulator's answer before it gives up: only
// an answer that never comes, not a busy machine, runs past it.
constexpr std::chrono::seconds answer_limit{30};

bytes frame(std::uint8_t cmd, std::uint8_t arg = 0, std::uint8_t hi = 0, std::uint8_t lo = 0) {
  bytes f{cmd, arg, hi, lo, 0, drv::frame_end};
  f[4] = drv::frame_checksum(f.data());
  return f;
}

const bytes identify_frame = frame(drv::cmd_identify);

// The program's end of the line, opened and set up with plain POSIX calls.
class line {
 public:
  line(const std::string& path, speed_t speed) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
    tcflush(fd_, TCIOFLUSH);
  }
  ~line() {
    if (fd_ >= 0) close(fd_);
  }
  line(const line&) = delete;
  line& operator=(const line&) = delete;

  bool ok() const { return fd_ >= 0; }

  void send(const bytes& b) const {
    std::size_t off = 0;
    while (off < b.size()) {
      const ssize_t n = write(fd_, b.data() + off, b.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
  }

  // Reads until `want` bytes arrived or the deadline passed.
  bytes read(std::size_t want, std::chrono::milliseconds limit) const {
    bytes out;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (out.size() < want) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      std::uint8_t buf[512];
      const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, want - out.size()));
      if (n > 0) out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  // Everything that arrives within the window.
  bytes collect(std::chrono::milliseconds window) const { return read(100000, window); }

  // One identify round trip: every frame sent before it has been handled.
  bytes identify() const {
    send(identify_frame);
    return read(drv::identify_reply_length, answer_limit);
  }

 private:
  int fd_ = -1;
};

bytes reversed_reply(std::uint8_t kind, std::uint8_t sub, const std::uint8_t* block, std::size_t n) {
  bytes r{kind, sub};
  for (std::size_t k = 0; k < n; ++k) r.push_back(block[n - 1 - k]);
  unsigned sum = drv::checksum_seed;
  for (std::size_t k = 2; k < r.size(); ++k) sum += r[k];
  r.push_back(static_cast<std::uint8_t>(sum));
  r.push_back(drv::frame_end);
  return r;
}

template <std::size_t N>
std::array<std::uint8_t, N> pattern(unsigned mul, unsigned add) {
  std::array<std::uint8_t, N> a{};
  for (std::size_t i = 0; i < N; ++i) a[i] = static_cast<std::uint8_t>(i * mul + add);
  return a;
}

std::string temp_path(const std::string& name) {
  static int serial = 0;
  return testing::TempDir() + "ecu_sim_" + std::to_string(getpid()) + "_" +
         std::to_string(++serial) + "_" + name;
}

struct started {
  simulator sim;
  explicit started(ecu_sim::options o = {}) : sim(std::move(o)) { sim.start(); }
};

// ---------------------------------------------------------------------------
// Live block model

TEST(LiveBlock, StreamsPositionsWithTheirValues) {
  ecu_sim::live_block lb(3);
  const ecu_sim::live_inputs in;
  std::vector<unsigned> obd_positions;
  for (unsigned k = 0; k < 400; ++k) {
    const auto& b = lb.step(in);
    const unsigned table_pos = ecu_sim::get_word(b.data(), 0x3A);
    const unsigned grid_pos = ecu_sim::get_word(b.data(), 0x38);
    const unsigned obd_pos = ecu_sim::get_word(b.data(), 0xA0);
    ASSERT_EQ(table_pos, k % 128 + 1);
    ASSERT_EQ(grid_pos, k % 192 + 1);
    EXPECT_EQ(ecu_sim::get_word(b.data(), 0xBC), lb.learned_table()[table_pos - 1]);
    EXPECT_EQ(ecu_sim::get_word(b.data(), 0xBE),
              ecu_sim::get_word(lb.learned_grid().data(), 2 * (grid_pos - 1)));
    ASSERT_TRUE(obd_pos >= 4 && obd_pos <= 80);
    EXPECT_TRUE(std::equal(b.begin() + 0x50, b.begin() + 0x54, lb.obd_data().begin() + obd_pos - 4));
    obd_positions.push_back(obd_pos);
  }
  // 8, 12, ..., 80, then 4, 8, ...
  EXPECT_EQ(obd_positions[0], 8u);
  EXPECT_EQ(obd_positions[18], 80u);
  EXPECT_EQ(obd_positions[19], 4u);
  EXPECT_EQ(obd_positions[20], 8u);
}

TEST(LiveBlock, SameSeedGivesSameBlocksAndInputsShowInTheirFields) {
  ecu_sim::live_block a(11), b(11), c(12);
  ecu_sim::live_inputs in;
  in.fuel = fuel_mode::gas;
  in.emulation_request = 0x0002;  // cylinder 2 on petrol
  in.gas_off_word = 0x0400;       // gas injector 3 off
  in.error_count = 3;
  bool differs = false;
  for (int k = 0; k < 50; ++k) {
    const auto& x = a.step(in);
    ASSERT_EQ(x, b.step(in));
    differs = differs || x != c.step(in);
  }
  EXPECT_TRUE(differs);
  const std::uint8_t* p = a.block().data();
  EXPECT_EQ((ecu_sim::get_word(p, 0x4E) >> 7) & 3, 2u);
  EXPECT_EQ(ecu_sim::get_word(p, 0x5C), 0x0002);
  EXPECT_EQ(p[0x48], 0x02);
  EXPECT_EQ(ecu_sim::get_word(p, 0x42), 0x0400 | 0x09);  // active: cylinders 1 and 4
  EXPECT_EQ(ecu_sim::get_word(p, 0x64), 3);
  EXPECT_NE(ecu_sim::get_word(p, 0x06 + 2), 0);   // petrol time of cylinder 2
  EXPECT_EQ(ecu_sim::get_word(p, 0x16 + 2), 0);   // no gas on the emulated cylinder
  EXPECT_EQ(ecu_sim::get_word(p, 0x16 + 4), 0);   // nor on the one switched off
  EXPECT_NE(ecu_sim::get_word(p, 0x16 + 6), 0);
  EXPECT_EQ(ecu_sim::get_word(p, 0x06 + 8), 0);   // only four cylinders
}

// The engine's petrol time on gas, cylinder 1, once the lambda control has
// settled: the mean of the last 25 of 150 steps of an idling engine.
struct settled_times {
  double petrol_ms = 0, gas_ms = 0;
};
settled_times settle(ecu_sim::live_block& lb, const ecu_sim::live_inputs& in) {
  settled_times s;
  for (int k = 0; k < 150; ++k) {
    const auto& b = lb.step(in);
    if (k < 125) continue;
    s.petrol_ms += ecu_sim::get_word(b.data(), ecu_sim::field::petrol_inj) * 0.0044 / 25;
    s.gas_ms += ecu_sim::get_word(b.data(), ecu_sim::field::gas_inj) * 0.0044 / 25;
  }
  return s;
}

// The petrol controller trims its time until the mixture is right: with gas
// injectors that deliver too little (too small, too little enrichment or
// offset or working pressure) its time on gas rises over the time on petrol,
// with too much it falls; settings that make up for the injector's size
// bring it back to the time on petrol.
TEST(LiveBlock, PetrolTimeOnGasFollowsInjectorSizeAndGasSettings) {
  using ecu_sim::gas_settings;
  struct model_case {
    const char* name;
    double size;
    double enrichment, offset, pressure;
    int gas_temp_percent;  // the gas temperature curve, flat; 0: off
    int direction;         // +1: petrol time rises on gas, -1 falls, 0 stays
  };
  constexpr double e = gas_settings::fitted_enrichment_pct, o = gas_settings::fitted_offset_ms,
                   w = gas_settings::fitted_work_pressure_bar;
  const model_case cases[] = {
      {"matched and fitted", 100, e, o, w, 0, 0},
      {"injectors too small", 85, e, o, w, 0, +1},
      {"injectors too big", 120, e, o, w, 0, -1},
      {"too little enrichment", 100, e - 10, o, w, 0, +1},
      {"too much enrichment", 100, e + 10, o, w, 0, -1},
      {"too little offset", 100, e, o - 0.3, w, 0, +1},
      {"too much offset", 100, e, o + 0.3, w, 0, -1},
      {"working pressure set low", 100, e, o, w - 0.2, 0, +1},
      {"working pressure set high", 100, e, o, w + 0.2, 0, -1},
      {"gas temperature correction", 100, e, o, w, 8, -1},
      {"small injectors, more enrichment", 90, (1 + e / 100) / 0.9 * 100 - 100, o, w, 0, 0},
  };
  ecu_sim::live_inputs on_petrol;
  on_petrol.fuel = fuel_mode::petrol;
  ecu_sim::live_block reference(5, true);
  reference.set_idle(true);
  const double petrol_ms = settle(reference, on_petrol).petrol_ms;
  EXPECT_NEAR(petrol_ms, 4.7, 0.2);  // an idling engine with lights and fan on

  for (const model_case& c : cases) {
    SCOPED_TRACE(c.name);
    ecu_sim::live_block lb(5, true);
    lb.set_idle(true);
    lb.set_injector_size(c.size);
    ecu_sim::live_inputs in;
    in.fuel = fuel_mode::gas;
    in.gas.enrichment_pct = c.enrichment;
    in.gas.offset_ms = c.offset;
    in.gas.work_pressure_bar = c.pressure;
    if (c.gas_temp_percent != 0) {
      in.gas.gas_temp.on = true;
      in.gas.gas_temp.axis = {0, 10, 20, 30, 40, 50};
      in.gas.gas_temp.percent.fill(c.gas_temp_percent);
    }
    const settled_times t = settle(lb, in);
    const double change = t.petrol_ms / petrol_ms - 1.0;
    if (c.direction == 0) {
      EXPECT_NEAR(change, 0.0, 0.01);
    } else if (c.direction > 0) {
      EXPECT_GT(change, 0.03);
    } else {
      EXPECT_LT(change, -0.03);
    }
    EXPECT_LE(std::abs(change), ecu_sim::live_block::max_trim + 0.02);
    // The gas time is the controller's, from the petrol time it sees.
    const double pressure = std::sqrt(c.pressure / 1.0);
    const double expected_gas =
        t.petrol_ms * (1 + c.enrichment / 100) * pressure * (1 + c.gas_temp_percent / 100.0) + c.offset;
    EXPECT_NEAR(t.gas_ms, expected_gas, 0.03 * expected_gas);
  }
}

// The lambda probe sees every cylinder: with one of four on gas the petrol
// time moves less than with all four, and cylinders on petrol emulation or
// with their gas injector off count as petrol.
TEST(LiveBlock, OnlyCylindersOnGasMoveThePetrolTime) {
  const auto change_with = [](std::uint16_t emulated, std::uint16_t gas_off) {
    ecu_sim::live_block petrol(9, true), gas(9, true);
    for (auto* lb : {&petrol, &gas}) {
      lb->set_idle(true);
      lb->set_injector_size(80);
    }
    ecu_sim::live_inputs in;
    in.fuel = fuel_mode::petrol;
    const double base = settle(petrol, in).petrol_ms;
    in.fuel = fuel_mode::gas;
    in.emulation_request = emulated;
    in.gas_off_word = gas_off;
    return settle(gas, in).petrol_ms / base - 1.0;
  };
  const double all = change_with(0, 0);
  const double one = change_with(0x0E, 0);
  const double two = change_with(0, 0x0C00);
  EXPECT_GT(one, 0.02);
  EXPECT_GT(two, one + 0.02);
  EXPECT_GT(all, two + 0.02);
  EXPECT_NEAR(change_with(0x0F, 0), 0.0, 0.01);
}

// The settings as the image holds them: main enrichment, offset in the
// variant's ticks, working pressure, and the temperature curves with their
// switches.
TEST(LiveBlock, ReadsTheGasSettingsFromTheParameterImage) {
  ecu_sim::param_image img{};
  ecu_sim::put_word(img.data(), 0x154, 1075);  // 7.5 %
  ecu_sim::put_word(img.data(), 0x13A, static_cast<std::uint16_t>(-50));
  ecu_sim::put_word(img.data(), 0x164, 1150);
  const std::int8_t axis[6] = {-20, 0, 20, 40, 60, 80};
  for (unsigned i = 0; i < 6; ++i) {
    img[0x27 + i] = static_cast<std::uint8_t>(axis[i]);
    img[0x2D + i] = static_cast<std::uint8_t>(static_cast<std::int8_t>(10 - 4 * static_cast<int>(i)));
    img[0x1B + i] = static_cast<std::uint8_t>(axis[i]);
    img[0x21 + i] = 3;
  }
  img[0x21F] = 0x04;  // gas temperature curve on, reducer's off
  for (const int variant : {0, 1}) {
    const ecu_sim::gas_settings g = ecu_sim::read_gas_settings(img, variant);
    EXPECT_DOUBLE_EQ(g.enrichment_pct, 7.5);
    EXPECT_NEAR(g.offset_ms, -50 * ecu_sim::inj_tick_ms(variant), 1e-9);
    EXPECT_DOUBLE_EQ(g.work_pressure_bar, 1.15);
    EXPECT_DOUBLE_EQ(g.gas_temp.at(10), 4.0);  // between 6 % at 0 °C and 2 % at 20 °C
    EXPECT_DOUBLE_EQ(g.gas_temp.at(-40), 10.0);
    EXPECT_DOUBLE_EQ(g.gas_temp.at(100), -10.0);
    EXPECT_DOUBLE_EQ(g.reducer_temp.at(40), 0.0);
  }
}

// Restless, every field a page shows differs from one step to the next on a
// warm engine, whose temperatures and tank otherwise hold still for minutes.
TEST(LiveBlock, RestlessChangesEveryShownReadingAtEveryStep) {
  namespace f = ecu_sim::field;
  struct shown_t {
    const char* name;
    unsigned offset;
    bool word;
  };
  const shown_t shown[] = {
      {"reducer temperature", f::reducer_temp, true}, {"gas temperature", f::gas_temp, true},
      {"petrol time", f::petrol_inj, true},           {"gas time", f::gas_inj, true},
      {"rpm", f::rpm_count, true},                    {"pressure difference", f::diff_pressure, true},
      {"tank voltage", f::gas_level_voltage, true},   {"supply", f::supply_voltage, true},
      {"lambda", f::lambda_voltage, true},            {"manifold", f::manifold_pressure, true},
      {"long trim", f::trim_long, false},
  };
  for (const bool restless : {false, true}) {
    ecu_sim::live_block lb(5, true);
    ecu_sim::live_inputs in;
    in.fuel = fuel_mode::gas;
    in.restless = restless;
    ecu_sim::readings_block last = lb.step(in);
    std::map<std::string, int> still;
    for (int k = 0; k < 40; ++k) {
      const ecu_sim::readings_block now = lb.step(in);
      for (const shown_t& s : shown) {
        const bool same = s.word ? ecu_sim::get_word(now.data(), s.offset) == ecu_sim::get_word(last.data(), s.offset)
                                 : now[s.offset] == last[s.offset];
        if (same) ++still[s.name];
      }
      last = now;
    }
    if (restless) {
      for (const auto& [name, n] : still) ADD_FAILURE() << name << " held still " << n << " times";
    } else {
      EXPECT_GT(still["reducer temperature"], 30) << "the plain model's warm engine holds its temperature";
    }
  }
}

// ---------------------------------------------------------------------------
// Line speed and identify

struct speed_case {
  int variant;
  speed_t speed;
  bool answered;
};

TEST(Simulator, AnswersIdentifyOnlyAtItsVariantsSpeed) {
  const speed_case cases[] = {
      {0, B57600, true}, {0, B38400, false}, {0, B9600, false},
      {1, B38400, true}, {1, B57600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " speed " << c.speed);
    ecu_sim::options o;
    o.variant = c.variant;
    o.hw_code = 0x33;
    o.sw_version = 5;
    started s(o);
    line l(s.sim.slave_path(), c.speed);
    ASSERT_TRUE(l.ok());
    l.send(identify_frame);
    const bytes got = c.answered ? l.read(5, answer_limit) : l.collect(150ms);
    EXPECT_EQ(got, (c.answered ? bytes{0x49, 0x33, 0x05, 0x00, 0xF0} : bytes{}));
    ASSERT_EQ(s.sim.frames().size(), 1u);  // logged either way
    EXPECT_EQ(s.sim.stats().wrong_speed, c.answered ? 0u : 1u);
  }
}

// ---------------------------------------------------------------------------
// Block reads

TEST(Simulator, BlockReadsSendTheirSourceReversed) {
  started s;
  const auto img = pattern<drv::param_image_size>(7, 3);
  const auto mem = pattern<drv::error_memory_size>(5, 1);
  s.sim.set_image(img);
  s.sim.set_error_memory(mem);
  struct block_case {
    bytes request;
    std::uint8_t sub;
    const std::uint8_t* source;
  };
  const block_case cases[] = {
      {frame(0xAA, 0x01, 0x00, 0x00), 0x01, img.data()},
      {frame(0xAA, 0x01, 0x01, 0x80), 0x01, img.data() + 384},
      {frame(0xAA, 0x01, 0x02, 0x80), 0x01, img.data() + 640},
      {frame(0xAA, 0x02, 0x00, 0x00), 0x02, mem.data()},
      {frame(0xAA, 0x02, 0x80, 0x80), 0x02, mem.data() + 128},
  };
  line l(s.sim.slave_path(), B57600);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "request arg " << int(c.request[1]) << " addr "
                                    << int(c.request[2]) << "/" << int(c.request[3]));
    l.send(c.request);
    EXPECT_EQ(l.read(132, answer_limit), reversed_reply(0x48, c.sub, c.source, 128));
  }
  // Past the image: no answer.
  l.send(frame(0xAA, 0x01, 0x03, 0x00));
  EXPECT_TRUE(l.collect(150ms).empty());
}

TEST(Simulator, ReadingsFollowTheSeededAnimationOrTheBlockSet) {
  ecu_sim::options o;
  o.seed = 7;
  started s(o);
  auto img = s.sim.image();
  img[0x85] = 6;  // injector count
  img[0x7D] = 2;  // rpm type
  s.sim.set_image(img);
  line l(s.sim.slave_path(), B57600);

  ecu_sim::live_block predicted(7);
  ecu_sim::live_inputs in;
  in.injector_count = 6;
  in.rpm_type = 2;
  in.gas = ecu_sim::read_gas_settings(img, 0);
  for (int k = 0; k < 3; ++k) {
    const auto& b = predicted.step(in);
    l.send(frame(0xAA, 0x05));
    EXPECT_EQ(l.read(196, answer_limit), reversed_reply(0x56, 0x05, b.data(), b.size())) << "request " << k;
  }

  const auto block = pattern<drv::readings_size>(3, 9);
  s.sim.set_animate(false);
  s.sim.set_readings(block);
  l.send(frame(0xAA, 0x05));
  EXPECT_EQ(l.read(196, answer_limit), reversed_reply(0x56, 0x05, block.data(), block.size()));
}

// Every byte: each reply is a whole frame whose every payload byte differs
// from the last reply's but the count of stored errors, which stays the
// error memory's; the image and the model's learned data are those of a
// plain run.
TEST(Simulator, EveryByteChangesEachPayloadByteInWholeFrames) {
  ecu_sim::options o;
  o.seed = 3;
  o.every_byte = true;
  started s(o);
  ecu_sim::error_block errors{};
  const std::uint16_t error_count = 3;  // codes 3, 7 and 11
  for (std::uint16_t k = 0; k < error_count; ++k) ecu_sim::put_word(errors.data(), 2 * k, static_cast<std::uint16_t>(3 + 4 * k));
  ecu_sim::put_word(errors.data(), 64, error_count);
  s.sim.set_error_memory(errors);
  const auto image = s.sim.image();
  line l(s.sim.slave_path(), B57600);
  constexpr std::size_t n = drv::readings_size;
  // The same controller without the mode, asked as often.
  o.every_byte = false;
  started plain(o);
  line plain_line(plain.sim.slave_path(), B57600);
  std::optional<bytes> last;
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE(testing::Message() << "reply " << k);
    plain_line.send(frame(0xAA, 0x05));
    ASSERT_EQ(plain_line.read(n + 4, answer_limit).size(), n + 4);
    l.send(frame(0xAA, 0x05));
    const bytes reply = l.read(n + 4, answer_limit);
    ASSERT_EQ(reply.size(), n + 4);
    // The payload rebuilt into a frame of its own gives the same bytes:
    // kind, length and checksum as a plain reply's.
    std::array<std::uint8_t, n> payload{};
    for (std::size_t i = 0; i < n; ++i) payload[i] = reply[2 + n - 1 - i];
    EXPECT_EQ(reply, reversed_reply(0x56, 0x05, payload.data(), n));
    EXPECT_EQ(ecu_sim::get_word(payload.data(), ecu_sim::field::error_count), error_count);
    if (last) {
      std::vector<std::size_t> same;
      for (std::size_t i = 2; i < 2 + n; ++i) {
        const std::size_t offset = n - 1 - (i - 2);
        const bool count = offset == ecu_sim::field::error_count || offset == ecu_sim::field::error_count + 1;
        if (!count && reply[i] == (*last)[i]) same.push_back(offset);
      }
      EXPECT_TRUE(same.empty()) << same.size() << " bytes as before, the first at offset " << same.front();
    }
    last = reply;
  }
  EXPECT_EQ(s.sim.image(), image);
  EXPECT_EQ(s.sim.learned_table(), plain.sim.learned_table());
  EXPECT_EQ(s.sim.learned_grid(), plain.sim.learned_grid());
}

// The error state: the fuel state's two bits say so until a fuel command.
TEST(Simulator, ErrorStateShowsInTheFuelStateUntilAFuelCommand) {
  ecu_sim::options o;
  o.error_state = true;
  started s(o);
  line l(s.sim.slave_path(), B57600);
  const auto fuel_bits = [&] {
    l.send(frame(0xAA, 0x05));
    const bytes reply = l.read(drv::readings_size + 4, answer_limit);
    std::array<std::uint8_t, drv::readings_size> payload{};
    for (std::size_t i = 0; i < payload.size() && 2 + i < reply.size(); ++i)
      payload[i] = reply[2 + payload.size() - 1 - i];
    return (ecu_sim::get_word(payload.data(), ecu_sim::field::fuel_state) >> 7) & 3u;
  };
  EXPECT_EQ(fuel_bits(), static_cast<unsigned>(fuel_mode::error));
  l.send(frame(drv::cmd_to_gas));
  EXPECT_TRUE(l.collect(150ms).empty());
  EXPECT_EQ(fuel_bits(), static_cast<unsigned>(fuel_mode::gas));
}

// ---------------------------------------------------------------------------
// Writes and commands

TEST(Simulator, ByteAndWordWritesLandInTheImage) {
  started s;
  auto expected = s.sim.image();
  line l(s.sim.slave_path(), B57600);
  l.send(frame(0xC2, 0xF0, 0x00, 0x5A));  // byte 0x1F0
  expected[0x1F0] = 0x5A;
  l.send(frame(0xC1, 0x00, 0x00, 0x77));  // byte 0
  expected[0x000] = 0x77;
  l.send(frame(0xD2, 0x2C, 0x12, 0x34));  // word 300, little-endian in the image
  expected[600] = 0x34;
  expected[601] = 0x12;
  l.send(frame(0xD1, 0x04, 0xAB, 0xCD));  // word 4
  expected[8] = 0xCD;
  expected[9] = 0xAB;
  l.send(frame(0xC4, 0x00, 0x00, 0x01));  // byte 768: past the image
  l.send(frame(0xD2, 0x80, 0x01, 0x02));  // word 384: past the image
  ASSERT_EQ(l.identify().size(), 5u);
  EXPECT_EQ(s.sim.image(), expected);
  EXPECT_EQ(s.sim.stats().byte_writes, 3u);
  EXPECT_EQ(s.sim.stats().word_writes, 3u);
}

// What was sent is in what the getters report the moment they return, its
// bytes in one piece or several, and it comes before what a setter sets:
// the caller waits for no thread of the simulator.
TEST(Simulator, GettersAndSettersTakeWhatWasSentFirst) {
  started s;
  line l(s.sim.slave_path(), B57600);
  for (unsigned i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const auto value = static_cast<std::uint16_t>(0x1234 + 97 * i);
    const bytes f = frame(0xD1, 0x10, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value));
    const std::size_t cut = i % drv::frame_length;  // 0: the frame in one piece
    if (cut != 0) {
      l.send(bytes(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_EQ(s.sim.stats().word_writes, i) << "half a frame counted";
    }
    l.send(bytes(f.begin() + static_cast<std::ptrdiff_t>(cut), f.end()));
    const auto img = s.sim.image();
    EXPECT_EQ(img[0x20] | img[0x21] << 8, value);
    EXPECT_EQ(s.sim.stats().word_writes, i + 1);
    const auto log = s.sim.frames();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(bytes(log.back().bytes.begin(), log.back().bytes.end()), f);
  }
  // A write sent before a new image is set is overwritten by it.
  l.send(frame(0xD1, 0x10, 0xBE, 0xEF));
  ecu_sim::param_image blank{};
  s.sim.set_image(blank);
  EXPECT_EQ(s.sim.image(), blank);
  // A request taken so is answered.
  l.send(identify_frame);
  s.sim.catch_up();
  EXPECT_EQ(l.read(drv::identify_reply_length, answer_limit).size(), drv::identify_reply_length);
  EXPECT_EQ(s.sim.stats().garbage_bytes, 0u);
}

// Write frames lost to line noise: the lost ones change nothing and are not
// in the frame log; other frames neither count nor get lost.
TEST(Simulator, LosesEveryNthWriteFrameForItsCount) {
  struct case_t {
    unsigned every;
    int count;
    std::vector<unsigned> lost;  // of the ten writes, 1-based
  };
  const case_t cases[] = {
      {0, -1, {}}, {3, -1, {3, 6, 9}}, {3, 2, {3, 6}}, {1, 4, {1, 2, 3, 4}}, {10, -1, {10}}, {4, 0, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(::testing::Message() << "every " << c.every << " count " << c.count);
    started s;
    s.sim.set_write_loss(c.every, c.count);
    auto expected = s.sim.image();
    line l(s.sim.slave_path(), B57600);
    ASSERT_EQ(l.identify().size(), 5u);
    for (unsigned k = 1; k <= 10; ++k) {
      const bool lost = std::find(c.lost.begin(), c.lost.end(), k) != c.lost.end();
      if (k % 2) {
        l.send(frame(0xD1, static_cast<std::uint8_t>(k), 0x12, static_cast<std::uint8_t>(k)));  // word k
        if (!lost) expected[2 * k] = static_cast<std::uint8_t>(k), expected[2 * k + 1] = 0x12;
      } else {
        l.send(frame(0xC1, static_cast<std::uint8_t>(0x40 + k), 0, 0xEE));  // byte 0x40 + k
        if (!lost) expected[0x40 + k] = 0xEE;
      }
      l.send(frame(drv::cmd_store));  // not a write: never lost, never counted
    }
    ASSERT_EQ(l.identify().size(), 5u);
    EXPECT_EQ(s.sim.image(), expected);
    EXPECT_EQ(s.sim.stats().lost_writes, c.lost.size());
    EXPECT_EQ(s.sim.stats().byte_writes + s.sim.stats().word_writes, 10 - c.lost.size());
    EXPECT_EQ(s.sim.stats().stores, 10u);
    EXPECT_EQ(s.sim.frames().size(), 2 + 20 - c.lost.size());
  }
}

TEST(Simulator, CommandsChangeTheControllerStateAndTheLiveBlock) {
  started s;
  auto errors = pattern<drv::error_memory_size>(1, 1);
  s.sim.set_error_memory(errors);
  const auto table_before = s.sim.learned_table();
  const auto grid_before = s.sim.learned_grid();
  line l(s.sim.slave_path(), B57600);
  for (const bytes& f : {frame(0x51), frame(0x75, 0, 0x00, 0x05), frame(0x65, 0, 0x04, 0xFF),
                         frame(0x45, 0, 0x00, 0x00), frame(0x61), frame(0xAA, 0x06),
                         frame(0xAA, 0x07), frame(0xAA, 0x0A), frame(0xAA, 0x0A), frame(0x5C),
                         frame(0x5D), frame(0x99)})
    l.send(f);
  ASSERT_EQ(l.identify().size(), 5u);

  const auto st = s.sim.stats();
  EXPECT_EQ(s.sim.fuel(), fuel_mode::gas);
  EXPECT_EQ(s.sim.emulation_request(), 0x0005);
  EXPECT_EQ(s.sim.gas_off_word(), 0x04FF);
  EXPECT_EQ(st.stores, 1u);
  EXPECT_EQ(st.erase_errors, 1u);
  EXPECT_EQ(s.sim.error_memory(), ecu_sim::error_block{});
  EXPECT_EQ(st.obd_erase_dtcs, 1u);
  EXPECT_EQ(st.obd_read_all, 1u);
  EXPECT_EQ(st.obd_read_dtcs, 2u);
  EXPECT_EQ(st.unknown, 1u);
  EXPECT_EQ(s.sim.obd_data()[0x2C], 0);  // trouble codes erased
  const auto table = s.sim.learned_table();
  EXPECT_TRUE(std::equal(table.begin(), table.begin() + 64, table_before.begin()));
  EXPECT_TRUE(std::all_of(table.begin() + 64, table.end(), [](auto w) { return w == 0; }));
  const auto grid = s.sim.learned_grid();
  EXPECT_TRUE(std::all_of(grid.begin(), grid.begin() + 128, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::equal(grid.begin() + 128, grid.end(), grid_before.begin() + 128));

  l.send(frame(0xAA, 0x05));
  const bytes r = l.read(196, answer_limit);
  ASSERT_EQ(r.size(), 196u);
  const auto block_word = [&](unsigned off) { return r[193 - off] | (r[193 - off - 1] << 8); };
  EXPECT_EQ((block_word(0x4E) >> 7) & 3, 2);  // gas
  EXPECT_EQ(block_word(0x5C), 0x0005);
  EXPECT_EQ(block_word(0x42) >> 8, 0x04);
  EXPECT_EQ(block_word(0x64), 0);

  l.send(frame(0x53));
  ASSERT_EQ(l.identify().size(), 5u);
  EXPECT_EQ(s.sim.fuel(), fuel_mode::petrol);
}

// ---------------------------------------------------------------------------
// Faults

struct fault_case {
  fault kind;
  bytes request;
  bool late;
  std::function<bytes(bytes)> spoil;  // the good reply as the fault leaves it
};

TEST(Simulator, EachFaultProducesItsDefect) {
  const bytes page = frame(0xAA, 0x01, 0x00, 0x80);
  const fault_case cases[] = {
      {fault::silence, page, false, [](bytes) { return bytes{}; }},
      {fault::bad_checksum, page, false, [](bytes r) { ++r[130]; return r; }},
      {fault::stray_bytes, page, false,
       [](bytes r) {
         r.insert(r.begin(), simulator::stray.begin(), simulator::stray.end());
         return r;
       }},
      {fault::late_reply, page, true, [](bytes r) { return r; }},
      {fault::late_data, page, true, [](bytes r) { return r; }},
      {fault::truncated, page, false, [](bytes r) { r.resize(r.size() - 3); return r; }},
      {fault::wrong_kind, page, false, [](bytes r) { r[1] = 0x02; return r; }},
      {fault::wrong_kind, frame(0xAA, 0x02, 0x80, 0x80), false, [](bytes r) { r[1] = 0x01; return r; }},
      {fault::wrong_kind, frame(0xAA, 0x05), false, [](bytes r) { r[1] = 0x06; return r; }},
      {fault::truncated, identify_frame, false, [](bytes r) { r.resize(2); return r; }},
  };
  started s;
  const auto img = pattern<drv::param_image_size>(3, 1);
  const auto mem = pattern<drv::error_memory_size>(9, 4);
  const auto block = pattern<drv::readings_size>(11, 2);
  s.sim.set_image(img);
  s.sim.set_error_memory(mem);
  s.sim.set_readings(block);
  s.sim.set_animate(false);
  line l(s.sim.slave_path(), B57600);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ecu_sim::fault_name(c.kind) << " on command "
                                    << int(c.request[0]) << "/" << int(c.request[1]));
    bytes good;
    if (c.request[0] == 0x01) good = {0x49, 0x21, 0x04, 0x00, 0xF0};
    else if (c.request[1] == 0x01) good = reversed_reply(0x48, 0x01, img.data() + 128, 128);
    else if (c.request[1] == 0x02) good = reversed_reply(0x48, 0x02, mem.data() + 128, 128);
    else good = reversed_reply(0x56, 0x05, block.data(), block.size());

    s.sim.set_fault(c.kind, 1);
    const bytes want = c.spoil(good);
    const auto sent = std::chrono::steady_clock::now();
    l.send(c.request);
    bytes got = l.read(want.size(), answer_limit);
    // One-sided: a late reply is seen no sooner than its delay after the
    // request, however late this thread gets to look.
    if (c.late) {
      EXPECT_GE(std::chrono::steady_clock::now() - sent, s.sim.late_delay());
    }
    const bytes more = l.collect(50ms);  // nothing follows what was spoiled
    got.insert(got.end(), more.begin(), more.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(s.sim.current_fault(), fault::none);
  }
}

TEST(Simulator, FaultCountCountsOnlyRepliesItCanSpoil) {
  started s;
  line l(s.sim.slave_path(), B57600);
  const bytes page = frame(0xAA, 0x01);
  const auto checksum_ok = [](const bytes& r) {
    unsigned sum = drv::checksum_seed;
    for (std::size_t k = 2; k < 130; ++k) sum += r[k];
    return static_cast<std::uint8_t>(sum) == r[130];
  };

  s.sim.set_fault(fault::bad_checksum, 2);
  EXPECT_EQ(l.identify(), (bytes{0x49, 0x21, 0x04, 0x00, 0xF0}));  // nothing to spoil
  for (bool expect_ok : {false, false, true}) {
    l.send(page);
    const bytes r = l.read(132, answer_limit);
    ASSERT_EQ(r.size(), 132u);
    EXPECT_EQ(checksum_ok(r), expect_ok);
  }

  s.sim.set_fault(fault::silence);  // forever
  for (int k = 0; k < 3; ++k) {
    l.send(identify_frame);
    EXPECT_TRUE(l.collect(100ms).empty());
  }
  s.sim.set_fault(fault::none);
  EXPECT_EQ(l.identify().size(), 5u);
}

// ---------------------------------------------------------------------------
// Frame log and resynchronisation

TEST(Simulator, LogsFramesWithRisingTimesAndResynchronisesAfterGarbage) {
  ecu_sim::options o;
  o.log_path = temp_path("frames.log");
  const bytes store = frame(0x45, 0, 0x12, 0x34);
  {
    started s(o);
    line l(s.sim.slave_path(), B57600);
    // A stray end byte, a broken frame and a frame with a bad checksum, then a good one.
    bytes noise{0xF0, 0xAA, 0x05};
    bytes bad = frame(0xC1, 0x10, 0x00, 0x01);
    ++bad[4];
    noise.insert(noise.end(), bad.begin(), bad.end());
    noise.insert(noise.end(), identify_frame.begin(), identify_frame.end());
    l.send(noise);
    EXPECT_EQ(l.read(5, answer_limit), (bytes{0x49, 0x21, 0x04, 0x00, 0xF0}));
    EXPECT_EQ(s.sim.stats().garbage_bytes, 9u);
    EXPECT_EQ(s.sim.image()[0x10], 0);

    l.send(store);
    ASSERT_EQ(l.identify().size(), 5u);
    const auto frames = s.sim.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(std::equal(frames[0].bytes.begin(), frames[0].bytes.end(), identify_frame.begin()));
    EXPECT_TRUE(std::equal(frames[1].bytes.begin(), frames[1].bytes.end(), store.begin()));
    EXPECT_LT(frames[0].t_us, frames[1].t_us);
    EXPECT_LE(frames[1].t_us, frames[2].t_us);  // one read may bring both
    EXPECT_EQ(s.sim.stats().last_store_value, 0x1234);

    s.sim.clear_frames();
    EXPECT_TRUE(s.sim.frames().empty());
  }
  std::ifstream in(o.log_path);
  std::string line_text;
  std::vector<std::string> lines;
  while (std::getline(in, line_text)) lines.push_back(line_text);
  ASSERT_EQ(lines.size(), 3u);
  std::istringstream first(lines[1]);
  unsigned long long t = 0;
  std::string rest;
  first >> t;
  std::getline(first, rest);
  EXPECT_GT(t, 0u);
  char hex[64];
  std::snprintf(hex, sizeof hex, " %02X %02X %02X %02X %02X %02X", store[0], store[1], store[2],
                store[3], store[4], store[5]);
  EXPECT_EQ(rest, hex);
  std::remove(o.log_path.c_str());
}

// ---------------------------------------------------------------------------
// Parameter file and link

TEST(Simulator, LoadsOnlyParameterFilesOf780Bytes) {
  simulator sim;
  const auto before = sim.image();
  const auto img = pattern<drv::param_image_size>(13, 5);
  for (std::size_t size : {779u, 781u, 780u}) {
    SCOPED_TRACE(size);
    const std::string path = temp_path("params.vtecu");
    {
      std::ofstream out(path, std::ios::binary);
      const std::uint8_t header[12] = {1, 0, 0, 0, 0x21, 0, 0, 0, 4, 0, 0, 0};
      out.write(reinterpret_cast<const char*>(header), 12);
      out.write(reinterpret_cast<const char*>(img.data()),
                static_cast<std::streamsize>(std::min<std::size_t>(size - 12, 768)));
      if (size > 780) out.put(0);
    }
    EXPECT_EQ(sim.load_param_file(path), size == 780);
    EXPECT_EQ(sim.image(), size == 780 ? img : before);
    std::remove(path.c_str());
  }
  EXPECT_FALSE(sim.load_param_file(temp_path("missing.vtecu")));
}

TEST(Simulator, ReplacesAnOldLinkAndRemovesItsOwnAtStop) {
  const std::string link = temp_path("ttyECU");
  ASSERT_EQ(symlink("/nonexistent", link.c_str()), 0);
  ecu_sim::options o;
  o.link_path = link;
  {
    started s(o);
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), s.sim.slave_path());
    line l(link, B57600);
    EXPECT_EQ(l.identify().size(), 5u);
  }
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0);

  // A real file in the way is never replaced.
  { std::ofstream(link) << "keep"; }
  simulator sim(o);
  EXPECT_THROW(sim.start(), std::system_error);
  EXPECT_FALSE(sim.running());
  std::remove(link.c_str());
}

// ---------------------------------------------------------------------------
// The binary

std::string sim_binary() {
  if (const char* env = std::getenv("ECU_SIM_BIN")) return env;
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  return dir.substr(0, dir.rfind('/')) + "/ecu-sim";
}

TEST(EcuSimBinary, AnswersIdentifyThroughItsLinkAndCleansUpOnSigterm) {
  const std::string bin = sim_binary();
  ASSERT_EQ(access(bin.c_str(), X_OK), 0) << bin;
  const std::string link = temp_path("ttyBIN");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> args = {bin, "--variant", "1", "--hw", "0x42", "--sw", "3", "--link", link};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);

  // The first line is the slave path; the link exists by then.
  // The pipe stays open until the simulator has ended: whatever it still
  // writes must not meet a closed pipe and kill it with SIGPIPE.
  std::string first;
  for (char ch = 0; ch != '\n';) {
    if (::read(out[0], &ch, 1) != 1) break;
    if (ch != '\n') first += ch;
  }
  EXPECT_EQ(first.rfind("/dev/", 0), 0u) << first;
  {
    line l(link, B38400);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.identify(), (bytes{0x49, 0x42, 0x03, 0x00, 0xF0}));
  }

  kill(pid, SIGTERM);
  // The end of its output is the end of the simulator (the test's time limit
  // catches one that does not stop).
  char rest[256];
  while (::read(out[0], rest, sizeof rest) > 0) {
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "");
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0);
}

// ecu-sim as a process of its own, on a link of its own; killed at the end.
class sim_process {
 public:
  // With `commands`, its standard input is a pipe that command() writes to.
  explicit sim_process(std::vector<std::string> extra, bool commands = false)
      : link_(temp_path("ttyPROC")) {
    const std::string bin = sim_binary();
    std::vector<std::string> args = {bin, "--link", link_};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return;
    int in[2] = {-1, -1};
    if (commands && pipe(in) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (commands) {
      posix_spawn_file_actions_adddup2(&fa, in[0], 0);
      posix_spawn_file_actions_addclose(&fa, in[1]);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    out_ = out[0];
    if (commands) {
      close(in[0]);
      in_ = in[1];
    }
    // Running (and its link made) once it has printed its slave path.
    next_line();
  }
  ~sim_process() {
    if (in_ >= 0) close(in_);
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
  }
  sim_process(const sim_process&) = delete;
  sim_process& operator=(const sim_process&) = delete;
  const std::string& link() const { return link_; }
  // One line to its standard input.
  bool command(const std::string& line) {
    const std::string text = line + "\n";
    return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // The next line of its output; empty at its end.
  std::string next_line() {
    std::string l;
    for (char ch = 0; pid_ != 0 && ::read(out_, &ch, 1) == 1 && ch != '\n';) l += ch;
    return l;
  }
  // The next line that starts with `prefix`.
  std::string line_starting(const std::string& prefix) {
    for (std::string l = next_line(); !l.empty(); l = next_line())
      if (l.rfind(prefix, 0) == 0) return l;
    return {};
  }

 private:
  std::string link_;
  pid_t pid_ = 0;
  int out_ = -1;
  int in_ = -1;
};

// The six parameter pages as the program reads them at connection.
bool read_image(const line& l, drv::param_image_t& image) {
  for (unsigned page = 0; page < drv::param_image_size / drv::block_payload_length; ++page) {
    const unsigned at = page * drv::block_payload_length;
    l.send(frame(drv::cmd_request, drv::req_param_page, static_cast<std::uint8_t>(at >> 8),
                 static_cast<std::uint8_t>(at)));
    const bytes r = l.read(drv::block_payload_length + 4, answer_limit);
    if (r.size() != drv::block_payload_length + 4) return false;
    for (unsigned k = 0; k < drv::block_payload_length; ++k)
      image[at + k] = r[2 + drv::block_payload_length - 1 - k];
  }
  return true;
}

// One live-data answer, as the controller holds the block.
bool read_live(const line& l, ecu_sim::readings_block& block) {
  l.send(frame(drv::cmd_request, drv::req_readings));
  const bytes r = l.read(drv::readings_size + 4, answer_limit);
  if (r.size() != drv::readings_size + 4) return false;
  for (unsigned k = 0; k < drv::readings_size; ++k) block[k] = r[2 + drv::readings_size - 1 - k];
  return true;
}

// Started without options it stands for a fitted controller: the pages show
// the program's default axes and a real identity, not a blank image (whose
// rpm axis reads over a thousand million); --blank keeps the blank image.
TEST(EcuSimBinary, StartsAsAFittedControllerUnlessAskedForABlankImage) {
  ASSERT_EQ(access(sim_binary().c_str(), X_OK), 0) << sim_binary();
  const drv::param_image_t kept = drv::param_image;
  {
    sim_process p({});
    line l(p.link(), B57600);
    ASSERT_TRUE(l.ok());
    ASSERT_TRUE(read_image(l, drv::param_image));
    EXPECT_EQ(drv::param_image[0x85], 4);  // injector count
    EXPECT_TRUE(drv::param_image[0x21D] & 0x01);  // OBD reading on: the car answers
    EXPECT_NE(drv::get_serial_number(), 0u);
    constexpr std::uint32_t rpm_axis[8] = {1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000};
    for (unsigned i = 1; i <= 8; ++i)
      EXPECT_NEAR(static_cast<double>(drv::get_rpm_axis(i)), rpm_axis[i - 1], 10.0) << i;
    for (unsigned i = 1; i <= 16; ++i)
      EXPECT_NEAR(static_cast<double>(drv::get_inj_time_axis(i)), i, 0.01) << i;
    // A warm engine, running on gas from the first answer.
    ecu_sim::readings_block live{};
    ASSERT_TRUE(read_live(l, live));
    EXPECT_GE(static_cast<std::int16_t>(ecu_sim::get_word(live.data(), ecu_sim::field::reducer_temp)), 60);
    for (unsigned c = 0; c < 4; ++c) EXPECT_GT(ecu_sim::get_word(live.data(), ecu_sim::field::gas_inj + 2 * c), 0) << c;
  }
  {
    sim_process p({"--blank"});
    line l(p.link(), B57600);
    ASSERT_TRUE(l.ok());
    drv::param_image_t blank{};
    ASSERT_TRUE(read_image(l, blank));
    for (unsigned k = 0; k < blank.size(); ++k) {
      if (k == 0x85 || k == 0x86 || k == 0x88 || k == 0x21D) continue;  // identity, OBD reading on
      EXPECT_EQ(blank[k], 0) << k;
    }
    EXPECT_EQ(blank[0x85], 4);
    ecu_sim::readings_block live{};
    ASSERT_TRUE(read_live(l, live));
    EXPECT_LT(static_cast<std::int16_t>(ecu_sim::get_word(live.data(), ecu_sim::field::reducer_temp)), 35);
  }
  drv::param_image = kept;
}

// The car's gas injectors and its idle are set on the command line and on
// stdin: the status shows them and the live answers follow.
TEST(EcuSimBinary, SetsInjectorSizeAndIdleOnItsCommandLineAndStdin) {
  ASSERT_EQ(access(sim_binary().c_str(), X_OK), 0) << sim_binary();
  sim_process p({"--injector-size", "70", "--idle"}, true);
  ASSERT_TRUE(p.command("status"));
  EXPECT_EQ(p.line_starting("engine "), "engine idle, injector size 70 %");
  line l(p.link(), B57600);
  ASSERT_TRUE(l.ok());
  // Idling on gas (warm, automatic) with injectors far too small: the petrol
  // controller trims its time up as far as it goes.
  ecu_sim::readings_block live{};
  std::uint16_t short_trim = 0;
  double idle_count = 0;
  for (int k = 0; k < 40; ++k) {
    ASSERT_TRUE(read_live(l, live));
    short_trim = live[ecu_sim::field::trim_short];
    // The rpm stays put, where the drive cycle would have doubled it.
    const double rpm_count = ecu_sim::get_word(live.data(), ecu_sim::field::rpm_count);
    if (k == 0) idle_count = rpm_count;
    ASSERT_NEAR(rpm_count, idle_count, 0.1 * idle_count) << k;
  }
  EXPECT_GT(short_trim, 128 + 25);
  for (const char* bad : {"injector-size 5", "injector-size x", "engine fast"}) ASSERT_TRUE(p.command(bad));
  ASSERT_TRUE(p.command("injector-size 100.5"));
  ASSERT_TRUE(p.command("engine drive"));
  ASSERT_TRUE(p.command("status"));
  EXPECT_EQ(p.line_starting("engine "), "engine drive, injector size 100.5 %");
  for (int k = 0; k < 40; ++k) ASSERT_TRUE(read_live(l, live));
  EXPECT_NEAR(live[ecu_sim::field::trim_short], 128, 12);
}

TEST(EcuSimBinary, RefusesAnInjectorSizeOutOfRange) {
  const std::string bin = sim_binary();
  for (const char* size : {"9", "401", "big"}) {
    SCOPED_TRACE(size);
    pid_t pid = 0;
    std::vector<std::string> args = {bin, "--injector-size", size};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  }
}

TEST(Simulator, LateDelayIsSetAtStartAndWhileRunning) {
  ecu_sim::options o;
  o.late_delay = 100ms;
  simulator sim(o);
  sim.start();
  line l(sim.slave_path(), B57600);
  sim.set_fault(fault::late_reply);
  for (const auto delay : {100ms, 600ms}) {
    SCOPED_TRACE(delay.count());
    sim.set_late_delay(delay);
    EXPECT_EQ(sim.late_delay(), delay);
    // One-sided: the reply is seen no sooner than its delay after the
    // request, however late this thread gets to look.
    const auto sent = std::chrono::steady_clock::now();
    l.send(identify_frame);
    EXPECT_EQ(l.read(5, answer_limit).size(), 5u);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, delay);
  }
  // The late-data fault leaves identify on time.
  sim.set_fault(fault::late_data);
  EXPECT_EQ(l.identify().size(), 5u);
  const auto sent = std::chrono::steady_clock::now();
  l.send(frame(0xAA, 0x01));
  EXPECT_EQ(l.read(132, answer_limit).size(), 132u);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 600ms);
}

// A reply held back by a late fault goes out when released, and only what
// was asked for: the next request is answered on time again.
TEST(Simulator, ReleasedLateRepliesGoOutAtOnce) {
  started s;
  line l(s.sim.slave_path(), B57600);
  s.sim.set_late_delay(std::chrono::hours(1));
  s.sim.set_fault(fault::late_reply, 1);
  l.send(identify_frame);
  EXPECT_FALSE(s.sim.owes_nothing());
  EXPECT_TRUE(l.collect(100ms).empty());
  s.sim.release_late();
  EXPECT_TRUE(s.sim.owes_nothing());
  EXPECT_EQ(l.read(5, answer_limit), (bytes{0x49, 0x21, 0x04, 0x00, 0xF0}));
  s.sim.release_late();
  EXPECT_TRUE(l.collect(100ms).empty());
  EXPECT_EQ(l.identify(), (bytes{0x49, 0x21, 0x04, 0x00, 0xF0}));
}

// Pulled out: the program's side of the line reads and writes as a vanished
// device does.
TEST(Simulator, UnplugLeavesTheProgramsSideFailingAsAVanishedDevice) {
  started s;
  const int fd = open(s.sim.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  s.sim.unplug();
  const auto give_up = std::chrono::steady_clock::now() + answer_limit;
  while (!s.sim.unplugged() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(s.sim.unplugged());
  const std::uint8_t b[6] = {0x01, 0, 0, 0, 0x01, 0xF0};
  errno = 0;
  EXPECT_EQ(::write(fd, b, sizeof b), -1);
  EXPECT_EQ(errno, EIO);
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  close(fd);
}

TEST(CommandLines, HoldsAtMostOneLineHoweverLongTheInputRunsWithoutABreak) {
  struct case_t {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    unsigned dropped;
  };
  const std::string huge(ecu_sim::command_lines::max_line + 1, 'x');
  const std::string longest(ecu_sim::command_lines::max_line, 'y');
  const case_t cases[] = {
      {{"status\nfault late", " 3\n"}, {"status", "fault late 3"}, 0},
      {{huge, huge, "tail\nstatus\n"}, {"status"}, 1},
      {{"abc" + huge + "\nquit\n"}, {"quit"}, 1},
      {{longest + "\n"}, {longest}, 0},
  };
  for (const case_t& c : cases) {
    ecu_sim::command_lines lines;
    std::vector<std::string> got;
    for (const std::string& chunk : c.chunks) {
      lines.append(chunk.data(), chunk.size());
      EXPECT_LE(lines.held(), ecu_sim::command_lines::max_line + 1);
      while (auto line = lines.next()) got.push_back(*line);
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(lines.dropped(), c.dropped);
  }
  // An endless line without a break: the memory held stays bounded.
  ecu_sim::command_lines lines;
  const std::string zeros(512, '\0');
  for (int k = 0; k < 100000; ++k) lines.append(zeros.data(), zeros.size());
  EXPECT_LE(lines.held(), ecu_sim::command_lines::max_line);
  EXPECT_FALSE(lines.next());
}

// Standard input that never ends and never breaks a line (/dev/zero): the
// simulator still stops on SIGTERM and SIGINT.
// --lose-writes at start, and the lose-writes command on stdin.
TEST(EcuSimBinary, LosesWritesAsToldOnItsCommandLineAndStdin) {
  const std::string bin = sim_binary();
  ASSERT_EQ(access(bin.c_str(), X_OK), 0) << bin;
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> args = {bin, "--lose-writes", "2"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  close(out[1]);
  // Lines of its output, as they come.
  std::string pending;
  const auto next_line = [&] {
    for (;;) {
      if (const auto at = pending.find('\n'); at != std::string::npos) {
        std::string l = pending.substr(0, at);
        pending.erase(0, at + 1);
        return l;
      }
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) return std::string();
      pending.append(buf, static_cast<std::size_t>(n));
    }
  };
  const std::string slave = next_line();
  ASSERT_EQ(slave.rfind("/dev/", 0), 0u) << slave;
  {
    line l(slave, B57600);
    ASSERT_TRUE(l.ok());
    // Words 0..3 written, then page 0 read back: each second write was lost.
    const auto write_and_read = [&](std::uint8_t value) {
      for (std::uint8_t w = 0; w < 4; ++w) l.send(frame(0xD1, w, 0, value));
      l.send(frame(drv::cmd_request, drv::req_param_page));
      const bytes r = l.read(drv::block_reply_length, answer_limit);
      std::vector<int> words;
      if (r.size() != drv::block_reply_length) return words;
      for (unsigned w = 0; w < 4; ++w) words.push_back(r[129 - 2 * w]);
      return words;
    };
    EXPECT_EQ(write_and_read(0x5A), (std::vector<int>{0x5A, 0, 0x5A, 0}));
    const std::string command = "lose-writes 0\nstatus\n";
    ASSERT_EQ(write(in[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
    std::string status;
    for (std::string l2 = next_line(); !l2.empty(); l2 = next_line())
      if (l2.rfind("fault ", 0) == 0) {
        status = l2;
        break;
      }
    EXPECT_EQ(status, "fault none, lost writes 2 (every 0)");
    EXPECT_EQ(write_and_read(0x33), (std::vector<int>{0x33, 0x33, 0x33, 0x33}));
  }
  const std::string quit = "quit\n";
  EXPECT_EQ(write(in[1], quit.data(), quit.size()), static_cast<ssize_t>(quit.size()));
  close(in[1]);
  while (!next_line().empty() || !pending.empty()) pending.clear();
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(EcuSimBinary, StopsOnASignalWhileItsInputNeverPauses) {
  const std::string bin = sim_binary();
  ASSERT_EQ(access(bin.c_str(), X_OK), 0) << bin;
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/zero", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> args = {bin};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    // Running once it has printed its slave path.
    char ch = 0;
    pollfd p{out[0], POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 30000), 1);
    EXPECT_EQ(::read(out[0], &ch, 1), 1);
    std::this_thread::sleep_for(200ms);  // let it read a good deal of zeros
    kill(pid, sig);
    int status = 0;
    pid_t done = 0;
    for (int k = 0; k < 1000 && done == 0; ++k) {
      done = waitpid(pid, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(10ms);
    }
    close(out[0]);
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "ecu-sim did not stop on signal " << sig;
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace
