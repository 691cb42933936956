// When a window's backing store is given room to grow: only when the memory
// Qt holds for it would be made anew for the window's new size.
#include <gtest/gtest.h>

#include "widgets/store_headroom.h"

namespace {

TEST(StoreHeadroom, GivesRoomOnlyWhenQtWouldMakeTheMemoryAnew) {
  store_headroom_t h;
  const struct {
    QSize window;
    std::optional<QSize> room;
  } steps[] = {
      {{805, 695}, QSize(1006, 868)},  // the first size: a quarter more each way
      {{808, 697}, std::nullopt},      // a drag outward fits
      {{1006, 868}, std::nullopt},     // up to the room given
      {{1007, 868}, QSize(1258, 1085)},  // past it: new room around the new size
      {{900, 780}, std::nullopt},      // shrinking keeps the memory while above half of it
      {{700, 600}, QSize(875, 750)},   // at half or below Qt would shrink it: room again
      {{0, 600}, std::nullopt},        // an empty window needs none
  };
  for (const auto& s : steps) {
    EXPECT_EQ(h.grow_to(s.window), s.room) << s.window.width() << "x" << s.window.height();
  }
  EXPECT_EQ(h.grown(), 3);
}

TEST(StoreHeadroom, ADragOfSmallStepsGivesRoomOnce) {
  store_headroom_t h;
  for (int k = 0; k < 60; ++k) h.grow_to(QSize(805 + 3 * k, 695 + 2 * k));
  for (int k = 60; k >= 0; --k) h.grow_to(QSize(805 + 3 * k, 695 + 2 * k));
  EXPECT_EQ(h.grown(), 1);
}

}  // namespace
