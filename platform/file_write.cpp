#include "platform/file_write.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool write_and_close(int fd, std::string_view data, sync_t sync) {
  bool ok = true;
  const char* p = data.data();
  std::size_t count = data.size();
  while (count > 0) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  if (ok && sync == sync_t::durable && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace platform
