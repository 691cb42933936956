#include "readings/entry_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/float_format.h"
#include "platform/number_text.h"

char16_t entry_key_rule(std::u16string_view text, int sel_start, int sel_length, char16_t key, bool allow_sign,
                        bool allow_decimal, char16_t separator) {
  if (key == 8 || key == 127 || key == 13 || (key >= u'0' && key <= u'9')) return key;
  const int size = static_cast<int>(text.size());
  if (sel_start < 0) sel_start = 0;
  if (sel_start > size) sel_start = size;
  if (sel_length < 0 || sel_start + sel_length > size) sel_length = size - sel_start;
  std::u16string rest(text.substr(0, static_cast<std::size_t>(sel_start)));
  rest += text.substr(static_cast<std::size_t>(sel_start + sel_length));
  if (key == u'+' || key == u'-') {
    const bool sign_in_rest = rest.find(u'+') != std::u16string::npos || rest.find(u'-') != std::u16string::npos;
    return allow_sign && sel_start == 0 && !sign_in_rest ? key : 0;
  }
  if (key == u'.' || key == u',') {
    return allow_decimal && rest.find(separator) == std::u16string::npos ? separator : 0;
  }
  return 0;
}

long double read_entry(std::string_view text, char separator) {
  return platform::parse_float(text, separator).value_or(0.0L);
}

bool entry_is_number(std::string_view text, char separator) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  if (t.empty() || (t.size() == 1 && t.front() == separator)) return true;
  return platform::parse_float(text, separator).has_value();
}

std::optional<std::string> enter_check_text(std::string_view text, std::string_view format, double min, double max,
                                            char separator) {
  if (!entry_is_number(text, separator)) return std::nullopt;
  const platform::float_format_t picture(format);
  // What the box writes for `v`, read back at the precision of the bounds.
  // A format whose text reads as no number leaves `v` as it is.
  const auto shown = [&](long double v) {
    return static_cast<double>(platform::parse_float(picture(v, separator), separator).value_or(v));
  };
  // The figure of the format nearest to `end` on the inside (`inward` +1
  // above a minimum, -1 below a maximum): `end` as written, or one step of
  // the last place inwards where writing it rounds it outside. A format of
  // no fixed places keeps `end`.
  const auto inside = [&](double end, int inward) {
    const auto outside = [&](double x) { return inward > 0 ? !(x >= end) : !(x <= end); };
    const double s = shown(end);
    if (!outside(s)) return s;
    if (const int places = picture.places(end); places >= 0) {
      const double next = shown(s + inward * std::pow(10.0L, -places));
      if (!outside(next)) return next;
    }
    return end;
  };
  double v = shown(static_cast<double>(read_entry(text, separator)));
  if (!(v >= min)) v = inside(min, +1);
  if (v > max) v = inside(max, -1);
  return picture(v, separator);
}

bool axis_text_untouched(std::string_view typed, std::string_view shown) {
  if (typed == shown) return true;
  const std::optional<long double> a = platform::parse_float(typed), b = platform::parse_float(shown);
  return a && b && *a == *b;
}

std::int32_t nearest_whole(long double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::floor(std::clamp(v, -2147483648.0L, 2147483647.0L) + 0.5L));
}
