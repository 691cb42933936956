#include "link/param_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "link/param_image.h"
#include "link/params.h"
#include "platform/file_write.h"

namespace drv {

namespace {

using file_bytes_t = std::array<std::uint8_t, param_file_size>;

// A replaced file keeps its permissions; a new one gets the usual ones.
mode_t mode_for(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool save_param_file(const std::string& path) {
  file_bytes_t bytes{};
  put_le_dword(&bytes[0], param_file_format);
  put_le_dword(&bytes[4], get_hw_code());
  put_le_dword(&bytes[8], get_sw_version());
  staging_image = param_image;
  std::copy(staging_image.begin(), staging_image.end(), bytes.begin() + param_file_header_size);

  std::vector<char> temp(path.begin(), path.end());
  const char suffix[] = ".XXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return true;
  // Written and closed even when fchmod failed; a failed save removes the file.
  bool ok = ::fchmod(fd, mode_for(path)) == 0;
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ok = platform::write_and_close(fd, data, platform::sync_t::durable) && ok;
  // The new file takes the old one's place only once it is whole.
  ok = ok && std::rename(temp.data(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.data());
  return !ok;
}

bool load_param_file(const std::string& path, param_image_t& destination) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  // One byte more than a parameter file holds tells a longer file apart.
  std::array<char, param_file_size + 1> bytes{};
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(param_file_size)) return true;
  for (std::size_t i = 0; i < param_image_size; ++i) {
    destination[i] = static_cast<std::uint8_t>(bytes[param_file_header_size + i]);
  }
  save_identity(identity_backup, param_image);
  restore_identity(identity_backup, destination);
  return false;
}

}  // namespace drv
