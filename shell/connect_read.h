// Reading the whole controller after a connect.
#pragma once

#include <functional>

struct controller_reader_t {
  std::function<bool(unsigned page)> read_page;  // true when the page was accepted
  std::function<bool()> read_error_memory;       // true when both halves were accepted
  std::function<void()> step;                    // the progress bar, once per read
};

// Asks for a read the controller did not deliver twice more before it gives
// up. Reads pages 0 to 5 and then the error memory; stops at the first read
// that still fails and returns false, so that no default bytes pass for the
// controller's. The bar steps once after each of the seven reads.
inline constexpr int connect_read_retries = 2;
bool read_controller(const controller_reader_t& reader);
