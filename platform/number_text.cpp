/*
 * Reads floats and 32-bit integers from text and writes hexadecimal. For each kind of number one
 * parser returns an optional, and the fallback and throwing forms wrap it, so all of them accept
 * exactly the same texts. Floats are first copied into the plain form that std::from_chars takes,
 * which keeps the C locale out of the result. The one-argument float form asks for the
 * program-wide separator at every call.
 */
#include "platform/number_text.h"

#include <charconv>

#include "platform/float_format.h"

namespace platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skip_blanks(std::string_view s, std::size_t i) {
  while (i < s.size() && is_blank(s[i])) ++i;
  return i;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<long double> parse_float(std::string_view text) {
  return parse_float(text, decimal_separator());
}

std::optional<long double> parse_float(std::string_view text, char separator) {
  std::size_t i = skip_blanks(text, 0);
  std::size_t end = text.size();
  while (end > i && is_blank(text[end - 1])) --end;
  // Rebuilt in the form from_chars reads: no '+', '.' as the point.
  std::string plain;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain.push_back('-');
    ++i;
  }
  int digits = 0;
  bool point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      plain.push_back(c);
      ++digits;
    } else if (c == separator && !point) {
      plain.push_back('.');
      point = true;
    } else {
      // A second separator ends up here too: "1.2.3" stops at the second point, and the end check
      // below rejects it.
      break;
    }
  }
  // Digits on both sides of the point count together, so ".5" and "5." pass while a lone "." or
  // "-" fails.
  if (digits == 0) return std::nullopt;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') plain.push_back('-');
      ++i;
    }
    int exp_digits = 0;
    for (; i < end && is_digit(text[i]); ++i, ++exp_digits) plain.push_back(text[i]);
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != end) return std::nullopt;
  long double value = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A well-formed number can still fail here when its exponent is beyond the range of long double.
  if (res.ec != std::errc{} || res.ptr != plain.data() + plain.size()) return std::nullopt;
  return value;
}

long double parse_float_or(std::string_view text, long double fallback) {
  return parse_float(text).value_or(fallback);
}

std::optional<std::int32_t> parse_int(std::string_view text) {
  std::size_t i = skip_blanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // The limit is one above the largest positive value so that "-2147483648" gets through.
    // Testing after every digit also keeps v far from 64-bit overflow, however long the text.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  // Stops 2147483648 without a minus sign, which the loop let pass.
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::int32_t parse_int_or(std::string_view text, std::int32_t fallback) {
  return parse_int(text).value_or(fallback);
}

long double str_to_float(std::string_view text) {
  if (const auto v = parse_float(text)) return *v;
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::int32_t str_to_int(std::string_view text) {
  if (const auto v = parse_int(text)) return *v;
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string int_to_hex(std::uint32_t value, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Runs at least once, so 0 gives "0" and not an empty text.
  do {
    out.insert(out.begin(), hex[value & 15u]);
    value >>= 4;
  } while (value != 0);
  // Pads but never cuts: int_to_hex(0x123, 2) stays "123".
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

}  // namespace platform
