// Reading files the user picked. Only a regular file is read: a FIFO would
// block the window for good, and a device or a folder is no saved file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace platform {

// Opens `path` for reading when it is a regular file; never waits on it,
// whatever it is. -1 otherwise (errno: EINVAL for a file that is not
// regular). `size`, when given, receives the file's size.
int open_regular_file(const std::string& path, std::uint64_t* size = nullptr);

// Reads into `buffer` until `count` bytes have come or the file ends,
// through short reads and interrupts. The number of bytes read, -1 on error.
ssize_t read_up_to(int fd, void* buffer, std::size_t count);

}  // namespace platform
