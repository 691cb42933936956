#include "platform/file_dialog.h"

#include <gtest/gtest.h>

namespace {

// The filter line a dialog lists: each name once, its patterns once after it.
TEST(FileDialog, FilterTextNamesEachFilterWithItsPatterns) {
  const struct {
    std::vector<platform::file_filter_t> filters;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{{"Log file", {"*.csv"}}}, "Log file (*.csv)"},
      {{{"ECU data file", {"*.vtecu"}}, {"All files", {"*"}}}, "ECU data file (*.vtecu);;All files (*)"},
      {{{"Pictures", {"*.png", "*.bmp"}}}, "Pictures (*.png *.bmp)"},
      {{{"plik z zapisem jazdy", {"*.vtdr"}}}, "plik z zapisem jazdy (*.vtdr)"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::filter_text(c.filters), c.text);
}

}  // namespace
