#include "tools/ecu_sim/live_block.h"

#include <algorithm>
#include <cmath>

namespace ecu_sim {

namespace {

constexpr double pi = 3.14159265358979323846;

double rpm_tick_s(int variant) { return variant != 0 ? 4.0e-6 : 4.34e-6; }

// Manifold pressure per learned-table bin without turbo, in bar.
constexpr double bin_step_bar = 0.034;

// Main-map rpm breakpoints the grid columns stand between (breakpoint 0 = 0).
constexpr unsigned rpm_breakpoints[9] = {0, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000};

std::uint16_t clamp_word(double v) {
  return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}
std::int16_t clamp_sword(double v) {
  return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}
std::uint8_t clamp_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

std::uint16_t ms_to_ticks(double ms, int variant) { return clamp_word(ms / inj_tick_ms(variant)); }

// Petrol injection time the engine needs at a load point.
double petrol_ms_at(double manifold_bar) { return 1.2 + 11.8 * manifold_bar; }
// The gas injectors deliver a few percent less at high load than their
// flow at idle promises, so a fitted car's petrol time on gas (what the
// controller learns there) runs a little longer at high load.
double petrol_on_gas_factor(double manifold_bar) { return 1.0 + 0.05 * std::max(0.0, manifold_bar - 0.3); }

// The gas injector: fuel per injection, in milliseconds of petrol injector,
// for an opening of gas_ms. It delivers nothing for its opening time, then
// flows with the square root of the pressure across it and the gas density.
constexpr double gas_open_ms = gas_settings::fitted_offset_ms;
constexpr double reducer_bar = 1.0;  // what the reducer holds over the manifold
constexpr double reference_kelvin = 293.15;
constexpr double fitted_gas_c = 36.0;  // the warm engine's gas temperature
double density_factor(double gas_c) { return std::sqrt(reference_kelvin / (273.15 + gas_c)); }
// Flow of a matched injector per ms open at 1 bar and 20 °C: what makes the
// fitted settings exact at the warm engine's gas temperature.
const double matched_flow =
    1.0 / ((1.0 + gas_settings::fitted_enrichment_pct / 100.0) *
           std::sqrt(gas_settings::fitted_work_pressure_bar) * density_factor(fitted_gas_c));
double gas_fuel_ms(double gas_ms, double size_percent, double diff_bar, double gas_c,
                   double manifold_bar) {
  return size_percent / 100.0 * matched_flow * std::sqrt(std::max(0.0, diff_bar)) *
         density_factor(gas_c) * std::max(0.0, gas_ms - gas_open_ms) /
         petrol_on_gas_factor(manifold_bar);
}

// The controller's gas time for a petrol time, from its settings and the
// pressure and temperatures it measures.
double gas_ms_for(double petrol_ms, const gas_settings& g, double measured_diff_bar, double gas_c,
                  double reducer_c) {
  const double pressure = g.work_pressure_bar > 0 && measured_diff_bar > 0
                              ? std::sqrt(g.work_pressure_bar / measured_diff_bar)
                              : 1.0;
  const double temperature = 1.0 + (g.gas_temp.at(gas_c) + g.reducer_temp.at(reducer_c)) / 100.0;
  return std::max(0.0, petrol_ms * (1.0 + g.enrichment_pct / 100.0) * pressure * temperature +
                           g.offset_ms);
}

// How fast the petrol controller's lambda control follows the mixture.
constexpr double trim_seconds = 0.25;

unsigned grid_column(unsigned rpm) {
  unsigned c = 0;
  while (c < 7 && rpm >= rpm_breakpoints[c + 1]) ++c;
  return c;
}

unsigned grid_row(double manifold_bar) {
  const double r = (manifold_bar / bin_step_bar - 1.0) / 2.0;
  return static_cast<unsigned>(std::clamp(std::lround(r), 0L, 15L));
}

}  // namespace

double temp_curve::at(double celsius) const {
  if (!on) return 0;
  if (celsius <= axis[0]) return percent[0];
  for (unsigned i = 1; i < axis.size(); ++i) {
    if (celsius <= axis[i]) {
      const double span = axis[i] - axis[i - 1];
      if (span <= 0) return percent[i];
      return percent[i - 1] + (percent[i] - percent[i - 1]) * (celsius - axis[i - 1]) / span;
    }
  }
  return percent.back();
}

gas_settings read_gas_settings(std::span<const std::uint8_t> image, int variant) {
  // Places in the image: main enrichment word ((% + 100) x 10), main offset
  // (signed injection ticks), working pressure (mbar), and the two
  // temperature curves (signed bytes) with their switches.
  constexpr unsigned enrichment_word = 0x154, offset_word = 0x13A, pressure_word = 0x164;
  constexpr unsigned gas_axis = 0x27, gas_values = 0x2D, reducer_axis = 0x1B, reducer_values = 0x21;
  constexpr unsigned temp_switches = 0x21F, gas_switch = 0x04, reducer_switch = 0x02;
  gas_settings g;
  if (image.size() <= temp_switches) return g;
  const std::uint8_t* p = image.data();
  g.enrichment_pct = (get_word(p, enrichment_word) - 1000.0) / 10.0;
  g.offset_ms = static_cast<std::int16_t>(get_word(p, offset_word)) * inj_tick_ms(variant);
  g.work_pressure_bar = get_word(p, pressure_word) / 1000.0;
  const auto curve = [&](unsigned axis, unsigned values, std::uint8_t bit) {
    temp_curve c;
    c.on = (p[temp_switches] & bit) != 0;
    for (unsigned i = 0; i < 6; ++i) {
      c.axis[i] = static_cast<std::int8_t>(p[axis + i]);
      c.percent[i] = static_cast<std::int8_t>(p[values + i]);
    }
    return c;
  };
  g.gas_temp = curve(gas_axis, gas_values, gas_switch);
  g.reducer_temp = curve(reducer_axis, reducer_values, reducer_switch);
  return g;
}

double inj_tick_ms(int variant) { return variant != 0 ? 0.0040553 : 0.0044; }

std::uint16_t get_word(const std::uint8_t* block, unsigned offset) {
  return static_cast<std::uint16_t>(block[offset] | (block[offset + 1] << 8));
}

void put_word(std::uint8_t* block, unsigned offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_dword(std::uint8_t* block, unsigned offset, std::uint32_t value) {
  put_word(block, offset, static_cast<std::uint16_t>(value));
  put_word(block, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

live_block::live_block(std::uint32_t seed, bool warm)
    : rng_(seed != 0 ? seed : 0x9E3779B9u), warmed_seconds_(warm ? warm_up_seconds : 0.0) {
  // A controller that has already run a while: both table halves and the
  // first two grids hold samples along the model's load curve.
  for (unsigned bin = 0; bin < 32; ++bin) {
    for (unsigned s = 0; s < 2; ++s) {
      const double petrol = petrol_ms_at(bin * bin_step_bar) + 0.05 * s;
      table_[2 * bin + s] = ms_to_ticks(petrol, 0);
      table_[64 + 2 * bin + s] = ms_to_ticks(petrol * petrol_on_gas_factor(bin * bin_step_bar), 0);
    }
  }
  for (unsigned row = 0; row < 16; ++row) {
    for (unsigned col = 0; col < 8; ++col) {
      const double petrol = petrol_ms_at((2 * row + 1) * bin_step_bar) + 0.1 * col;
      grid_[row * 8 + col] = clamp_byte(ms_to_ticks(petrol, 0) / 32.0);
      const double on_gas = petrol * petrol_on_gas_factor((2 * row + 1) * bin_step_bar);
      grid_[128 + row * 8 + col] = clamp_byte(ms_to_ticks(on_gas, 0) / 32.0);
    }
  }

  // The car answers on CAN 500 kbit/s with 11-bit identifiers, link OK.
  obd_[0x08] = 0x03 | 0x08;
  const std::uint32_t supported = 0x0000000Fu | (0x3u << 4) | (0x1FFu << 13);
  put_dword(obd_.data(), 0x00, supported);
  put_dword(obd_.data(), 0x04, supported & ~(1u << 20));
  // Two stored trouble codes: P0171 and P0300.
  obd_[0x2C] = 0x01;
  obd_[0x2D] = 0x71;
  obd_[0x2E] = 0x03;
  obd_[0x2F] = 0x00;
}

double live_block::noise() {
  // xorshift32: small, seedable and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<double>(rng_) / 2147483647.5 - 1.0;
}

std::uint32_t live_block::next_byte_change() {
  change_rng_ ^= change_rng_ << 13;
  change_rng_ ^= change_rng_ >> 17;
  change_rng_ ^= change_rng_ << 5;
  return 1 + (change_rng_ >> 8) % 255;
}

void live_block::clear_table(bool petrol) {
  std::fill_n(table_.begin() + (petrol ? 0 : 64), 64, std::uint16_t{0});
}

void live_block::clear_grid(bool petrol) {
  std::fill_n(grid_.begin() + (petrol ? 0 : 128), 128, std::uint8_t{0});
}

void live_block::erase_obd_codes() {
  std::fill(obd_.begin() + 0x2C, obd_.begin() + 0x4C, std::uint8_t{0});
}

void live_block::learn(double manifold_bar, unsigned rpm, std::uint16_t petrol_ticks,
                       std::uint16_t on_gas_ticks, std::uint16_t gas_ticks) {
  const unsigned bin =
      static_cast<unsigned>(std::clamp(manifold_bar / bin_step_bar, 0.0, 31.0));
  const unsigned entry = 2 * bin + static_cast<unsigned>(steps_ & 1);
  const unsigned cell = grid_row(manifold_bar) * 8 + grid_column(rpm);
  table_[entry] = petrol_ticks;
  grid_[cell] = clamp_byte(petrol_ticks / 32.0);
  if (gas_ticks != 0) {
    table_[64 + entry] = on_gas_ticks;
    grid_[128 + cell] = clamp_byte(on_gas_ticks / 32.0);
  }
}

void live_block::update_obd(double t, unsigned rpm, double load, double manifold_bar,
                            double lambda_v) {
  std::uint8_t* o = obd_.data();
  const std::uint8_t o2 = clamp_byte(lambda_v / 0.005);
  put_word(o, 0x0A, static_cast<std::uint16_t>((o2 << 8) | 0x80));
  put_word(o, 0x0C, static_cast<std::uint16_t>((clamp_byte((0.9 - lambda_v) / 0.005) << 8) | 0x80));
  put_word(o, 0x1A, clamp_word((2.0 + 40.0 * load) * rpm / 2000.0 * 100.0));  // air mass, 0.01 g/s
  put_word(o, 0x1C, clamp_word(rpm * 4.0));                                   // 0.25 rpm
  o[0x20] = clamp_byte(128 + 4.0 * std::sin(2 * pi * t / 7.0));
  o[0x21] = 131;
  o[0x22] = clamp_byte(128 + 3.0 * std::sin(2 * pi * t / 8.0));
  o[0x23] = 130;
  o[0x24] = clamp_byte(load * 255.0);
  o[0x25] = clamp_byte(40 + 88.0 - 70.0 * std::exp(-(t + warmed_seconds_) / 150.0));  // coolant
  o[0x26] = clamp_byte(manifold_bar * 100.0);                      // kPa
  o[0x27] = clamp_byte((rpm - 800.0) / 25.0);                       // km/h
  o[0x28] = clamp_byte((12.0 + 10.0 * load + 64.0) * 2.0);          // timing advance
  o[0x29] = 40 + 24;                                                // intake air
  o[0x2A] = clamp_byte((0.12 + 0.6 * load) * 255.0);                // throttle
}

void live_block::set_injector_size(double percent) {
  injector_size_ = std::clamp(percent, min_injector_size, max_injector_size);
}

double live_block::trim_target(const live_inputs& in, const double* base_ms,
                               std::uint8_t on_gas_mask, unsigned cylinders, double diff_bar,
                               double gas_c, double reducer_c, double manifold_bar) const {
  // The lambda probe sees all cylinders together: the trim that makes their
  // fuel the engine's need. Fuel grows with the trim on petrol and on gas
  // alike (the gas time follows the petrol time), so halve the interval.
  const auto excess = [&](double trim) {
    double fuel = 0, need = 0;
    for (unsigned c = 0; c < cylinders; ++c) {
      const double petrol = trim * base_ms[c];
      fuel += (on_gas_mask & (1u << c))
                  ? gas_fuel_ms(gas_ms_for(petrol, in.gas, diff_bar, gas_c, reducer_c),
                                injector_size_, reducer_bar, gas_c, manifold_bar)
                  : petrol;
      need += base_ms[c];
    }
    return fuel - need;
  };
  double lo = 1.0 - max_trim, hi = 1.0 + max_trim;
  if (excess(lo) >= 0) return lo;
  if (excess(hi) <= 0) return hi;
  for (int i = 0; i < 40; ++i) {
    const double mid = 0.5 * (lo + hi);
    (excess(mid) < 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

const readings_block& live_block::step(const live_inputs& in) {
  const std::uint64_t k = steps_;
  const double t = static_cast<double>(k) * step_seconds;
  const int variant = in.variant != 0 ? 1 : 0;
  const unsigned cylinders = std::clamp(in.injector_count, 1u, 8u);

  // Engine: slow drive cycle of rpm and load with a little jitter, or a
  // steady idle with lights and fan on.
  const double d = drive_t_;
  const double rpm_d = idle_ ? 820.0 + 20.0 * std::sin(2 * pi * t / 3.1) + 10.0 * noise()
                             : 850.0 + 1650.0 * (0.5 - 0.5 * std::cos(2 * pi * d / 47.0)) +
                                   40.0 * std::sin(2 * pi * d / 3.1) + 15.0 * noise();
  const unsigned rpm = static_cast<unsigned>(std::max(0L, std::lround(rpm_d)));
  const double load = idle_ ? 0.0 : 0.5 - 0.5 * std::cos(2 * pi * d / 31.0);
  if (!idle_) drive_t_ += step_seconds;
  const double manifold_bar = 0.30 + 0.62 * load + 0.005 * noise();
  const double petrol_ms = petrol_ms_at(manifold_bar) + 0.05 * noise();
  const double warm_t = t + warmed_seconds_;
  const double reducer_c = 78.0 - 60.0 * std::exp(-warm_t / 120.0);
  const double gas_c = 36.0 - 20.0 * std::exp(-warm_t / 200.0);
  const bool on_gas =
      in.fuel == fuel_mode::gas || (in.fuel == fuel_mode::automatic && reducer_c >= 35.0);
  const double lambda_v = 0.45 + 0.4 * std::sin(2 * pi * t / 1.3);
  const double diff_mbar = reducer_bar * 1000.0 + 10.0 * noise();
  // Up on one step, down on the next: a notch each reading shows.
  const double swing = in.restless && (k & 1) ? 1.0 : 0.0;

  (on_gas ? gas_seconds_ : petrol_seconds_) += step_seconds;
  const double tank_v = std::max(0.5, 3.6 - 0.0005 * t) + 0.02 * swing;

  readings_block& b = block_;
  const readings_block before = b;
  std::uint8_t* p = b.data();
  b.fill(0);

  put_word(p, field::reducer_temp, static_cast<std::uint16_t>(clamp_sword(reducer_c + swing)));
  put_word(p, field::gas_temp, static_cast<std::uint16_t>(clamp_sword(gas_c + swing)));
  put_word(p, field::obd_cor, static_cast<std::uint16_t>(clamp_sword(15.0 * std::sin(2 * pi * t / 9.0))));

  const std::uint16_t cut_gas = static_cast<std::uint16_t>(in.gas_off_word >> 8);
  const std::uint8_t emulated =
      static_cast<std::uint8_t>(in.emulation_request & ((1u << cylinders) - 1u));
  double base_ms[8] = {};
  std::uint8_t active = 0;
  for (unsigned c = 0; c < cylinders; ++c) {
    base_ms[c] = petrol_ms * (1.0 + 0.01 * (static_cast<double>(c) - 1.5));
    if (on_gas && !(cut_gas & (1u << c)) && !(emulated & (1u << c)))
      active = static_cast<std::uint8_t>(active | (1u << c));
  }
  // The petrol controller's lambda control follows the mixture with a lag.
  const double target = active != 0 ? trim_target(in, base_ms, active, cylinders, diff_mbar / 1000.0,
                                                  gas_c, reducer_c, manifold_bar)
                                    : 1.0;
  trim_ += (target - trim_) * (1.0 - std::exp(-step_seconds / trim_seconds));

  std::uint16_t petrol_ticks_1 = 0;
  std::uint16_t gas_ticks_1 = 0;
  for (unsigned c = 0; c < cylinders; ++c) {
    const double petrol_c = trim_ * base_ms[c];
    const std::uint16_t pt = ms_to_ticks(petrol_c, variant);
    put_word(p, field::petrol_inj + 2 * c, pt);
    const std::uint16_t gt =
        (active & (1u << c))
            ? ms_to_ticks(gas_ms_for(petrol_c, in.gas, diff_mbar / 1000.0, gas_c, reducer_c), variant)
            : 0;
    put_word(p, field::gas_inj + 2 * c, gt);
    if (c == 0) {
      petrol_ticks_1 = pt;
      gas_ticks_1 = gt;
    }
  }
  put_word(p, field::ref_petrol_inj, petrol_ticks_1);

  // Period count for the configured rpm type (pulses per revolution).
  static constexpr double type_factor[7] = {120, 60, 40, 30, 24, 20, 15};
  const double factor = type_factor[std::min(in.rpm_type, 6u)];
  const double count = rpm > 0 ? factor / (rpm * rpm_tick_s(variant)) : 65535.0;
  put_word(p, field::rpm_count, clamp_word(std::min(count, 65499.0)));

  const double manifold_mbar = manifold_bar * 1000.0;
  put_word(p, field::diff_pressure, clamp_word(diff_mbar));
  put_word(p, field::gas_pressure, clamp_word(manifold_mbar + diff_mbar));
  put_word(p, field::manifold_pressure, clamp_word(manifold_mbar));
  put_word(p, field::gas_level_voltage, clamp_word(tank_v / 0.00122));
  put_word(p, field::supply_voltage, clamp_word((14.1 + 0.05 * noise() + 0.1 * swing) / (0.00122 * 5.4)));
  put_word(p, field::lambda_voltage, clamp_word(lambda_v / 0.00122));

  put_word(p, field::gas_injector_flags, static_cast<std::uint16_t>((cut_gas << 8) | active));
  p[field::emulated_mask] = emulated;
  p[field::rpm_signal] = 0x04;  // signal present, no fault
  p[field::trim_short] = clamp_byte(128 + 128.0 * (trim_ - 1.0) + 3.0 * std::sin(2 * pi * t / 9.0));
  p[field::trim_long] = static_cast<std::uint8_t>(130 + swing);
  put_word(p, field::fuel_state, static_cast<std::uint16_t>(static_cast<unsigned>(in.fuel) << 7));
  put_word(p, field::cor_p, clamp_word(12 + 3.0 * load));
  put_word(p, field::cor_tr, 5);
  put_word(p, field::cor_tg, 3);
  put_word(p, field::cor_all, clamp_word(20 + 3.0 * load));
  put_word(p, field::emulation_request, in.emulation_request);
  p[field::tank_level] = static_cast<std::uint8_t>(std::clamp((tank_v - 0.5) / 0.75, 0.0, 4.0));
  put_word(p, field::error_count, in.error_count);

  // Firing order 1-3-4-2 for four cylinders, plain order otherwise.
  static constexpr std::uint16_t four_keys[4] = {1, 4, 2, 3};
  for (unsigned c = 0; c < cylinders; ++c)
    put_word(p, field::sequence_keys + 2 * c,
             cylinders == 4 ? four_keys[c] : static_cast<std::uint16_t>(c + 1));

  put_dword(p, field::petrol_work_time, static_cast<std::uint32_t>(petrol_seconds_));
  put_dword(p, field::gas_work_time, static_cast<std::uint32_t>(gas_seconds_));

  if (in.restless && k > 0) {
    // A reading that came out as it was, noise and all, moves a notch.
    const auto moved = [&](unsigned offset) {
      const std::uint16_t v = get_word(p, offset);
      if (v == get_word(before.data(), offset)) put_word(p, offset, static_cast<std::uint16_t>(v + 1));
    };
    for (unsigned offset : {field::reducer_temp, field::gas_temp, field::rpm_count, field::diff_pressure,
                            field::gas_pressure, field::manifold_pressure, field::gas_level_voltage,
                            field::supply_voltage, field::lambda_voltage})
      moved(offset);
    for (unsigned c = 0; c < cylinders; ++c) {
      moved(field::petrol_inj + 2 * c);
      if (get_word(p, field::gas_inj + 2 * c) != 0) moved(field::gas_inj + 2 * c);
    }
    for (unsigned offset : {field::trim_short, field::trim_long})
      if (p[offset] == before[offset]) p[offset] = static_cast<std::uint8_t>(p[offset] + 1);
  }

  // What the controller learns: the engine's petrol time, and on gas the
  // petrol controller's time there.
  learn(manifold_bar, rpm, ms_to_ticks(base_ms[0], variant), petrol_ticks_1, gas_ticks_1);
  update_obd(t, rpm, load, manifold_bar, lambda_v);

  // Streaming: one table word, one grid word and four OBD bytes per answer.
  const unsigned table_pos = static_cast<unsigned>(k % drv::mapping_table_words) + 1;
  const unsigned grid_words = drv::mapping_grid_bytes / 2;
  const unsigned grid_pos = static_cast<unsigned>(k % grid_words) + 1;
  const unsigned obd_chunks = drv::obd_data_size / 4;
  const unsigned obd_pos = static_cast<unsigned>((k + 1) % obd_chunks + 1) * 4;
  put_word(p, field::table_position, static_cast<std::uint16_t>(table_pos));
  put_word(p, field::table_value, table_[table_pos - 1]);
  put_word(p, field::grid_position, static_cast<std::uint16_t>(grid_pos));
  put_word(p, field::grid_value, get_word(grid_.data(), 2 * (grid_pos - 1)));
  put_word(p, field::obd_position, static_cast<std::uint16_t>(obd_pos));
  std::copy_n(obd_.begin() + (obd_pos - 4), 4, b.begin() + field::obd_chunk);

  if (in.every_byte) {
    // Any other value than the last answer's, evenly spread; but the count
    // of stored errors stays the error memory's, as on any controller (a
    // new count sends the program to read the error memory again).
    for (std::size_t i = 0; i < b.size(); ++i)
      if (i != field::error_count && i != field::error_count + 1)
        b[i] = static_cast<std::uint8_t>(before[i] + next_byte_change());
  }

  ++steps_;
  return block_;
}

}  // namespace ecu_sim
