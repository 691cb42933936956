/*
 * Checks that only one process at a time can hold the guard for a given program path. The rivals
 * are forked children: one kind tries once and reports through its exit status, the other takes
 * the guard, answers over a pipe and stays alive until it is killed. The lock files live in a
 * temporary folder handed to acquire().
 */
#include "platform/instance_guard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::instance_guard_t;

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/guard_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The test is needed because kill() with -1 signals every process it may reach. A test that
    // reaps the holder itself must therefore set holder_ back to -1.
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      ::waitpid(holder_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A child process that takes the guard, reports whether it got it and then
  // waits to be killed. Returns its answer.
  bool start_holder(const std::string& program) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    holder_ = ::fork();
    if (holder_ == 0) {
      ::close(fds[0]);
      // The loop below never ends, so this guard is held until the process is killed.
      instance_guard_t g;
      const char answer = g.acquire(program, dir_) ? 'y' : 'n';
      if (::write(fds[1], &answer, 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    char answer = 0;
    // Blocks until the child has answered, so the lock is settled when this returns. With the
    // parent's write end closed, a child that dies early gives end of file and thus false.
    const bool got = ::read(fds[0], &answer, 1) == 1 && answer == 'y';
    ::close(fds[0]);
    return got;
  }

  // Exit status of a child that tries the guard once: 0 taken, 1 refused.
  int try_in_child(const std::string& program) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      instance_guard_t g;
      ::_exit(g.acquire(program, dir_) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that died abnormally gives -1, which matches neither answer.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
  pid_t holder_ = -1;
};

TEST_F(Guard, SecondCopyInAnotherProcessIsRefused) {
  instance_guard_t first;
  ASSERT_TRUE(first.acquire("/opt/talvor/talvor", dir_));
  EXPECT_EQ(try_in_child("/opt/talvor/talvor"), 1);
  // Another installation is another program.
  EXPECT_EQ(try_in_child("/opt/talvor2/talvor"), 0);
  // Same letters with a slash missing: the name must not come from simply dropping separators.
  EXPECT_EQ(try_in_child("/opt/talvortalvor"), 0);

  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_EQ(try_in_child("/opt/talvor/talvor"), 0);
}

TEST_F(Guard, ReleasedWhenTheHolderIsKilled) {
  ASSERT_TRUE(start_holder("/usr/bin/talvor"));
  instance_guard_t me;
  EXPECT_FALSE(me.acquire("/usr/bin/talvor", dir_));
  EXPECT_FALSE(me.held());

  ::kill(holder_, SIGKILL);
  ::waitpid(holder_, nullptr, 0);
  holder_ = -1;
  // The lock file is still there; the lock is not.
  EXPECT_TRUE(fs::exists(dir_ + "/" + platform::lock_file_name("/usr/bin/talvor")));
  // A guard that was refused once can be used again.
  EXPECT_TRUE(me.acquire("/usr/bin/talvor", dir_));
  EXPECT_TRUE(me.held());
}

TEST_F(Guard, UnusableLockFolderRefuses) {
  instance_guard_t g;
  // Without a place for the lock file the answer is no, rather than running unguarded.
  EXPECT_FALSE(g.acquire("/usr/bin/talvor", dir_ + "/missing"));
  EXPECT_FALSE(g.held());
}

TEST_F(Guard, LockNameIsStablePerPath) {
  EXPECT_EQ(platform::lock_file_name("/a/b"), platform::lock_file_name("/a/b"));
  EXPECT_NE(platform::lock_file_name("/a/b"), platform::lock_file_name("/ab"));
  EXPECT_NE(platform::lock_file_name("/a/b"), platform::lock_file_name("/A/b"));
}

}  // namespace
