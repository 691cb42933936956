/*
 * Turns calendar fields into a running count of days and back, and writes them as text from a
 * format picture. The date arithmetic goes through two inverse helpers that count days from 1970,
 * and a constant shift moves that count to the 1899 origin. Formatting works on calendar fields,
 * so a stored day count has to go through from_day_count first. The short date and long time
 * pictures are process-wide strings, read at each call of the one-argument date_time_to_str.
 */
#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

const char* const short_months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const long_months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

std::string g_short_date = "dd mmm yyyy";
std::string g_long_time = "hh mm ss";

// Days from 1970-01-01 of a proleptic Gregorian date.
long days_from_civil(long y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the very end of the year, where it shifts no
  // other month. January and February therefore belong to the year before.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted first to get a floor;
  // that keeps yoe in 0..399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: December has month index 9, so (153 * 9 + 2) / 5 = 275 days
  // precede it, and 30 December is day 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Taking the leap days out first leaves years of 365 days. On the last day of an era, doe
  // 146096, this gives (146096 - 100 + 4 - 1) / 365 = 399, where plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long>(yoe) + era * 400 + (m <= 2));
}

// 30 December 1899 counted from 1 January 1970.
const long epoch_1899 = days_from_civil(1899, 12, 30);

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string pad(int v, std::size_t n) {
  std::string s = std::to_string(v);
  while (s.size() < n) s.insert(s.begin(), '0');
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

civil_time_t now_local() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  civil_time_t t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

long double now_day_count() { return to_day_count(now_local()); }

long double to_day_count(const civil_time_t& t) {
  const long days = days_from_civil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - epoch_1899;
  const long ms = ((t.hour * 60L + t.minute) * 60L + t.second) * 1000L + t.millisecond;
  // 1 January 1900 at 06:00 is 2 whole days plus 21600000 ms, giving 2.25.
  return static_cast<long double>(days) + static_cast<long double>(ms) / 86400000.0L;
}

civil_time_t from_day_count(long double days) {
  // Floor, not truncation, keeps the fraction non-negative: -0.25 becomes day -1 plus 18 hours,
  // which is 29 December 1899, 18:00.
  long whole = static_cast<long>(std::floor(days));
  long ms = std::lround(static_cast<double>((days - static_cast<long double>(whole)) * 86400000.0L));
  // Rounding can reach a full day, which would otherwise come out as hour 24, so it is carried
  // into the date.
  if (ms >= 86400000L) {
    ms -= 86400000L;
    ++whole;
  }
  civil_time_t t;
  civil_from_days(whole + epoch_1899, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

std::string format_date_time(std::string_view format, const civil_time_t& t) {
  std::string out;
  char last_letter = 0;  // last token letter, for the m-after-h rule
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = format.find(c, i + 1);
      // A quote with no partner runs to the end of the format.
      const std::size_t stop = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, stop - i - 1));
      i = stop == format.size() ? stop : stop + 1;
      continue;
    }
    const char l = lower(c);
    std::size_t run = 1;
    while (i + run < format.size() && lower(format[i + run]) == l) ++run;
    switch (l) {
      case 'd':
        out += run >= 2 ? two(t.day) : std::to_string(t.day);
        break;
      case 'm':
        // Separators and quoted text leave last_letter alone, so hh:mm gives minutes. The m token
        // then replaces it, and a later m is a month again.
        if (last_letter == 'h') {
          out += run >= 2 ? two(t.minute) : std::to_string(t.minute);
          run = run > 2 ? 2 : run;
        } else if (run >= 4) {
          out += long_months[t.month - 1];
        } else if (run == 3) {
          out += short_months[t.month - 1];
        } else {
          out += run == 2 ? two(t.month) : std::to_string(t.month);
        }
        break;
      case 'y':
        out += run >= 3 ? pad(t.year, 4) : two(t.year % 100);
        break;
      case 'h':
        out += run >= 2 ? two(t.hour) : std::to_string(t.hour);
        // Letters past the second start a new token: hour 5 with hhh gives 055.
        run = run > 2 ? 2 : run;
        break;
      case 'n':
        out += run >= 2 ? two(t.minute) : std::to_string(t.minute);
        run = run > 2 ? 2 : run;
        break;
      case 's':
        out += run >= 2 ? two(t.second) : std::to_string(t.second);
        run = run > 2 ? 2 : run;
        break;
      case 'z':
        out += run >= 3 ? pad(t.millisecond, 3) : std::to_string(t.millisecond);
        run = run > 3 ? 3 : run;
        break;
      default:
        out.push_back(c);
        i += 1;
        continue;
    }
    last_letter = l;
    i += run;
  }
  return out;
}

std::string date_time_to_str(const civil_time_t& t, std::string_view short_date, std::string_view long_time) {
  std::string out = format_date_time(short_date, t);
  if (t.hour != 0 || t.minute != 0 || t.second != 0 || t.millisecond != 0) {
    out.push_back(' ');
    out += format_date_time(long_time, t);
  }
  return out;
}

// The reference is to the live string, so a caller that keeps it sees later changes of the format.
const std::string& short_date_format() { return g_short_date; }
void set_short_date_format(std::string_view format) { g_short_date = std::string(format); }
void set_long_time_format(std::string_view format) { g_long_time = std::string(format); }

std::string date_time_to_str(const civil_time_t& t) { return date_time_to_str(t, g_short_date, g_long_time); }

}  // namespace platform
