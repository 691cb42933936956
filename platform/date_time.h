// Date-time values as the class library keeps them (days since 30 December
// 1899, the time of day as the fraction) and the texts the program writes of
// them, with English month names whatever the machine's locale.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct civil_time_t {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The local time now, to the millisecond.
civil_time_t now_local();
long double now_day_count();

long double to_day_count(const civil_time_t& t);
// Rounds to the nearest millisecond.
civil_time_t from_day_count(long double days);

// The class library's date-time picture: d dd (day), m mm (month), mmm mmmm
// (English month name, short and long), yy yyyy, h hh, n nn (minutes),
// s ss, z zzz (milliseconds). An m or mm whose last letter token before it
// was h or hh gives minutes ("hh mm ss" is a time). Letters are case-blind;
// text in '...' or "..." and every other character are copied.
std::string format_date_time(std::string_view format, const civil_time_t& t);

// The date in `short_date`, then a blank and the time in `long_time`; the
// time is left out at exactly midnight.
std::string date_time_to_str(const civil_time_t& t, std::string_view short_date,
                             std::string_view long_time);

// Program-wide short date and long time formats used by the one-argument
// date_time_to_str; they keep whatever was set last ("dd mmm yyyy" and
// "hh mm ss" until set).
const std::string& short_date_format();
void set_short_date_format(std::string_view format);
void set_long_time_format(std::string_view format);
std::string date_time_to_str(const civil_time_t& t);

}  // namespace platform
