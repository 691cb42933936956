// The simulated controller's live readings: a small deterministic engine model
// that fills the 192-byte readings block, plus the learned samples and the OBD
// block that the readings stream out a few bytes at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/protocol.h"

namespace ecu_sim {

using readings_block = std::array<std::uint8_t, drv::readings_size>;
using obd_block = std::array<std::uint8_t, drv::obd_data_size>;
using table_block = std::array<std::uint16_t, drv::mapping_table_words>;
using grid_block = std::array<std::uint8_t, drv::mapping_grid_bytes>;

// Values of bits 7-8 of the fuel-state word.
enum class fuel_mode : std::uint8_t { petrol = 0, automatic = 1, gas = 2, error = 3 };

// A temperature correction curve of the controller: six points in °C with
// their corrections in %, used only when switched on.
struct temp_curve {
  bool on = false;
  std::array<int, 6> axis{};
  std::array<int, 6> percent{};
  // Linear between the points, held at the end points; 0 when off.
  double at(double celsius) const;
};

// What the controller makes of the petrol time on gas: the petrol time times
// the main enrichment, the pressure correction (working pressure over the
// measured differential pressure, under a square root, as the injector's flow
// goes) and the temperature corrections, plus the main offset. The defaults
// are those the fitted simulator holds, which suit an injector of the matched
// size exactly.
struct gas_settings {
  static constexpr double fitted_enrichment_pct = 12.0;
  static constexpr double fitted_offset_ms = 1.0;  // the gas injector's opening time
  static constexpr double fitted_work_pressure_bar = 0.9;
  double enrichment_pct = fitted_enrichment_pct;
  double offset_ms = fitted_offset_ms;
  double work_pressure_bar = fitted_work_pressure_bar;  // 0: no pressure correction
  temp_curve gas_temp, reducer_temp;
};

// The settings as a parameter image holds them (the link's layout), the
// offset in the injection ticks of controller variant 0 or 1; an image too
// short for them gives the defaults.
gas_settings read_gas_settings(std::span<const std::uint8_t> image, int variant);

// What the rest of the controller tells the engine model for one step.
struct live_inputs {
  int variant = 0;                   // 0 or 1: selects the tick lengths
  fuel_mode fuel = fuel_mode::automatic;
  std::uint16_t emulation_request = 0;  // last 0x75 word
  std::uint16_t gas_off_word = 0;       // last 0x65 word; bits 8-15 = injector off
  unsigned injector_count = 4;          // 1..8
  unsigned rpm_type = 0;                // 0..6
  std::uint16_t error_count = 0;
  gas_settings gas;
  // Every reading a page shows takes another value at every step, as on a
  // running engine's sensors: the slow ones (temperatures, tank, supply,
  // trims) step a notch up and down in turn.
  bool restless = false;
  // Every byte of the block, streaming positions and status bits included,
  // takes another value at every step, as a controller that answers with
  // whatever it holds: the harshest load a page can get from the live data.
  // Only the count of stored errors holds: it is the error memory's. The
  // engine model runs on beneath it, so the learned samples and work times
  // go on as without it.
  bool every_byte = false;
};

// Block offsets of the fields the model writes.
namespace field {
inline constexpr unsigned reducer_temp = 0x00;
inline constexpr unsigned gas_temp = 0x02;
inline constexpr unsigned obd_cor = 0x04;
inline constexpr unsigned petrol_inj = 0x06;
inline constexpr unsigned gas_inj = 0x16;
inline constexpr unsigned ref_petrol_inj = 0x26;
inline constexpr unsigned rpm_count = 0x2A;
inline constexpr unsigned diff_pressure = 0x30;
inline constexpr unsigned gas_level_voltage = 0x34;
inline constexpr unsigned supply_voltage = 0x36;
inline constexpr unsigned grid_position = 0x38;
inline constexpr unsigned table_position = 0x3A;
inline constexpr unsigned lambda_voltage = 0x3C;
inline constexpr unsigned gas_injector_flags = 0x42;
inline constexpr unsigned emulated_mask = 0x48;
inline constexpr unsigned rpm_signal = 0x49;
inline constexpr unsigned trim_short = 0x4A;
inline constexpr unsigned trim_long = 0x4B;
inline constexpr unsigned fuel_state = 0x4E;
inline constexpr unsigned obd_chunk = 0x50;
inline constexpr unsigned cor_p = 0x54;
inline constexpr unsigned cor_tr = 0x56;
inline constexpr unsigned cor_tg = 0x58;
inline constexpr unsigned cor_all = 0x5A;
inline constexpr unsigned emulation_request = 0x5C;
inline constexpr unsigned tank_level = 0x62;
inline constexpr unsigned error_count = 0x64;
inline constexpr unsigned sequence_keys = 0x88;
inline constexpr unsigned gas_pressure = 0x9C;
inline constexpr unsigned manifold_pressure = 0x9E;
inline constexpr unsigned obd_position = 0xA0;
inline constexpr unsigned petrol_work_time = 0xB0;
inline constexpr unsigned gas_work_time = 0xB4;
inline constexpr unsigned table_value = 0xBC;
inline constexpr unsigned grid_value = 0xBE;
}  // namespace field

// Injection-timer tick of controller variant 0 or 1, in ms.
double inj_tick_ms(int variant);

// Little-endian access to a block as the controller holds it.
std::uint16_t get_word(const std::uint8_t* block, unsigned offset);
void put_word(std::uint8_t* block, unsigned offset, std::uint16_t value);
void put_dword(std::uint8_t* block, unsigned offset, std::uint32_t value);

class live_block {
 public:
  // Simulated time per step: one live request every fourth 20 ms tick.
  static constexpr double step_seconds = 0.08;
  // Work times the controller has counted before the first step, in seconds.
  static constexpr std::uint32_t initial_petrol_seconds = 152u * 3600u + 1234u;
  static constexpr std::uint32_t initial_gas_seconds = 1034u * 3600u + 321u;

