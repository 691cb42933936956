#include "platform/instance_guard.h"

#include "platform/dirs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

bool is_folder(const char* path) {
  struct stat st {};
  return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace

std::string default_lock_dir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); is_folder(runtime)) return runtime;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
  return "/tmp";
}

std::string lock_file_name(std::string_view program_path) {
  char name[64];
  std::snprintf(name, sizeof name, "talvor-%u-%016llx.lock", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(fnv1a(program_path)));
  return name;
}

bool instance_guard_t::acquire(std::string_view program_path, const std::string& lock_dir) {
  release();
  const std::string path = lock_dir + "/" + lock_file_name(program_path);
  // Close-on-exec: a program started from here (the file browser) must not
  // inherit the lock and keep it after this process has ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool instance_guard_t::acquire() { return acquire(executable_path()); }

void instance_guard_t::release() {
  // The file stays: removing it could let a starting copy lock a file that
  // a third one has just replaced.
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
