// settings.ini in the data folder: the main window's place and size, the
// language, the welcome page, the four oscilloscope traces and the view level.
// The window applies the values through its own controls; this file knows
// the names, defaults, ranges and the order in which they are written.
#pragma once

#include "platform/ini_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* settings_file_name = "/settings.ini";

inline constexpr const char* settings_window_section = "Simple.Main Form";
inline constexpr const char* settings_key_top = "Top";
inline constexpr const char* settings_key_left = "Left";
inline constexpr const char* settings_key_width = "Width";
inline constexpr const char* settings_key_height = "Height";

inline constexpr const char* settings_section = "Simple.Settings";
inline constexpr const char* settings_key_language = "Language";
inline constexpr const char* settings_key_show_welcome = "Show Welcome Tab";
inline constexpr std::array<const char*, 4> settings_key_osc{"Osc 1", "Osc 2", "Osc 3", "Osc 4"};
inline constexpr const char* settings_key_view = "View";

inline constexpr std::int32_t default_client_width = 640;
inline constexpr std::int32_t default_client_height = 480;
inline constexpr std::int32_t max_osc_item = 11;  // 0 = trace off, 1..11 = channel
inline constexpr std::int32_t max_view_level = 2;  // basic, advanced, developer

struct screen_rect_t {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const screen_rect_t&) const = default;
};

// The window's outer bounds from the file. The file holds the client size
// ("Width", "Height"; 640 x 480 when absent or not positive) and the frame's
// position ("Left", "Top"). `frame_width` and `frame_height` are what the
// frame adds to the client area. The outer size is cut to the work area; the
// position defaults to (work width - w) / 2, (work height - h) / 2 and is
// never left of or above the work area.
screen_rect_t saved_window_bounds(const ini_file_t& file, const screen_rect_t& work_area,
                                  std::int32_t frame_width, std::int32_t frame_height);

// The other saved choices, read with their defaults and ranges applied.
struct saved_choices_t {
  std::string language;  // a language key; the default language when absent
  bool show_welcome_tab = true;
  std::array<std::int32_t, 4> osc{};  // combo box item of each trace, 0..11
  std::int32_t view = 0;              // 0..2
};
saved_choices_t read_saved_choices(const ini_file_t& file, std::string_view default_language);

// Everything the file keeps, as the window stands now.
struct settings_snapshot_t {
  std::int32_t top = 0;  // outer frame
  std::int32_t left = 0;
  std::int32_t client_width = default_client_width;
  std::int32_t client_height = default_client_height;
  std::string language;
  bool show_welcome_tab = true;
  std::array<std::int32_t, 4> osc{};
  std::int32_t view = 0;
};

// Writes the ten keys in their fixed order in one rewrite of the file. Throws
// ini_write_error when the file cannot be written; every key then keeps its
// old value in the file.
void write_settings(ini_file_t& file, const settings_snapshot_t& s);

}  // namespace platform
