// Drive recordings: one sample of every mirrored block per live answer, kept
// in memory, saved to and loaded from ".vtdr" files, and put back into the
// blocks for replay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/file_result.h"
#include "link/protocol.h"

namespace drv {
namespace drv_exp {

#pragma pack(push, 1)
// One sample, exactly as a file holds it (little-endian).
struct priv_drive_exp_data_t {
  double time_stamp;  // days since 30 Dec 1899, local time, to the millisecond
  std::array<std::uint8_t, param_image_size> param_image;
  std::array<std::uint8_t, readings_size> readings;
  std::array<std::uint8_t, obd_data_size> obd_data;
  std::array<std::uint8_t, error_memory_size> error_memory;
  std::array<std::uint8_t, 2 * mapping_table_words> mapping_table;  // petrol half, gas half
  std::array<std::uint8_t, mapping_grid_bytes> mapping_grid;        // petrol, gas, third
  std::array<std::uint8_t, 8> image_head;  // image bytes 0..7 again
};
#pragma pack(pop)

inline constexpr std::uint32_t sample_size = 1952;
static_assert(sizeof(priv_drive_exp_data_t) == sample_size, "a drive sample is 1952 bytes");

inline constexpr std::uint32_t file_header_size = 20;
inline constexpr std::uint32_t file_format = 1;

}  // namespace drv_exp

// The samples in recording order; recording and replay share them.
extern std::vector<drv_exp::priv_drive_exp_data_t> drive_samples;

namespace drv_exp {

void clear();
std::uint32_t count();
// Appends one sample of the blocks as they are now.
void capture();

// Writes header and samples to a file beside `path`, then puts it in place of
// `path`; `reserved` goes into the header's last word. On failure whatever
// `path` held before is still there.
file_result_t save(const std::string& path, std::uint32_t reserved);
// Reads a whole recording and adopts its controller identification. On
// failure (unreadable, not a regular file, wrong format word, no sample, or a
// size that does not match the sample count) neither the samples nor the
// identification change.
file_result_t load(const std::string& path);

// Time stamp of sample i; 0 past the end.
long double time_of(std::uint32_t i);
// Puts sample i back into the blocks; the parameter image only when not
// `visualisation_only`, except its first 8 bytes, which always follow the
// sample. Nothing is sent. False, changing nothing, past the end.
bool restore(std::uint32_t i, bool visualisation_only);

}  // namespace drv_exp
}  // namespace drv
