// A program started by a benchmark as a process of its own, so that its
// start-up, processor time and peak memory are its own and none of the
// benchmark's: started with extra environment, its output thrown away,
// looked at through /proc while it runs and reaped with its resource use.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench_child {

// Folder of the running benchmark (build/bin), where the program lies too.
inline std::string own_folder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  return p.substr(0, p.rfind('/'));
}

inline double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct child_t {
  pid_t pid = -1;
  rusage usage{};
  int status = 0;

  // Starts `argv[0]` with the environment plus `env` (NAME -> value, an
  // empty value removes NAME); stdout and stderr go to /dev/null unless
  // `out_fd` names a descriptor for stdout. False when it did not start.
  bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             int out_fd = -1) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string s(*e);
      if (!env.count(s.substr(0, s.find('=')))) env_text.push_back(s);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) env_text.push_back(name + "=" + value);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid = -1;
    return pid > 0;
  }

  // Processor time of all its threads so far, in milliseconds (the
  // scheduler's nanosecond count, finer than the clock-tick figures).
  double cpu_ms() const {
    double ns = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = ::opendir(tasks.c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
        double run = 0;
        if (f >> run) ns += run;
      }
      ::closedir(d);
    }
    return ns / 1e6;
  }

  // A "Vm..." line of /proc/<pid>/status in MB; 0 when not there.
  double status_mb(const std::string& field) const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind(field + ":", 0) == 0) {
        std::istringstream in(line.substr(field.size() + 1));
        double kb = 0;
        in >> kb;
        return kb / 1024.0;
      }
    return 0;
  }

  // Waits up to `timeout_ms` for the end; then ends it by force. True when
  // it ended by itself.
  bool reap(double timeout_ms) {
    if (pid <= 0) return false;
    const double until = now_ms() + timeout_ms;
    for (;;) {
      const pid_t r = ::wait4(pid, &status, WNOHANG, &usage);
      if (r == pid) break;
      if (now_ms() > until) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        pid = -1;
        return false;
      }
      ::usleep(2000);
    }
    pid = -1;
    return true;
  }

  double max_rss_mb() const { return usage.ru_maxrss / 1024.0; }

  ~child_t() {
    if (pid > 0) reap(0);
  }
};

}  // namespace bench_child
