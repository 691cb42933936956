/*
 * Gives the declared blocks their single definitions; all start zero-filled, so reads made before
 * a transfer see zeros.
 */
#include "link/blocks.h"

namespace drv {

param_image_t param_image{};
param_image_t staging_image{};
std::array<std::uint8_t, readings_size> readings{};
std::array<std::uint8_t, obd_data_size> obd_data{};
std::array<std::uint8_t, error_memory_size> error_memory{};
std::array<std::uint16_t, mapping_table_words> mapping_table{};
std::array<std::uint8_t, mapping_grid_bytes> mapping_grid{};

}  // namespace drv
