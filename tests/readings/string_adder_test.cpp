/*
 * Checks that text labels are collected, kept from overlapping and drawn in the right style. Tests
 * that need text sizes or drawing use a canvas double whose fixed character size lets positions be
 * worked out by hand; the others add ready-measured boxes and call the layout steps directly.
 * Labels are added first, then draw or layout places and groups them, and the outcome is read from
 * the canvas record or from the label and cluster lists.
 */
#include "readings/string_adder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class TBrushStyle { bsSolid, bsClear };

// Six pixels per character, ten pixels high; records what is written.
struct fake_canvas {
  // A copy of the canvas state at the moment of writing, so a label's style can still be checked
  // after later labels or the end of drawing have changed the canvas.
  struct out_t {
    std::string text;
    int x, y;
    bool bold;
    std::uint32_t colour;
    TBrushStyle brush;
  };
  TBrushStyle brush = TBrushStyle::bsSolid;
  bool bold = false;
  std::uint32_t colour = 0;
  std::vector<out_t> out;

  int textWidth(const std::string& t) const { return 6 * static_cast<int>(t.size()); }
  int textHeight(const std::string&) const { return 10; }
  TBrushStyle brushStyle() const { return brush; }
  void setBrushStyle(TBrushStyle s) { brush = s; }
  void setFontBold(bool b) { bold = b; }
  void setFontColor(std::uint32_t c) { colour = c; }
  void textOut(int x, int y, const std::string& t) { out.push_back({t, x, y, bold, colour, brush}); }
};

TEST(StringAdder, NoLabelsDrawNothing) {
  fake_canvas c;
  string_adder_t a;
  a.draw(c, 100, 0, 0);
  EXPECT_TRUE(c.out.empty());
  EXPECT_EQ(c.brush, TBrushStyle::bsSolid);
}

// The widths are 24, 24 and 12, so each label starts where the one before it ends: 20, 20 + 24 =
// 44 and 44 + 24 = 68. The one cluster spans 24 + 24 + 12 = 60.
TEST(StringAdder, LabelsAtOnePointLineUpToTheRight) {
  fake_canvas c;
  string_adder_t a;
  a.add(c, "12.5", 20, 30, 1, 0);   // 24 wide
  a.add(c, "mx 9", 20, 30, 2, 0);
  a.add(c, "ab", 20, 30, 3, 0);
  a.draw(c, 100, 0, 0);
  ASSERT_EQ(c.out.size(), 3u);
  EXPECT_EQ(c.out[0].x, 20);
  EXPECT_EQ(c.out[1].x, 44);
  EXPECT_EQ(c.out[2].x, 68);
  EXPECT_EQ(a.clusters.size(), 1u);
  EXPECT_EQ(a.clusters[0].width, 60);
  for (const auto& o : c.out) EXPECT_EQ(o.brush, TBrushStyle::bsClear);
  EXPECT_EQ(c.brush, TBrushStyle::bsSolid);  // restored
}

// The upper label covers y 40 to 50 and the lower one starts at 50. A shared edge is no overlap,
// so neither moves and each gets its own cluster.
TEST(StringAdder, ScopeMinAndMaxLabelsOnlyTouch) {
  fake_canvas c;
  string_adder_t a;
  a.add(c, "0.5", 40, 50, 1, 2);       // minimum at the point
  a.add(c, "rpm 900", 40, 40, 1, 2);   // maximum one font height higher
  a.draw(c, 100, 2, 0);
  EXPECT_EQ(c.out[0].x, 40);
  EXPECT_EQ(c.out[1].x, 40);
  EXPECT_EQ(c.out[1].y, 40);
  EXPECT_EQ(a.clusters.size(), 2u);
}

TEST(StringAdder, OverlappingOnlyTheClusterStartsANewOne) {
  string_adder_t a;
  a.add_measured("A", 0, 0, 60, 10, 0, 0);
  a.add_measured("B", 10, 8, 60, 10, 0, 0);  // overlaps A: moved to x 60
  // A and the moved B span a box of x 0 to 120 and y 0 to 18. C lies in it, yet below A and left
  // of B, so it keeps its x.
  a.add_measured("C", 30, 12, 6, 10, 0, 0);  // inside the cluster's box, touching no label
  a.layout(100, 0);
  EXPECT_EQ(a.labels[1].rect.x, 60);
  EXPECT_EQ(a.labels[2].rect.x, 30);
  EXPECT_EQ(a.labels[2].cluster, 1);
  EXPECT_EQ(a.clusters.size(), 2u);
}

TEST(StringAdder, OverlapIsStrict) {
  using r = string_adder_t::priv_rect_t;
  EXPECT_FALSE(string_adder_t::overlaps(r{0, 0, 10, 10}, r{10, 0, 10, 10}));
  EXPECT_FALSE(string_adder_t::overlaps(r{0, 0, 10, 10}, r{0, 10, 10, 10}));
  EXPECT_TRUE(string_adder_t::overlaps(r{0, 0, 10, 10}, r{9, 9, 10, 10}));
  r cl{0, 0, 10, 10}, lab{5, 20, 4, 4};
  string_adder_t::push_right(cl, lab);
  EXPECT_EQ(lab.x, 5);  // no overlap: stays
  // The box grows to the label's far edge: 20 + 4 = 24 becomes the height, while 5 + 4 = 9 is
  // already within the width of 10.
  string_adder_t::grow(cl, lab);
  EXPECT_EQ(cl.height, 24);
  EXPECT_EQ(cl.width, 10);
}

TEST(StringAdder, KeptBetweenTopAndTheBottom) {
  string_adder_t a;
  a.add_measured("up", 0, 2, 12, 10, 0, 0);
  a.add_measured("down", 50, 95, 24, 10, 0, 0);
  a.add_measured("tall", 90, 10, 24, 30, 0, 0);
  a.layout(100, 24);
  EXPECT_EQ(a.labels[0].rect.y, 24);
  // 95 + 10 would pass the bottom at 100, so the label moves up to 100 - 10.
  EXPECT_EQ(a.labels[1].rect.y, 90);
  a.clamp(30, 24);  // taller than the room: the bottom rule wins
  EXPECT_EQ(a.labels[2].rect.y, 0);
}

// Equal x must keep the order of adding, because that order decides which label stays in place and
// which are pushed right.
TEST(StringAdder, SortedByXKeepingTheOrderOfEqualOnes) {
  string_adder_t a;
  a.add_measured("c", 30, 0, 6, 10, 0, 0);
  a.add_measured("a1", 10, 50, 6, 10, 0, 0);
  a.add_measured("a2", 10, 70, 6, 10, 0, 0);
  a.sort();
  EXPECT_EQ(a.labels[0].text, "a1");
  EXPECT_EQ(a.labels[1].text, "a2");
  EXPECT_EQ(a.labels[2].text, "c");
}

TEST(StringAdder, SelectedOwnerIsBold) {
  fake_canvas c;
  string_adder_t a;
  a.add(c, "x", 0, 0, 0x0000FF, 3);
  a.add(c, "y", 30, 0, 0x00FF00, 1);
  a.add(c, "z", 60, 0, 0xFF0000, 3);
  a.draw(c, 100, 3, 0);
  EXPECT_TRUE(c.out[0].bold);
  EXPECT_FALSE(c.out[1].bold);
  EXPECT_TRUE(c.out[2].bold);
  EXPECT_EQ(c.out[1].colour, 0x00FF00u);
  EXPECT_TRUE(c.bold);  // the last label's style stays
}

}  // namespace
