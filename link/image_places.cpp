#include "link/image_places.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "link/param_table.h"

namespace drv {

namespace {

struct place_t {
  std::string_view name;
  std::uint16_t first, end;  // bytes [first, end)
};

// The curves and maps, each named once however many of its cells differ.
constexpr std::array map_places = {
    place_t{"reducer_temp_curve", 0x1B, 0x27}, place_t{"gas_temp_curve", 0x27, 0x33},
    place_t{"difp_enrich_curve", 0x33, 0x4C},  place_t{"difp_offset_curve", 0x4C, 0x64},
    place_t{"difp_min_inj_curve", 0x64, 0x7C}, place_t{"adv_map", 0xA7, 0x127},
    place_t{"map", 0x127, 0x137},              place_t{"main_enrichment", 0x154, 0x156},
    place_t{"rpm_axis", 0x1E8, 0x1F8},         place_t{"inj_time_axis", 0x1F8, 0x218},
    place_t{"manifold_vector", 0x22A, 0x24A},  place_t{"difp_vector", 0x252, 0x27A},
    place_t{"inj_time_vector", 0x27A, 0x29A},  place_t{"gas_pres_vector", 0x2A2, 0x2CA},
};

unsigned field_bytes(field_kind f) { return f == field_kind::u16 || f == field_kind::s16 ? 2 : 1; }

// The bits of the word at `word` that bytes [first, end) cover, as a mask of
// the little-endian word; `bits` narrows a one-byte field to its bits.
std::uint16_t word_mask(unsigned first, unsigned end, unsigned word, std::uint8_t bits = 0xFF) {
  std::uint16_t mask = 0;
  for (unsigned b = 0; b < 2; ++b)
    if (first <= 2 * word + b && 2 * word + b < end)
      mask = static_cast<std::uint16_t>(mask | (bits << (8 * b)));
  return mask;
}

}  // namespace

std::vector<std::string_view> places_differing(unsigned word_index, std::uint16_t a,
                                               std::uint16_t b) {
  const std::uint16_t diff = a ^ b;
  std::vector<std::string_view> names;
  if (diff == 0) return names;
  for (std::size_t i = 0; i < param_table.size(); ++i) {
    const param_desc_t& d = param_table[i];
    const unsigned span = d.index_hi == 0 ? 0 : (d.index_hi - d.index_lo) * d.stride;
    const auto bits = d.field == field_kind::bits
                          ? static_cast<std::uint8_t>(((1u << d.width) - 1) << d.bit)
                          : std::uint8_t{0xFF};
    if (diff & word_mask(d.offset, d.offset + span + field_bytes(d.field), word_index, bits))
      names.push_back(param_names[i]);
  }
  for (const place_t& p : map_places)
    if (diff & word_mask(p.first, p.end, word_index)) names.push_back(p.name);
  return names;
}

std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b) {
  std::vector<std::string_view> names;
  for (const unsigned w : word_indexes)
    for (const std::string_view n : places_differing(w, le_word(&a[2 * w]), le_word(&b[2 * w])))
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

}  // namespace drv
