// The parameters and maps of the image as the pages name them, for telling
// the fitter which of them the controller does not hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One line per place (drv::places_differing names), in the selected
// language; at most `most` lines, then how many more.
std::string place_lines(const std::vector<std::string_view>& places, std::size_t most = 12);
