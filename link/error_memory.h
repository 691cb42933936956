// The controller's own error memory and the texts of its error codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "lang/text_ids.h"

namespace drv {

inline constexpr unsigned error_code_slots = 32;  // code words held in the memory
inline constexpr unsigned error_text_count = 30;  // codes 0..29 have a text
inline constexpr std::uint32_t error_text_first_id = txt::ecu_err_undefined_0;
inline constexpr std::uint32_t no_errors_text_id = txt::diag_no_errors;

// Text of each error code in the current language; slots 30 and 31 stay empty.
extern std::array<std::string, error_code_slots> error_texts;
// Shown when the memory holds no error; empty until a language is applied.
extern std::string no_errors_text;

// Text id of an error code's text; 0 for codes without one.
std::uint32_t error_text_id(std::uint16_t code);
// Fills the error texts and the no-errors text from a text lookup by id.
void apply_error_texts(const std::function<std::string(std::uint32_t)>& text_of);

// Two block reads, asked once more when an answer is missing or bad. The
// memory changes only when both halves of one read came; false when none did,
// and then it holds what it held.
inline constexpr unsigned error_read_attempts = 2;
bool read_error_memory();
std::uint16_t get_error_count();
// Code of entry 1..count (and never past the 32 code words); entry 1 when
// the memory is empty.
std::uint16_t get_error_code(std::uint16_t entry);
// Text of the entry's code; for a code without a text, its number.
std::string get_error_text(std::uint16_t entry);
// Only sends; the cleared memory shows after the next read.
void erase_errors();

// From the live block: the controller's current error count and the gas
// pressure error.
std::uint16_t get_live_error_count();
bool get_pressure_error();

}  // namespace drv
