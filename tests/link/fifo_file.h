// A FIFO that holds a whole file's bytes, for loads that must refuse it
// rather than read it or wait on it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "link/file_result.h"

// Runs `load` on a FIFO at `path` that holds `bytes` with its writer still
// open. A load that waits on the FIFO is let go (the writer closes, so it
// reads the bytes and the end) and the test fails instead of hanging. The
// load's result.
inline drv::file_result_t load_from_fifo(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                         const std::function<drv::file_result_t(const std::string&)>& load) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Read-write: the open does not wait for a reader.
  const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  auto result = std::async(std::launch::async, [&] { return load(path); });
  if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    ADD_FAILURE() << "the load waited on a FIFO";
  ::close(writer);
  const drv::file_result_t loaded = result.get();
  ::unlink(path.c_str());
  return loaded;
}
