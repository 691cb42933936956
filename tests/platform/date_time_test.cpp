/*
 * Checks how a calendar time turns into text and into a count of days. Format tokens give padded
 * or plain fields, a date and a time format are joined by a blank, and the day count carries the
 * time of day as its fraction. The default formats are state shared by the whole program, so the
 * test that relies on them sets them first.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace {

platform::civil_time_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  platform::civil_time_t t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.millisecond = ms;
  return t;
}

TEST(DateTimeText, FileNameStamps) {
  // Parameter files, CSV logs and drive recordings.
  EXPECT_EQ(platform::format_date_time("dd mmm yyyy", at(2024, 3, 5)), "05 Mar 2024");
  EXPECT_EQ(platform::date_time_to_str(at(2026, 3, 5, 14, 7, 9), "dd mmm yyyy", "hh mm ss"), "05 Mar 2026 14 07 09");
  // At exactly midnight the time part is left out, together with the blank before it.
  EXPECT_EQ(platform::date_time_to_str(at(2026, 3, 5), "dd mmm yyyy", "hh mm ss"), "05 Mar 2026");
  EXPECT_EQ(platform::date_time_to_str(at(2026, 12, 11, 17, 40, 5), "dd mm yyyy", "hh mm ss"), "11 12 2026 17 40 05");
  // One millisecond past midnight brings the time part back, although its printed fields are all
  // zero.
  EXPECT_EQ(platform::date_time_to_str(at(2026, 12, 11, 0, 0, 0, 1), "dd mm yyyy", "hh mm ss"),
            "11 12 2026 00 00 00");
}

TEST(DateTimeText, Tokens) {
  // Month 9 and minute 3 differ, so "hh:mm" would give 08:09 if mm were still taken for the month.
  const auto t = at(2009, 9, 4, 8, 3, 7, 45);
  EXPECT_EQ(platform::format_date_time("d/m/yy", t), "4/9/09");
  EXPECT_EQ(platform::format_date_time("mmmm", t), "September");
  EXPECT_EQ(platform::format_date_time("h:n:s.zzz", t), "8:3:7.045");
  EXPECT_EQ(platform::format_date_time("hh:mm", t), "08:03");  // m after h is minutes
  EXPECT_EQ(platform::format_date_time("DD MMM YYYY", t), "04 Sep 2009");
  EXPECT_EQ(platform::format_date_time("'dd' dd", t), "dd 04");
}

TEST(DateTimeText, ProgramWideFormatsStayAsLastSet) {
  platform::set_short_date_format("dd mm yyyy");
  platform::set_long_time_format("hh mm ss");
  EXPECT_EQ(platform::date_time_to_str(at(2026, 12, 11, 17, 40, 5)), "11 12 2026 17 40 05");
  platform::set_short_date_format("dd mmm yyyy");
  EXPECT_EQ(platform::date_time_to_str(at(2026, 12, 11, 17, 40, 5)), "11 Dec 2026 17 40 05");
  EXPECT_EQ(platform::short_date_format(), "dd mmm yyyy");
}

TEST(DayCount, ClassLibraryEpochAndRoundTrip) {
  EXPECT_EQ(platform::to_day_count(at(1899, 12, 30)), 0);
  EXPECT_EQ(platform::to_day_count(at(1900, 1, 1)), 2);
  EXPECT_EQ(platform::to_day_count(at(2024, 3, 5, 12)), 45356.5L);
  // Ten seconds are 10 / 86400 of a day.
  EXPECT_NEAR(static_cast<double>(platform::to_day_count(at(2024, 3, 5, 0, 0, 10)) -
                                  platform::to_day_count(at(2024, 3, 5))),
              0.00011574074074074075, 1e-12);
  // The last millisecond of a leap day shows whether rounding the fraction spills into 1 March.
  for (const auto& t : {at(2024, 2, 29, 23, 59, 59, 999), at(2000, 1, 1), at(2026, 12, 31, 12, 30, 15, 500)}) {
    const auto back = platform::from_day_count(platform::to_day_count(t));
    EXPECT_EQ(platform::format_date_time("yyyy mm dd hh nn ss zzz", back),
              platform::format_date_time("yyyy mm dd hh nn ss zzz", t));
  }
}

}  // namespace
