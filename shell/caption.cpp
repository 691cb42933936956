/*
 * Assembles the window caption from a snapshot of state, appending pieces left to right. A live
 * connection takes precedence over a loaded trip, while the log and record names can follow
 * either, and both can appear together.
 */
#include "shell/caption.h"

#include <string_view>

char activity_mark(std::uint32_t poll_count) {
  static constexpr std::string_view marks = "\\-/-";
  // Each mark lasts ten counts: 25 gives index 2, the slash.
  return marks[(poll_count % 40) / 10];
}

// Ten matches the duration of a mark, so rebuilding at each multiple moves it on by one.
bool caption_refresh_due(std::uint32_t poll_count) { return poll_count % 10 == 0; }

std::string build_caption(const caption_info_t& info) {
  std::string c = info.product_title + " v. " + info.version_text;
  if (info.online) {
    c += " Rev.K " + std::to_string(info.hw_code) + " Rev.T " + std::to_string(info.sw_version) +
         " QA101 ";
    c += info.port_is_ftdi ? "USB " + std::to_string(info.ftdi_index)
                           : "COM " + std::to_string(info.connected_port);
    c += " S/N " + std::to_string(info.serial_number);
  } else if (info.trip_loaded) {
    // No blank before the arrow, and two before S/N: each piece brings its own.
    c += "<- " + info.trip_file_name + " [Rev.K " + std::to_string(info.hw_code) + " Rev.T " +
         std::to_string(info.sw_version) + " QA104 " + " S/N " +
         std::to_string(info.serial_number) + "]";
  }
  if (info.logging) c += " -> " + info.log_file_name;
  if (info.recording) c += " -> " + info.record_file_name;
  // One mark serves both files.
  if (info.logging || info.recording) {
    c += ' ';
    c += activity_mark(info.poll_count);
  }
  return c;
}
