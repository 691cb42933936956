// Number formatting in the class library's picture style; independent of the
// C and Qt locales, so the same value always gives the same text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The decimal separator that format_float writes and that the number parsing
// and the numeric key filters accept. Program-wide, '.' until set.
char decimal_separator();
void set_decimal_separator(char separator);

// Formats `value` with a picture of up to three sections separated by ';'
// (positive; negative; zero), e.g. "+#0.00; -#0.00; 0.00":
//  - '0' is a digit that is always written, '#' a digit written only when
//    significant; integer digits beyond the placeholders are written at the
//    first one. The first '.' places the decimal separator (written only when
//    a decimal digit follows); later ones are ignored. ',' is dropped. Text in
//    '...' or "..." and every other character are copied as they stand,
//    blanks included (a blank after ';' belongs to the next section).
//  - The value is rounded to the section's decimal places, half away from
//    zero, on its 18-digit decimal expansion.
//  - A negative value uses the second section without a sign; when that
//    section is missing or empty the first one is used with a '-' before the
//    first digit. Zero uses the third section, or the first when it is
//    missing or empty. A value that rounds to zero at the chosen section's
//    decimals is written as zero (never "-0").
//  - An empty first section, or magnitudes of 1e18 and above, give the general
//    form with 15 significant digits; NaN and infinities give "NAN", "INF" and
//    "-INF".
std::string format_float(std::string_view format, long double value);
// The same with an explicit decimal separator (the CSV log forces '.').
std::string format_float(std::string_view format, long double value, char separator);

// What a section of a format asks for of the number.
struct float_picture_t {
  int int_places = 0;   // placeholders before the decimal point
  int min_int = 0;      // integer digits always written
  int frac_places = 0;  // placeholders after the decimal point
  int min_frac = 0;     // decimals always written
};

// A format taken apart once, for formatting many values in it (a reading
// shown at every poll): format_float is one of these used once, so the two
// give the same texts.
class float_format_t {
 public:
  explicit float_format_t(std::string_view format = {});
  const std::string& format() const { return format_; }
  std::string operator()(long double value, char separator) const;
  // The decimal places `value` is rounded to: those of the section it is
  // written in; -1 where no section is used (the general form, NaN and
  // infinities).
  int places(long double value) const;

 private:
  struct section_t {
    std::size_t pos = 0;  // in format_
    std::size_t size = 0;
    float_picture_t picture;
  };
  // The section for `value` before rounding, and whether it needs a minus.
  const section_t& section_for(long double value, bool& minus) const;
  std::string format_;
  // Only the first three sections are ever used.
  std::array<section_t, 3> sections_{};
  std::size_t count_ = 0;
};

}  // namespace platform

using platform::format_float;
