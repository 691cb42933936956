/*
 * Turns differing bits of the parameter image into names of the places that hold or write them.
 * One sequence of spans, built from the parameter table and a fixed list, answers each question:
 * own spans show where a place keeps its value, the others which further bytes change along with
 * it. The single-word lookup goes by own spans alone. The lookup over two images first tries the
 * causes given for each word and falls back on the single-word lookup where they do not account
 * for it.
 */
#include "link/image_places.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "link/param_table.h"

namespace drv {

namespace {

// One bit mask applies to each byte of the run, so a place with different bits in different bytes
// needs several spans, as emission has at 0x21E and 0x21F.
struct span_t {
  std::string_view place;
  std::uint16_t first, end;  // bytes [first, end)
  std::uint8_t bits;         // of each of them
  bool own;                  // false: written only as a consequence of changing the place
};

constexpr span_t own(std::string_view place, std::uint16_t first, std::uint16_t end,
                     std::uint8_t bits = 0xFF) {
  return {place, first, end, bits, true};
}
// A span made here never names its place in the single-word lookup. It counts only when the place
// is given as a cause, or when the differing bits have no owner.
constexpr span_t also(std::string_view place, std::uint16_t first, std::uint16_t end,
                      std::uint8_t bits = 0xFF) {
  return {place, first, end, bits, false};
}

// The places outside the parameter table, and what the setters of places
// write besides their own bits. Curves, maps and vectors are named once
// however many of their cells differ.
constexpr std::array other_spans = {
    own("reducer_temp_curve", 0x1B, 0x27),
    own("gas_temp_curve", 0x27, 0x33),
    own("reducer_temp_on", 0x21F, 0x220, 0x02),
    own("gas_temp_on", 0x21F, 0x220, 0x04),
    own("difp_enrich_curve", 0x33, 0x4C),
    own("difp_offset_curve", 0x4C, 0x64),
    own("difp_min_inj_curve", 0x64, 0x7C),
    own("difp_enrich_on", 0x21D, 0x21E, 0x20),
    own("difp_offset_on", 0x21D, 0x21E, 0x40),
    own("difp_min_inj_on", 0x21D, 0x21E, 0x80),
    own("adv_map", 0xA7, 0x127),
    own("map", 0x127, 0x137),
    own("main_enrichment", 0x154, 0x156),
    own("rpm_axis", 0x1EA, 0x1FA),
    own("inj_time_axis", 0x1FA, 0x21A),
    own("manifold_vector", 0x22A, 0x23A),
    own("manifold_vector_1", 0x23A, 0x242),
    own("manifold_vector_2", 0x242, 0x24A),
    own("manifold_vector_on_1", 0x222, 0x223, 0x02),
    own("manifold_vector_on_2", 0x222, 0x223, 0x04),
    own("difp_vector", 0x252, 0x262),
    own("difp_vector_1", 0x262, 0x26A),
    own("difp_vector_2", 0x26A, 0x272),
    own("difp_vector_3", 0x272, 0x27A),
    own("difp_vector_on_1", 0x222, 0x223, 0x20),
    own("difp_vector_on_2", 0x222, 0x223, 0x40),
    own("difp_vector_on_3", 0x222, 0x223, 0x80),
    own("inj_time_vector", 0x27A, 0x28A),
    own("inj_time_vector_1", 0x28A, 0x292),
    own("inj_time_vector_2", 0x292, 0x29A),
    own("inj_time_vector_on_1", 0x223, 0x224, 0x02),
    own("inj_time_vector_on_2", 0x223, 0x224, 0x04),
    own("gas_pres_vector", 0x2A2, 0x2B2),
    own("gas_pres_vector_1", 0x2B2, 0x2BA),
    own("gas_pres_vector_2", 0x2BA, 0x2C2),
    own("gas_pres_vector_3", 0x2C2, 0x2CA),
    own("gas_pres_vector_on_1", 0x223, 0x224, 0x20),
    own("gas_pres_vector_on_2", 0x223, 0x224, 0x40),
    own("gas_pres_vector_on_3", 0x223, 0x224, 0x80),
    own("valvetronic", 0x21F, 0x220, 0x80),
    own("valvetronic", 0x21D, 0x21E, 0x08),
    also("valvetronic", 0x170, 0x172),  // back-to-petrol pressure
    also("valvetronic", 0x81, 0x82),    // vacuum sensor
    also("valvetronic", 0x23A, 0x242),  // manifold vector, first row
    own("heat_mode", 0x221, 0x222, 0x08),
    own("heat_mode", 0x2CC, 0x2CE),
    own("emission", 0x21E, 0x21F, 0x80),
    own("emission", 0x21F, 0x220, 0x01),
    own("obd_on", 0x21D, 0x21E, 0x01),
    own("obd_correction", 0x225, 0x226, 0x06),
    own("obd_invert", 0x225, 0x226, 0x80),
    own("obd_hold", 0x1B0, 0x1B1),
    own("service", 0x08, 0x0C),
    // Every rpm value is encoded anew for another signal or type.
    also("rpm_type", 0x1EA, 0x1FA),
    also("rpm_type", 0x16A, 0x170),
    also("rpm_type", 0x196, 0x198),
    also("rpm_signal", 0x1EA, 0x1FA),
    also("rpm_signal", 0x16A, 0x170),
    also("rpm_signal", 0x196, 0x198),
    also("rpm_signal", 0x1DA, 0x1DC),
    also("injector_type", 0x156, 0x15C),  // min.inj, hold, peak
    also("level_sensor", 0x176, 0x17E),   // the level points
    also("level_sensor", 0x21C, 0x21D, 0x14),
    also("switch_brightness", 0x93, 0x94),
    also("gas_start", 0x172, 0x174),
    also("accel_rich_on", 0x2D8, 0x2DA),
    also("min_rpm_on", 0x16E, 0x170),
    also("max_rpm_on", 0x16C, 0x16E),
    also("return_after_min_rpm", 0x1D8, 0x1DA),
    also("max_inj_on", 0x180, 0x184),
    also("max_inj", 0x180, 0x182),
    also("cylinder_time", 0x1BA, 0x1BC),
};

unsigned field_bytes(field_kind f) { return f == field_kind::u16 || f == field_kind::s16 ? 2 : 1; }

// Covers an indexed parameter from its first element to the end of its last; index_hi 0 means a
// single element. With indexes 1 to 4, stride 2 and a u16 field, span is 6 and the range ends at
// offset + 8. Where the stride exceeds the field size, the bytes between elements are covered as
// well. A bit field of width 2 at bit 1 gives the mask 0x06.
span_t table_span(std::size_t i) {
  const param_desc_t& d = param_table[i];
  const unsigned span = d.index_hi == 0 ? 0 : (d.index_hi - d.index_lo) * d.stride;
  const auto bits = d.field == field_kind::bits
                        ? static_cast<std::uint8_t>(((1u << d.width) - 1) << d.bit)
                        : std::uint8_t{0xFF};
  return own(param_names[i], d.offset, static_cast<std::uint16_t>(d.offset + span + field_bytes(d.field)),
             bits);
}

// Every span, the table's first.
template <class F>
void for_each_span(F f) {
  // This order is also the order of the returned names, because callers append a name when they
  // first meet it.
  for (std::size_t i = 0; i < param_table.size(); ++i) f(table_span(i));
  for (const span_t& s : other_spans) f(s);
}

// The bits of the word at `word` that a span covers, as a mask of the
// little-endian word.
std::uint16_t word_mask(const span_t& s, unsigned word) {
  // A span may start or end in the middle of a word. reducer_temp_curve begins at 0x1B, so in word
  // 0x0D (bytes 0x1A and 0x1B) it covers only the high byte and the mask is 0xFF00.
  std::uint16_t mask = 0;
  for (unsigned b = 0; b < 2; ++b)
    if (s.first <= 2 * word + b && 2 * word + b < s.end)
      mask = static_cast<std::uint16_t>(mask | (s.bits << (8 * b)));
  return mask;
}

void add_once(std::vector<std::string_view>& names, std::string_view n) {
  if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
}

// The own bits of every place in a word.
std::uint16_t known_bits(unsigned word) {
  // Spans written only as a consequence are left out, so that their bits can still be traced to
  // the place that writes them when no place owns them.
  std::uint16_t known = 0;
  for_each_span([&](const span_t& s) {
    if (s.own) known = static_cast<std::uint16_t>(known | word_mask(s, word));
  });
  return known;
}

// Whether a place's setter writes any of `bits` of the word.
bool writes_bits(std::string_view place, unsigned word, std::uint16_t bits) {
  bool found = false;
  for_each_span([&](const span_t& s) { found = found || (s.place == place && (bits & word_mask(s, word)) != 0); });
  return found;
}

}  // namespace

// In word 0x10F a difference of 0x0180 touches both emission spans, bit 0x80 of byte 0x21E and bit
// 0x01 of byte 0x21F, yet emission is listed once.
std::vector<std::string_view> places_differing(unsigned word_index, std::uint16_t a,
                                               std::uint16_t b) {
  const std::uint16_t diff = a ^ b;
  std::vector<std::string_view> names;
  if (diff == 0) return names;
  for_each_span([&](const span_t& s) {
    if (s.own && (diff & word_mask(s, word_index))) add_once(names, s.place);
  });
  return names;
}

std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b) {
  // With no cause given for a word, nothing gets named through causes and each differing word goes
  // by what it holds.
  word_causes_t as_held{};
  return places_differing(word_indexes, a, b, as_held);
}

