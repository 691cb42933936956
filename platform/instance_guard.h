// Keeps a second copy of the same program from running: an exclusive lock on
// a file named after the program's path. The system drops the lock when the
// holding process ends in any way, a crash included, so a stale file never
// blocks the next start.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Folder of the lock files: XDG_RUNTIME_DIR when it is a folder, else TMPDIR,
// else /tmp.
std::string default_lock_dir();

// Name of the lock file for a program path: the user id and a 64-bit hash of
// the exact path, so copies in different folders never share a lock.
std::string lock_file_name(std::string_view program_path);

class instance_guard_t {
 public:
  instance_guard_t() = default;
  ~instance_guard_t() { release(); }
  instance_guard_t(const instance_guard_t&) = delete;
  instance_guard_t& operator=(const instance_guard_t&) = delete;

  // Tries to become the one running copy of `program_path`. True when taken;
  // false when another process holds it or the lock file cannot be opened.
  bool acquire(std::string_view program_path, const std::string& lock_dir = default_lock_dir());
  // The running executable's path.
  bool acquire();

  bool held() const { return fd_ >= 0; }
  // Gives the guard up; harmless when not held.
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform
