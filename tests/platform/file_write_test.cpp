#include "platform/file_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(WriteAndClose, WritesEveryByteAndClosesTheFile) {
  // Larger than one write of a pipe or socket would take.
  std::string data(300000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  for (const platform::sync_t sync : {platform::sync_t::none, platform::sync_t::durable}) {
    SCOPED_TRACE(static_cast<int>(sync));
    char tmpl[] = "/tmp/file_write_test_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::write_and_close(fd, data, sync));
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

}  // namespace
