// Colours that have to read against others: the live cell's mark on every
// colour a map cell takes.
#include <gtest/gtest.h>

#include <cstdint>

#include "link/curve_maps.h"
#include "widgets/colors.h"

namespace {

TEST(Colors, ContrastRatioRunsFromAlikeToBlackOnWhite) {
  EXPECT_DOUBLE_EQ(contrast_ratio(clWhite, clWhite), 1.0);
  EXPECT_NEAR(contrast_ratio(clBlack, clWhite), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio(clWhite, clBlack), 21.0, 1e-9);
  // Lime on white, as the live cell was marked: far from readable.
  EXPECT_LT(contrast_ratio(clLime, clWhite), 1.5);
}

// Every correction a map cell can hold, from the deepest blue to the deepest
// red and past both ends, where the colour stops changing.
TEST(Colors, TheLiveCellsMarkReadsOnEveryCellColour) {
  int lime = 0, other = 0;
  for (std::int32_t value = -100; value <= 200; ++value) {
    const tcolor cell = drv::cell_color(value);
    const tcolor mark = live_mark_color(cell);
    EXPECT_GE(contrast_ratio(mark, cell), readable_contrast) << "value " << value << " cell " << std::hex << cell;
    (mark == clLime ? lime : other) += 1;
  }
  // Lime stays where it reads: on the deep blue cells.
  EXPECT_GT(lime, 0);
  EXPECT_GT(other, 0);
  EXPECT_EQ(live_mark_color(drv::cell_color(-100)), clLime);
  EXPECT_EQ(live_mark_color(clWhite), clBlack);
}

}  // namespace
