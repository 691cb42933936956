// The places of the image (drv::places_differing names) as the fitter finds
// them, for telling which of them the controller does not hold: the page,
// sheet, group and caption, in the selected language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One line per place, in the selected language; at most `most` lines, then
// how many more.
std::string place_lines(const std::vector<std::string_view>& places, std::size_t most = 12);

// The line of one place, and whether the pages name it (else its key is shown).
std::string place_line_of(std::string_view place);
bool place_has_line(std::string_view place);
