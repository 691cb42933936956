// What the words of the parameter image hold, by name, so that a word the
// controller did not take can be named to the fitter: the plain parameters
// by their table names, the curves and maps as a whole.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/blocks.h"

namespace drv {

// The names of the places whose bits differ between two values of a word,
// in image order. Differing bits of no known place name none.
std::vector<std::string_view> places_differing(unsigned word_index, std::uint16_t a,
                                               std::uint16_t b);

// The same over the listed words of two images, each name once, in the order
// first met.
std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b);

}  // namespace drv
