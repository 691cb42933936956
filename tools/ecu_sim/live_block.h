// The simulated controller's live readings: a small deterministic engine model
// that fills the 192-byte readings block, plus the learned samples and the OBD
// block that the readings stream out a few bytes at a time.
#pragma once

#include <array>
#include <cstdint>

#include "link/protocol.h"

namespace ecu_sim {

using readings_block = std::array<std::uint8_t, drv::readings_size>;
using obd_block = std::array<std::uint8_t, drv::obd_data_size>;
using table_block = std::array<std::uint16_t, drv::mapping_table_words>;
using grid_block = std::array<std::uint8_t, drv::mapping_grid_bytes>;

// Values of bits 7-8 of the fuel-state word.
enum class fuel_mode : std::uint8_t { petrol = 0, automatic = 1, gas = 2, error = 3 };

// What the rest of the controller tells the engine model for one step.
struct live_inputs {
  int variant = 0;                   // 0 or 1: selects the tick lengths
  fuel_mode fuel = fuel_mode::automatic;
  std::uint16_t emulation_request = 0;  // last 0x75 word
  std::uint16_t gas_off_word = 0;       // last 0x65 word; bits 8-15 = injector off
  unsigned injector_count = 4;          // 1..8
  unsigned rpm_type = 0;                // 0..6
  std::uint16_t error_count = 0;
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
  void learn(double manifold_bar, unsigned rpm, std::uint16_t petrol_ticks,
             std::uint16_t gas_ticks, bool on_gas);
  void update_obd(double t, unsigned rpm, double load, double manifold_bar, double lambda_v);

  std::uint32_t rng_;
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
