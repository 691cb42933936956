#include "tools/ecu_sim/engine_image.h"

#include <cmath>

#include "link/blocks.h"
#include "link/param_image.h"

namespace ecu_sim {

namespace {

constexpr unsigned injector_count_offset = 0x85;
constexpr unsigned serial_1_offset = 0x86, serial_2_offset = 0x88;
constexpr unsigned petrol_time_offset = 0x0C, gas_time_offset = 0x10;
constexpr unsigned obd_on_offset = 0x21D;  // bit 0
constexpr unsigned enrichment_offset = 0x154, main_offset_offset = 0x13A, work_pressure_offset = 0x164;

}  // namespace

param_image engine_image() {
  // The link builds its defaults from its own image (identity, upper half)
  // and readings (work times): start both blank and put everything back.
  const drv::param_image_t kept_image = drv::param_image;
  const drv::param_image_t kept_staging = drv::staging_image;
  const drv::identity_backup_t kept_identity = drv::identity_backup;
  const auto kept_readings = drv::readings;
  drv::param_image.fill(0);
  drv::readings.fill(0);
  drv::load_defaults(0);
  param_image img{};
  std::copy(drv::staging_image.begin(), drv::staging_image.end(), img.begin());
  drv::param_image = kept_image;
  drv::staging_image = kept_staging;
  drv::identity_backup = kept_identity;
  drv::readings = kept_readings;

  img[injector_count_offset] = engine_injector_count;
  put_word(img.data(), serial_1_offset, engine_serial_1);
  put_word(img.data(), serial_2_offset, engine_serial_2);
  put_dword(img.data(), petrol_time_offset, live_block::initial_petrol_seconds);
  put_dword(img.data(), gas_time_offset, live_block::initial_gas_seconds);
  // The simulated car answers on its diagnostic bus: reading it is on.
  img[obd_on_offset] |= 0x01;
  // Adapted to the car's gas injectors: on gas the petrol time stays as on petrol.
  put_word(img.data(), enrichment_offset,
           static_cast<std::uint16_t>(std::lround((gas_settings::fitted_enrichment_pct + 100.0) * 10.0)));
  put_word(img.data(), main_offset_offset,
           static_cast<std::uint16_t>(std::lround(gas_settings::fitted_offset_ms / inj_tick_ms(0))));
  put_word(img.data(), work_pressure_offset,
           static_cast<std::uint16_t>(std::lround(gas_settings::fitted_work_pressure_bar * 1000.0)));
  return img;
}

}  // namespace ecu_sim
