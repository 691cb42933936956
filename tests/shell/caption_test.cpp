// The window caption in each connection state.
#include <gtest/gtest.h>

#include "shell/caption.h"

namespace {

// Controller details are filled in although nothing is online or loaded, so the unconnected case
// also proves that they stay out of the caption then.
caption_info_t base() {
  caption_info_t c;
  c.product_title = "TALVOR";
  c.version_text = "1.892";
  c.hw_code = 3;
  c.sw_version = 2;
  c.serial_number = 65536;
  return c;
}

TEST(Caption, ThePartsExamples) {
  struct case_t {
    const char* what;
    caption_info_t info;
    std::string caption;
  };
  caption_info_t unconnected = base();
  caption_info_t ftdi = base();
  ftdi.online = true;
  // The adapter's index must replace this port number: the caption reads USB 1, not COM 7.
  ftdi.connected_port = 7;
  ftdi.port_is_ftdi = true;
  ftdi.ftdi_index = 1;
  caption_info_t com4 = base();
  com4.online = true;
  com4.connected_port = 4;
  caption_info_t replay = base();
  replay.trip_loaded = true;
  replay.trip_file_name = "drive.vtdr";
  // The later states are copies of the COM 4 state, so its fields have to be set before this
  // point.
  caption_info_t online_and_replay = com4;
  online_and_replay.trip_loaded = true;
  online_and_replay.trip_file_name = "drive.vtdr";
  caption_info_t logging = com4;
  logging.logging = true;
  logging.log_file_name = "log.csv";
  caption_info_t both = com4;
  both.logging = true;
  both.log_file_name = "log.csv";
  both.recording = true;
  both.record_file_name = "trip.vtdr";
  // Gives the second activity mark, where the logging case, which leaves the count alone, shows
  // the first.
  both.poll_count = 15;

  const case_t cases[] = {
      {"unconnected", unconnected, "TALVOR v. 1.892"},
      {"first FTDI adapter", ftdi, "TALVOR v. 1.892 Rev.K 3 Rev.T 2 QA101 USB 1 S/N 65536"},
      {"COM 4", com4, "TALVOR v. 1.892 Rev.K 3 Rev.T 2 QA101 COM 4 S/N 65536"},
      {"replay", replay, "TALVOR v. 1.892<- drive.vtdr [Rev.K 3 Rev.T 2 QA104  S/N 65536]"},
      {"online wins over replay", online_and_replay,
       "TALVOR v. 1.892 Rev.K 3 Rev.T 2 QA101 COM 4 S/N 65536"},
      {"logging", logging, "TALVOR v. 1.892 Rev.K 3 Rev.T 2 QA101 COM 4 S/N 65536 -> log.csv \\"},
      {"logging and recording", both,
       "TALVOR v. 1.892 Rev.K 3 Rev.T 2 QA101 COM 4 S/N 65536 -> log.csv -> trip.vtdr -"},
  };
  for (const case_t& c : cases) EXPECT_EQ(build_caption(c.info), c.caption) << c.what;
}

// Eight of the 80 counts are due for a refresh, which makes two full turns of the four marks. A
// mark that advanced on other counts would skip characters in the caption.
TEST(Caption, TheMarkTurnsThroughItsFourCharactersOnTheRefreshTicks) {
  std::string marks;
  for (std::uint32_t p = 0; p < 80; ++p)
    if (caption_refresh_due(p)) marks += activity_mark(p);
  EXPECT_EQ(marks, "\\-/-\\-/-");
}

}  // namespace
