/*
 * Checks the two ways of putting bytes on disk: writing to an open descriptor, which is closed
 * whether or not the write succeeds, and replacing a file by name, which keeps the old file's
 * mode. Results are read back through separate streams and stat calls, so they don't depend on the
 * functions' own return values.
 */
#include "platform/file_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Only EBADF means that the descriptor is closed; any other fcntl error still counts as open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(WriteAndClose, WritesEveryByteAndClosesTheFile) {
  // Larger than one write of a pipe or socket would take.
  std::string data(300000, '\0');
  // As 7 and 256 share no factor, every byte value occurs, zero and line ends included.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  for (const platform::sync_t sync : {platform::sync_t::none, platform::sync_t::durable}) {
    SCOPED_TRACE(static_cast<int>(sync));
    char tmpl[] = "/tmp/file_write_test_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::write_and_close(fd, data, sync));
    // This must come before the stream below is opened, since the system hands out the lowest free
    // number and could reuse fd.
    EXPECT_FALSE(is_open(fd));
    std::ifstream in(tmpl, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    std::filesystem::remove(tmpl);
  }
}

TEST(WriteAndClose, AFailedWriteIsReportedAndTheFileStillClosed) {
  const struct {
    const char* path;
    int flags;  // a full device, and a file opened only for reading
  } cases[] = {{"/dev/full", O_WRONLY}, {"/dev/null", O_RDONLY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int fd = ::open(c.path, c.flags | O_CLOEXEC);
    if (fd < 0) continue;  // no such device here
    EXPECT_FALSE(platform::write_and_close(fd, "probe"));
    EXPECT_FALSE(is_open(fd));
  }
}

TEST(ReplaceFile, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualOne) {
  char tmpl[] = "/tmp/replace_file_test_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  // The mask belongs to the whole process. With 0022 a new file asked for with 0666 ends up as
  // 0644, whatever mask the tests were started with.
  const mode_t mask = ::umask(0022);
  struct case_t {
    const char* name;
    int mode;  // of the file replaced; -1: no file there yet
    int expected;
  };
  const case_t cases[] = {{"private", 0600, 0600}, {"group", 0640, 0640},     {"program", 0755, 0755},
                          {"read-only", 0400, 0400}, {"set-gid", 02750, 02750}, {"new", -1, 0644}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path p = dir / c.name;
    if (c.mode >= 0) {
      std::ofstream(p) << "old contents, longer than the new";
      // chmod is not subject to the mask, unlike the mode given at creation, so 0640 or 02750
      // arrive exactly.
      ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    EXPECT_TRUE(platform::replace_file(p.string(), {"new ", "text"}));
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // 07777 drops the file type but keeps the set-gid bit, which 0777 would hide.
    EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.expected);
    std::ifstream in(p, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new text");
  }
  ::umask(mask);
  // Nothing but the files themselves.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), std::ssize(cases));
  std::filesystem::remove_all(dir);
}

TEST(ReplaceFile, IntoAMissingFolderFails) {
  EXPECT_FALSE(platform::replace_file("/tmp/no such folder for talvor/x", {"a"}));
}

}  // namespace