  // The same seed and the same inputs give the same blocks, step for step.
  // A warm engine starts as after warm_up_seconds of running (reducer, gas
  // and coolant at temperature, so on gas at once); a cold one warms up.
  explicit live_block(std::uint32_t seed = 1, bool warm = false);
  static constexpr double warm_up_seconds = 900.0;

  // The gas injectors' flow in percent of the size the engine needs: 100
  // runs exactly with the fitted settings, less runs lean and more rich on
  // gas until the settings make up for it. Held to 10..400.
  void set_injector_size(double percent);
  double injector_size() const { return injector_size_; }
  static constexpr double min_injector_size = 10, max_injector_size = 400;
  // Idling, as a standing car for an adaptation, or the drive cycle.
  void set_idle(bool on) { idle_ = on; }
  bool idle() const { return idle_; }
  // The petrol controller's own correction of its times (1 = none): on gas it
  // makes up for a mixture that the gas injectors leave lean or rich.
  double petrol_trim() const { return trim_; }
  // How far the petrol controller trims either way.
  static constexpr double max_trim = 0.25;

  // Advances the engine by one step and rebuilds the whole block, streaming
  // positions and values included.
  const readings_block& step(const live_inputs& in);

  const readings_block& block() const { return block_; }
  std::uint64_t steps() const { return steps_; }

  const table_block& learned_table() const { return table_; }
  const grid_block& learned_grid() const { return grid_; }
  const obd_block& obd_data() const { return obd_; }
  void set_learned_table(const table_block& t) { table_ = t; }
  void set_learned_grid(const grid_block& g) { grid_ = g; }
  void set_obd_data(const obd_block& o) { obd_ = o; }

  // The four clear commands: one half of the table, or one of the first two grids.
  void clear_table(bool petrol);
  void clear_grid(bool petrol);
  // OBD erase: the car forgets its trouble codes.
  void erase_obd_codes();

 private:
  double noise();  // uniform in [-1, 1]
  std::uint32_t next_byte_change();  // 1..255, from a generator of its own
  void learn(double manifold_bar, unsigned rpm, std::uint16_t petrol_ticks,
             std::uint16_t on_gas_ticks, std::uint16_t gas_ticks);
  void update_obd(double t, unsigned rpm, double load, double manifold_bar, double lambda_v);

  // Petrol trim the lambda control settles on with these cylinders on gas.
  double trim_target(const live_inputs& in, const double* base_ms, std::uint8_t on_gas_mask,
                     unsigned cylinders, double diff_bar, double gas_c, double reducer_c,
                     double manifold_bar) const;

  std::uint32_t rng_;
  std::uint32_t change_rng_ = 0x2545F491u;  // the every-byte changes, apart from the model's noise
  double injector_size_ = 100;
  bool idle_ = false;
  double drive_t_ = 0;  // time spent driving, for the drive cycle's phase
  double trim_ = 1.0;
  double warmed_seconds_ = 0;  // running time before the first step, for the temperatures
  std::uint64_t steps_ = 0;
  double petrol_seconds_ = initial_petrol_seconds;
  double gas_seconds_ = initial_gas_seconds;
  readings_block block_{};
  table_block table_{};
  grid_block grid_{};
  obd_block obd_{};
};

}  // namespace ecu_sim
