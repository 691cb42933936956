// Where a caption too narrow for its text grows to, and how small its font
// may get: the window-free rules behind fitting translated captions.
#include <gtest/gtest.h>

#include <vector>

#include "layout/caption_room.h"

namespace {

// Spans hold a left and a right edge, not a width: {10, 50} is 40 wide. need is the width the text
// asks for, and room the limits the box may grow within.
struct grow_case_t {
  const char* what;
  caption_span_t box;
  int need;
  caption_align_t align;
  caption_span_t room;
  caption_span_t expected;
};

// Centred cases split the lack between the sides: 40..60 needing 40 lacks 20, so 10 goes to each
// side. An odd lack of 21 gives the extra pixel to the right. With room from 35 the left yields
// only 5, and the right takes the other 15, ending at 75.
const grow_case_t grow_cases[] = {
    {"wide enough stays", {10, 50}, 40, caption_align_t::right, {0, 100}, {10, 50}},
    {"wider than needed stays", {10, 50}, 20, caption_align_t::centre, {0, 100}, {10, 50}},
    {"left-aligned grows right", {10, 50}, 60, caption_align_t::left, {0, 100}, {10, 70}},
    {"left-aligned stops at the room", {10, 50}, 120, caption_align_t::left, {0, 100}, {10, 100}},
    {"right-aligned grows left", {40, 80}, 55, caption_align_t::right, {0, 100}, {25, 80}},
    {"right-aligned stops at the room", {40, 80}, 100, caption_align_t::right, {30, 100}, {30, 80}},
    {"centred grows both ways alike", {40, 60}, 40, caption_align_t::centre, {0, 100}, {30, 70}},
    {"centred odd lack", {40, 60}, 41, caption_align_t::centre, {0, 100}, {30, 71}},
    {"centred takes from the side with room", {40, 60}, 40, caption_align_t::centre, {35, 100}, {35, 75}},
    {"centred takes the left when the right is shut", {40, 60}, 40, caption_align_t::centre, {0, 62}, {22, 62}},
    {"centred with no room at all", {40, 60}, 40, caption_align_t::centre, {40, 60}, {40, 60}},
};

TEST(GrowCaption, TakesTheRoomItsAlignmentPointsTo) {
  for (const grow_case_t& c : grow_cases)
    EXPECT_EQ(grow_caption(c.box, c.need, c.align, c.room), c.expected) << c.what;
}

// outer is the parent's span and others are the neighbours' spans in no particular order, all in
// the same coordinates as box.
struct room_case_t {
  const char* what;
  caption_span_t box;
  caption_span_t outer;
  std::vector<caption_span_t> others;
  caption_span_t expected;
};

TEST(CaptionRoom, NeighboursAndTheParentBoundIt) {
  // With a gap of 2, neighbours 0..10 and 90..120 leave 12..88. The room never becomes smaller
  // than the box: a neighbour starting at 60 would give 58, yet the edge stays at 60. An
  // overlapping neighbour closes only the side of the box's centre, 40, on which it lies.
  const room_case_t cases[] = {
      {"the parent alone", {20, 60}, {3, 200}, {}, {3, 200}},
      {"a neighbour on each side, less the gap", {20, 60}, {0, 200}, {{0, 10}, {90, 120}}, {12, 88}},
      {"the nearest neighbour counts", {20, 60}, {0, 200}, {{70, 80}, {65, 69}, {0, 5}, {0, 15}}, {17, 63}},
      {"a neighbour touching the box leaves it as it is", {20, 60}, {0, 200}, {{60, 70}, {10, 20}}, {20, 60}},
      {"an overlapping neighbour right of centre shuts the right", {20, 60}, {0, 200}, {{50, 90}}, {0, 60}},
      {"an overlapping neighbour left of centre shuts the left", {20, 60}, {0, 200}, {{10, 30}}, {20, 200}},
      {"a box past the parent's edge keeps its place", {-5, 60}, {0, 200}, {}, {-5, 200}},
      {"an empty neighbour is no neighbour", {20, 60}, {0, 200}, {{70, 70}}, {0, 200}},
  };
  // The neighbours are passed as pointer and count, so an empty list is simply a count of 0. The
  // final 2 is the gap kept from each neighbour, which the expected spans above depend on.
  for (const room_case_t& c : cases)
    EXPECT_EQ(caption_room(c.box, c.outer, c.others.data(), static_cast<int>(c.others.size()), 2), c.expected)
        << c.what;
}

TEST(CaptionFontSize, TheLargestThatFitsNeverBelowTheFloor) {
  const auto width_at = [](int px) { return px * 10; };
  EXPECT_EQ(caption_font_size(20, 12, 250, width_at), 20);  // fits as it is
  EXPECT_EQ(caption_font_size(20, 12, 175, width_at), 17);
  EXPECT_EQ(caption_font_size(20, 12, 120, width_at), 12);  // just at the floor
  EXPECT_EQ(caption_font_size(20, 12, 50, width_at), 12);   // never below it
  EXPECT_EQ(caption_font_size(10, 12, 50, width_at), 10);   // never above the start
}

}  // namespace
