/*
 * Reads the pages in order, then the error memory, retrying each read separately.
 */
#include "shell/connect_read.h"

namespace {

bool with_retries(const std::function<bool()>& read) {
  // The bound is inclusive: one first try plus two retries.
  for (int attempt = 0; attempt <= connect_read_retries; ++attempt)
    if (read()) return true;
  return false;
}

}  // namespace

bool read_controller(const controller_reader_t& reader) {
  for (unsigned page = 0; page < 6; ++page) {
    const bool ok = with_retries([&] { return reader.read_page(page); });
    // Stepping before the check moves the bar for a failed read too.
    reader.step();
    if (!ok) return false;
  }
  const bool ok = with_retries(reader.read_error_memory);
  reader.step();
  return ok;
}
