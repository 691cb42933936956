/*
 * Reads the main window's bounds and the user's choices from the ini file and writes them back.
 * Sizes and choice numbers are held to their ranges on the way in, whereas the language passes
 * through as stored. Writing gathers a whole snapshot first and hands it over in one call.
 */
#include "platform/settings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

// Size is settled before position, because the default position is worked out from the outer size
// already cut to the work area.
screen_rect_t saved_window_bounds(const ini_file_t& file, const screen_rect_t& work_area,
                                  std::int32_t frame_width, std::int32_t frame_height) {
  std::int32_t client_w = file.read_integer(settings_window_section, settings_key_width,
                                            default_client_width);
  std::int32_t client_h = file.read_integer(settings_window_section, settings_key_height,
                                            default_client_height);
  // Each side falls back on its own, so a stored client size of 800 x 0 is taken as 800 x 480.
  if (client_w <= 0) client_w = default_client_width;
  if (client_h <= 0) client_h = default_client_height;

  // 64-bit sums: a huge saved size must not wrap before it is cut.
  const auto outer_w = static_cast<std::int64_t>(client_w) + frame_width;
  const auto outer_h = static_cast<std::int64_t>(client_h) + frame_height;
  const auto w = static_cast<std::int32_t>(std::min<std::int64_t>(outer_w, work_area.width));
  const auto h = static_cast<std::int32_t>(std::min<std::int64_t>(outer_h, work_area.height));

  // With a work area of 1920 x 1040 at 0, 0 and a frame adding 16 x 39, the default client size
  // gives 656 x 519 outside and a default position of 632, 260.
  const std::int32_t default_left = std::max(work_area.left, (work_area.width - w) / 2);
  const std::int32_t default_top = std::max(work_area.top, (work_area.height - h) / 2);
  const std::int32_t left = std::max(
      work_area.left, file.read_integer(settings_window_section, settings_key_left, default_left));
  const std::int32_t top = std::max(
      work_area.top, file.read_integer(settings_window_section, settings_key_top, default_top));
  return {left, top, w, h};
}

saved_choices_t read_saved_choices(const ini_file_t& file, std::string_view default_language) {
  saved_choices_t c;
  c.language = file.read_string(settings_section, settings_key_language, default_language);
  c.show_welcome_tab = file.read_bool(settings_section, settings_key_show_welcome, true);
  for (std::size_t n = 0; n < c.osc.size(); ++n) {
    // A number out of range goes to the nearest end, not back to the default: 15 becomes 11 and -3
    // becomes 0.
    c.osc[n] = std::clamp(file.read_integer(settings_section, settings_key_osc[n], 0), 0,
                          max_osc_item);
  }
  c.view = std::clamp(file.read_integer(settings_section, settings_key_view, 0), 0, max_view_level);
  return c;
}

void write_settings(ini_file_t& file, const settings_snapshot_t& s) {
  // One rewrite of the file for all ten keys, in the order the keys are
  // listed: a failed write leaves every key as it was.
  std::vector<ini_value_t> values = {
      {settings_window_section, settings_key_top, std::to_string(s.top)},
      {settings_window_section, settings_key_left, std::to_string(s.left)},
      {settings_window_section, settings_key_width, std::to_string(s.client_width)},
      {settings_window_section, settings_key_height, std::to_string(s.client_height)},
      {settings_section, settings_key_language, s.language},
      {settings_section, settings_key_show_welcome, s.show_welcome_tab ? "1" : "0"},
  };
  for (std::size_t n = 0; n < s.osc.size(); ++n)
    values.push_back({settings_section, settings_key_osc[n], std::to_string(s.osc[n])});
  values.push_back({settings_section, settings_key_view, std::to_string(s.view)});
  file.write_strings(values);
}

}  // namespace platform
