#include "platform/float_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace platform {

namespace {

char g_decimal_separator = '.';

// Up to 18 significant digits and one more a rounding carries into, kept
// in place: a value is formatted at every poll, and a string of them took
// memory from the allocator each time (more digits than a short string
// holds in itself).
class digits_t {
 public:
  bool empty() const { return n_ == 0; }
  std::size_t size() const { return n_; }
  const char* data() const { return d_.data(); }
  char& operator[](std::size_t i) { return d_[i]; }
  char operator[](std::size_t i) const { return d_[i]; }
  char back() const { return d_[n_ - 1]; }
  void pop_back() { --n_; }
  void assign(const char* from, std::size_t n) {
    n_ = std::min(n, d_.size());
    std::copy_n(from, n_, d_.begin());
  }
  // Only ever shortens.
  void resize(std::size_t n) { n_ = std::min(n, n_); }
  void push_front(char c) {
    if (n_ == d_.size()) --n_;
    std::copy_backward(d_.begin(), d_.begin() + static_cast<std::ptrdiff_t>(n_), d_.begin() + static_cast<std::ptrdiff_t>(n_ + 1));
    d_[0] = c;
    ++n_;
  }

 private:
  std::array<char, 32> d_{};
  std::size_t n_ = 0;
};

// Magnitude of a value as decimal digits: value = 0.digits x 10^int_len.
struct decimal_t {
  digits_t digits;  // no leading zero; empty for zero
  int int_len = 0;     // digits before the decimal point (may be <= 0)
};

decimal_t to_decimal(long double magnitude) {
  decimal_t d;
  if (magnitude == 0) return d;
  char buf[64];
  // 18 significant digits, the precision the class library formats with.
  // Both conversions give the exact value rounded to those digits, so a
  // value a double holds exactly (every reading) goes through the double's,
  // which takes a fifth of the time.
  const auto narrow = static_cast<double>(magnitude);
  const auto res = static_cast<long double>(narrow) == magnitude
                       ? std::to_chars(buf, buf + sizeof buf, narrow, std::chars_format::scientific, 17)
                       : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = s.find('e');
  // The mantissa's digits, gathered first and stored at once: a value is
  // formatted at every poll, and the string's growth by one digit at a time
  // was a good part of it.
  std::array<char, sizeof buf> digits{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') digits[n++] = s[i];
  int exp = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  d.int_len = exp + 1;
  while (n > 0 && digits[n - 1] == '0') --n;
  d.digits.assign(digits.data(), n);
  return d;
}

// Rounds half away from zero to `decimals` places.
void round_decimal(decimal_t& d, int decimals) {
  const int keep = d.int_len + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d = decimal_t{};
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      char& c = d.digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    if (i < 0) {
      d.digits.push_front('1');
      ++d.int_len;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.int_len = 0;
}

// Splits at ';' outside quotes.
std::vector<std::string_view> split_sections(std::string_view format) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

using picture_t = float_picture_t;

picture_t scan_picture(std::string_view section) {
  picture_t p;
  bool after_point = false;
  int first_zero = -1;
  char quote = 0;
  for (const char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '.') {
      after_point = true;
    } else if (c == '0' || c == '#') {
      if (after_point) {
        ++p.frac_places;
        if (c == '0') p.min_frac = p.frac_places;
      } else {
        if (c == '0' && first_zero < 0) first_zero = p.int_places;
        ++p.int_places;
      }
    }
  }
  if (first_zero >= 0) p.min_int = p.int_places - first_zero;
  return p;
}

std::string apply_picture(std::string_view section, const picture_t& p, const decimal_t& d,
                          bool minus, char separator) {
  const int digit_count = static_cast<int>(d.digits.size());
  // The digits before the point (zeros past the significant ones), then as
  // many zeros in front as the picture always writes.
  std::string int_digits;
  if (d.int_len > 0) {
    const int significant = std::min(d.int_len, digit_count);
    int_digits.assign(d.digits.data(), static_cast<std::size_t>(significant));
    int_digits.append(static_cast<std::size_t>(d.int_len - significant), '0');
  }
  if (static_cast<int>(int_digits.size()) < p.min_int)
    int_digits.insert(0, static_cast<std::size_t>(p.min_int) - int_digits.size(), '0');
  // The placeholders' digits after the point, zeros where the value has none.
  std::string frac_digits(static_cast<std::size_t>(std::max(0, p.frac_places)), '0');
  for (int i = 0; i < p.frac_places; ++i) {
    const int pos = d.int_len + i;
    if (pos >= 0 && pos < digit_count) frac_digits[static_cast<std::size_t>(i)] = d.digits[static_cast<std::size_t>(pos)];
  }
  while (static_cast<int>(frac_digits.size()) > p.min_frac && frac_digits.back() == '0')
    frac_digits.pop_back();

  const int ilen = static_cast<int>(int_digits.size());
  const int overflow = ilen > p.int_places ? ilen - p.int_places : 0;
  // Each character of the section writes at most one, and the first digit
  // also the minus and the digits beyond the placeholders: written into room
  // for all of that, cut to what was written at the end.
  std::string out(section.size() + 1 + static_cast<std::size_t>(overflow), '\0');
  std::size_t written = 0;
  const auto put = [&](char c) { out[written++] = c; };
  bool started = false;  // minus and overflow digits written
  bool after_point = false;
  bool point_seen = false;
  int int_k = 0;
  int frac_k = 0;
  char quote = 0;
  auto start_number = [&] {
    if (started) return;
    started = true;
    if (minus) put('-');
    for (int i = 0; i < overflow; ++i) put(int_digits[static_cast<std::size_t>(i)]);
  };
  for (const char c : section) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        put(c);
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if ((c == '0' || c == '#') && !after_point) {
      start_number();
      const int j = int_k - (p.int_places - ilen);  // index into int_digits
      if (j >= overflow) put(int_digits[static_cast<std::size_t>(j)]);
      ++int_k;
    } else if (c == '.') {
      start_number();
      after_point = true;
      if (!point_seen && !frac_digits.empty()) put(separator);
      point_seen = true;
    } else if (c == '0' || c == '#') {
      if (frac_k < static_cast<int>(frac_digits.size())) put(frac_digits[static_cast<std::size_t>(frac_k)]);
      ++frac_k;
    } else if (c != ',') {
      put(c);
    }
  }
  out.resize(written);
  return out;
}

std::string general_form(long double value, char separator) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      out.push_back(separator);
    } else if (c == 'e') {
      out.push_back('E');
      std::size_t j = i + 1;
      if (s[j] == '-') out.push_back('-');
      if (s[j] == '+' || s[j] == '-') ++j;
      while (j + 1 < s.size() && s[j] == '0') ++j;
      out.append(s, j, std::string::npos);
      break;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

char decimal_separator() { return g_decimal_separator; }
void set_decimal_separator(char separator) { g_decimal_separator = separator; }

std::string format_float(std::string_view format, long double value) {
  return format_float(format, value, g_decimal_separator);
}

float_format_t::float_format_t(std::string_view format) : format_(format) {
  const std::vector<std::string_view> sections = split_sections(format_);
  count_ = std::min(sections.size(), sections_.size());
  for (std::size_t i = 0; i < count_; ++i) {
    sections_[i].pos = static_cast<std::size_t>(sections[i].data() - format_.data());
    sections_[i].size = sections[i].size();
    sections_[i].picture = scan_picture(sections[i]);
  }
}

const float_format_t::section_t& float_format_t::section_for(long double value, bool& minus) const {
  // A missing or empty section stands for the first.
  auto section_or_none = [&](std::size_t i) -> const section_t* {
    return i < count_ && sections_[i].size != 0 ? &sections_[i] : nullptr;
  };
  minus = false;
  if (value < 0) {
    if (const section_t* neg = section_or_none(1)) return *neg;
    minus = true;
  } else if (value == 0) {
    if (const section_t* zero = section_or_none(2)) return *zero;
  }
  return sections_[0];
}

std::string float_format_t::operator()(long double value, char separator) const {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (sections_[0].size == 0 || std::fabs(value) >= 1e18L) return general_form(value, separator);

  bool minus = false;
  const section_t* chosen = &section_for(value, minus);
  decimal_t d = to_decimal(std::fabs(value));
  round_decimal(d, chosen->picture.frac_places);
  if (d.digits.empty() && value != 0) {
    // Rounded to nothing: written as zero.
    chosen = &section_for(0, minus);
    d = decimal_t{};
  }
  return apply_picture(std::string_view(format_).substr(chosen->pos, chosen->size), chosen->picture, d, minus,
                       separator);
}

int float_format_t::places(long double value) const {
  if (!std::isfinite(value) || sections_[0].size == 0 || std::fabs(value) >= 1e18L) return -1;
  bool minus = false;
  return section_for(value, minus).picture.frac_places;
}

std::string format_float(std::string_view format, long double value, char separator) {
  return float_format_t(format)(value, separator);
}

}  // namespace platform
