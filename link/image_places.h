// What the words of the parameter image hold, by place, so that a word the
// controller did not take can be named to the fitter: the plain parameters
// by their table names, the curves, maps and vectors, the switches and the
// settings outside the table. A place is one control of a page (app names
// it by its page, group and caption); besides its own bits it can write
// others as a consequence of being changed, which are named under it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/blocks.h"
#include "link/write_confirm.h"

namespace drv {

// The place that words differing in no known place are named by.
inline constexpr std::string_view unshown_place = "unshown";

// The names of the places whose own bits differ between two values of a
// word, in image order. Differing bits of no known place name none.
std::vector<std::string_view> places_differing(unsigned word_index, std::uint16_t a,
                                               std::uint16_t b);

// The same over the listed words of two images, each name once, in the order
// first met; unshown_place last when some differing bits belong to no place.
std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b);

// The same for words written through the places of `causes`: a word is named
// by the places its changes were made through whose bits (own or written as
// a consequence) differ, and a word written as the image holds it by what it
// holds.
std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b,
                                               const word_causes_t& causes);

// Every place, in table order (without unshown_place).
std::vector<std::string_view> all_places();

}  // namespace drv
