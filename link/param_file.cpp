/*
 * Turns the current parameter image into a file and a file back into an image. Saving builds
 * header and image in one buffer and hands it over whole; loading checks size and format in a
 * buffer of its own before the destination is touched.
 */
#include "link/param_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "link/param_image.h"
#include "link/params.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace drv {

file_result_t save_param_file(const std::string& path) {
  std::array<std::uint8_t, param_file_size> bytes{};
  put_le_dword(&bytes[0], param_file_format);
  put_le_dword(&bytes[4], get_hw_code());
  put_le_dword(&bytes[8], get_sw_version());
  staging_image = param_image;
  std::copy(staging_image.begin(), staging_image.end(), bytes.begin() + param_file_header_size);

  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return file_result_t::success_if(platform::replace_file(path, {data}));
}

file_result_t load_param_file(const std::string& path, param_image_t& destination) {
  const int fd = platform::open_regular_file(path);
  if (fd < 0) return file_result_t::failure();
  // One byte more than a parameter file holds tells a longer file apart.
  std::array<std::uint8_t, param_file_size + 1> bytes{};
  const ssize_t got = platform::read_up_to(fd, bytes.data(), bytes.size());
  ::close(fd);
  // Only 780 bytes (12 + 768) pass; a longer file fills the buffer and gives 781.
  if (got != static_cast<ssize_t>(param_file_size)) return file_result_t::failure();
  // Any other format is no parameter set of ours, whatever its size.
  if (le_dword(&bytes[0]) != param_file_format) return file_result_t::failure();
  std::copy_n(bytes.begin() + param_file_header_size, param_image_size, destination.begin());
  // The identity comes from param_image, not from the file, and goes in last because the copy has
  // just overwritten those bytes.
  save_identity(identity_backup, param_image);
  restore_identity(identity_backup, destination);
  return file_result_t::success();
}

}  // namespace drv
