// Reading numbers from texts and writing hexadecimal, as the class library
// does it, independent of the C and Qt locales.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A float as the class library's string-to-float conversion reads it: blanks
// (spaces, tabs) before and after, an optional '+' or '-', digits with at most
// one decimal separator (at least one digit in all), an optional exponent
// (E or e, optional sign, digits). Anything else gives no value. The one-
// argument form uses the program-wide decimal_separator().
std::optional<long double> parse_float(std::string_view text);
std::optional<long double> parse_float(std::string_view text, char separator);
long double parse_float_or(std::string_view text, long double fallback);

// A whole number as the string-to-integer conversion reads it: blanks before
// it, an optional '+' or '-', decimal digits, nothing after, within 32 bits.
std::optional<std::int32_t> parse_int(std::string_view text);
std::int32_t parse_int_or(std::string_view text, std::int32_t fallback);

// The class library's conversion error, for callers that must fail on a text
// that is not a number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// As parse_float / parse_int, throwing EConvertError on a text that is not a
// number ("'x' is not a valid floating point value" / "... integer value").
long double str_to_float(std::string_view text);
std::int32_t str_to_int(std::string_view text);

// Upper-case hexadecimal with at least `digits` digits: int_to_hex(2, 2) is "02".
std::string int_to_hex(std::uint32_t value, int digits);

}  // namespace platform
