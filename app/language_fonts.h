// Which controls of the main window the language's font reaches.
#pragma once

#include <vector>

namespace language_fonts {

// Controls whose own font takes the language's font name.
const std::vector<const char*>& own_font_controls();
// Bar instruments whose bar font takes it.
const std::vector<const char*>& bar_font_controls();
// Dial instruments whose unit font takes it.
const std::vector<const char*>& unit_font_controls();

}  // namespace language_fonts
