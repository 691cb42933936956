// Parameter files (".vtecu"): a 12-byte header of three little-endian 32-bit
// words (format 1, hardware code, software version) and the 768-byte image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/blocks.h"
#include "link/file_result.h"

namespace drv {

inline constexpr std::uint32_t param_file_format = 1;
inline constexpr std::size_t param_file_header_size = 12;
inline constexpr std::size_t param_file_size = param_file_header_size + param_image_size;

// Writes param_image (through staging_image, which ends equal to it) under
// `path`. The file is written beside the target and renamed over it only
// when whole, so a failed save leaves an existing file as it was.
file_result_t save_param_file(const std::string& path);

// Reads a regular file of exactly param_file_size bytes whose format word
// is param_file_format into `destination`, keeping the identity fields of
// the current param_image. Anything else, or a read error, leaves
// `destination` untouched. The identity words of the header are not
// compared with anything.
file_result_t load_param_file(const std::string& path, param_image_t& destination = staging_image);

}  // namespace drv
