#include "link/error_memory.h"

#include <algorithm>
#include <string>

#include "link/blocks.h"
#include "link/numeric.h"
#include "link/readings_fields.h"
#include "link/senders.h"

namespace drv {

std::array<std::string, error_code_slots> error_texts{};
std::string no_errors_text;

namespace {
constexpr unsigned error_count_offset = 2 * error_code_slots;  // word 32
}  // namespace

std::uint32_t error_text_id(std::uint16_t code) {
  return code < error_text_count ? error_text_first_id + code : 0;
}

void apply_error_texts(const std::function<std::string(std::uint32_t)>& text_of) {
  for (std::uint16_t code = 0; code < error_text_count; ++code)
    error_texts[code] = text_of(error_text_id(code));
  no_errors_text = text_of(no_errors_text_id);
}

bool read_error_memory() {
  // Both halves of one read or nothing: a fresh half beside an old one would
  // list errors the controller never held together.
  for (unsigned attempt = 0; attempt < error_read_attempts; ++attempt) {
    std::array<std::uint8_t, error_memory_size> fresh = error_memory;
    if (read_error_block(fresh.data())) {
      error_memory = fresh;
      return true;
    }
  }
  return false;
}

std::uint16_t get_error_count() { return le_word(&error_memory[error_count_offset]); }

std::uint16_t get_error_code(std::uint16_t entry) {
  // A count above 32 must not lead past the code words.
  const unsigned last = std::min<unsigned>(get_error_count(), error_code_slots);
  const auto k = static_cast<unsigned>(::clamp(entry, 1, last));
  return le_word(&error_memory[2 * (k - 1)]);
}

std::string get_error_text(std::uint16_t entry) {
  const std::uint16_t code = get_error_code(entry);
  if (code < error_texts.size() && !error_texts[code].empty()) return error_texts[code];
  // A code this program has no text for still says which error it is.
  return std::to_string(code);
}

void erase_errors() { send_erase_errors(); }

std::uint16_t get_live_error_count() { return rf::word(rf::error_count); }
bool get_pressure_error() { return (rf::byte(rf::pressure_error) & 0x01) != 0; }

}  // namespace drv