std::vector<std::string_view> places_differing(const std::vector<std::uint16_t>& word_indexes,
                                               const param_image_t& a, const param_image_t& b,
                                               const word_causes_t& causes) {
  std::vector<std::string_view> names;
  bool unshown = false;
  for (const unsigned w : word_indexes) {
    // Word w is bytes 2w and 2w + 1, so each index has to fit both images.
    const std::uint16_t x = le_word(&a[2 * w]), y = le_word(&b[2 * w]), diff = x ^ y;
    if (diff == 0) continue;
    const std::vector<std::string_view>& through = causes[w % image_words];
    bool named = false;
    for (const std::string_view c : through) {
      // An empty cause stands for a write of the word as the image holds it; it has no name to add
      // and is looked for below. A cause that writes none of the differing bits did not lead to
      // this difference and is passed over.
      if (c.empty() || !writes_bits(c, w, diff)) continue;
      add_once(names, c);
      named = true;
    }
    // Written as the image holds it, or through no place that writes these bits.
    const bool as_held = !named || std::find(through.begin(), through.end(), std::string_view()) != through.end();
    // A word accounted for by its causes ends here. After a change of rpm_type, a difference in
    // word 0xF5 is then reported as rpm_type and not also as rpm_axis, whose bytes it lies in.
    if (!as_held) continue;
    for (const std::string_view n : places_differing(w, x, y)) add_once(names, n);
    // Bits no control shows go by the control that writes them.
    auto rest = static_cast<std::uint16_t>(diff & ~known_bits(w));
    // Kept apart from rest, which shrinks in the loop. Several places can write the same bits: if
    // bytes 0x196 and 0x197 had no owner, rpm_type and rpm_signal would both be named, while a
    // test against rest would lose the second.
    const std::uint16_t unknown = rest;
    for_each_span([&](const span_t& s) {
      if (s.own || !(unknown & word_mask(s, w))) return;
      add_once(names, s.place);
      rest = static_cast<std::uint16_t>(rest & ~word_mask(s, w));
    });
    unshown = unshown || rest != 0;
  }
  // Added after the loop, so the marker comes last and appears once however many words had
  // unclaimed bits.
  if (unshown) names.push_back(unshown_place);
  return names;
}

// A place with several spans is listed where its first one stands; valvetronic has five and
// appears once.
std::vector<std::string_view> all_places() {
  std::vector<std::string_view> places;
  for_each_span([&](const span_t& s) { add_once(places, s.place); });
  return places;
}

}  // namespace drv
