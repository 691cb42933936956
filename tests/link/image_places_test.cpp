// Naming what differs between what was meant and what the controller holds:
// only the places whose own bits differ, a map once however many cells.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "link/image_places.h"

namespace {

using names_t = std::vector<std::string_view>;

// The first argument is a word index, hence the byte offsets divided by 2. Byte 0x17 is the high
// half of word 0x0B, so 0x2800 against 0x2500 names switch_temp, while 0x2801 against 0x2802
// differs only in the low half and names nothing. Flags are told apart by bit: 0x0044 yields two
// names.
TEST(ImagePlaces, NamesOnlyThePlacesWhoseBitsDiffer) {
  struct case_t {
    const char* what;
    unsigned word;
    std::uint16_t a, b;
    names_t names;
  };
  const case_t cases[] = {
      {"a signed byte in the high half", 0x17 / 2, 0x2800, 0x2500, {"switch_temp"}},
      {"the other byte of its word, of no place", 0x17 / 2, 0x2801, 0x2802, {}},
      {"a word parameter", 0x16A / 2, 1200, 1800, {"switch_rpm"}},
      {"one flag of a byte of flags", 0x21C / 2, 0x0040, 0x0000, {"max_rpm_on"}},
      {"two flags of it", 0x21C / 2, 0x0044, 0x0000, {"max_rpm_on", "indicator_powered"}},
      {"nothing differs", 0x16A / 2, 1200, 1200, {}},
      {"the controller's serial word", 0x86 / 2, 1, 2, {}},
      {"two cells of the main map", 0x130 / 2, 0x6464, 0x6969, {"map"}},
      {"an advanced map cell", 0xB0 / 2, 0x0064, 0x0069, {"adv_map"}},
      {"a dP curve's switch", 0x21C / 2, 0x2000, 0x0000, {"difp_enrich_on"}},
      {"a temperature correction's switch", 0x21E / 2, 0x0400, 0x0000, {"gas_temp_on"}},
      {"the heating mode bit", 0x220 / 2, 0x0800, 0x0000, {"heat_mode"}},
      {"the heating rpm word", 0x2CC / 2, 1200, 0, {"heat_mode"}},
      {"the first rpm breakpoint, not an injection time", 0x1EA / 2, 1200, 1300, {"rpm_axis"}},
  };
  for (const case_t& c : cases) EXPECT_EQ(drv::places_differing(c.word, c.a, c.b), c.names) << c.what;
}

TEST(ImagePlaces, ListsEachPlaceOnceInTheOrderFirstMet) {
  drv::param_image_t a{}, b{};
  // The map covers bytes 0x127 to 0x136, so three of the words listed below fall inside it, yet it
  // is named once. switch_rpm comes first because its word is listed first, although it lies
  // higher in the image: the order follows the list, not the address.
  for (unsigned i = 0; i < 16; ++i) b[0x127 + i] = 5;  // the whole main map
  b[0x16A] = 1;                                         // switch rpm
  const std::vector<std::uint16_t> words = {0x16A / 2, 0x128 / 2, 0x12A / 2, 0x130 / 2};
  EXPECT_EQ(drv::places_differing(words, a, b), (names_t{"switch_rpm", "map"}));
}

}  // namespace
