// The main window's caption: product, version and what the window is showing.
#pragma once

#include <cstdint>
#include <string>

struct caption_info_t {
  std::string product_title;
  std::string version_text;
  bool online = false;
  unsigned hw_code = 0;
  unsigned sw_version = 0;
  std::uint32_t serial_number = 0;
  unsigned connected_port = 0;
  bool port_is_ftdi = false;
  unsigned ftdi_index = 0;  // adapter index + 1, as the port table holds it
  bool trip_loaded = false;
  std::string trip_file_name;
  bool logging = false;
  std::string log_file_name;
  bool recording = false;
  std::string record_file_name;
  std::uint32_t poll_count = 0;  // picks the activity mark
};

std::string build_caption(const caption_info_t& info);

// The activity mark shown while logging or recording: one of "\-/-".
char activity_mark(std::uint32_t poll_count);

// While logging or recording, the poll ticks with data on which the caption
// is rebuilt, often enough for the mark to turn.
bool caption_refresh_due(std::uint32_t poll_count);
