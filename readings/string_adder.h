// Places short labels on a picture so that they do not cover each other:
// labels stay between `top` and the picture's bottom, a label that collides
// with a group of labels (a cluster) moves to the cluster's right edge, and
// the labels of one owner can be drawn bold. Window-free: measuring and
// drawing go through any canvas with textWidth, textHeight, brushStyle,
// setBrushStyle (with TBrushStyle::bsClear), setFontBold, setFontColor and
// textOut (TCanvas has them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct string_adder_t {
  // Corner and size; the right edge is x + width, the bottom y + height.
  struct priv_rect_t {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  struct priv_t {
    std::string text;
    std::int32_t cluster = -1;
    std::uint32_t colour = 0;
    priv_rect_t rect;
    std::uint32_t owner = 0;
  };

  // A label with its top-left corner at (x, y), measured with the canvas's font.
  template <class Canvas>
  void add(Canvas& canvas, const std::string& text, std::int32_t x, std::int32_t y, std::uint32_t colour,
           std::uint32_t owner) {
    add_measured(text, x, y, canvas.textWidth(text), canvas.textHeight(text), colour, owner);
  }
  void add_measured(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, std::uint32_t colour, std::uint32_t owner);

  // Lays the labels out (sort, clamp, build_clusters) and paints them.
  template <class Canvas>
  void draw(Canvas& canvas, std::int32_t bitmap_height, std::uint32_t selected_owner, std::int32_t top) {
    layout(bitmap_height, top);
    paint(canvas, selected_owner);
  }

  void layout(std::int32_t bitmap_height, std::int32_t top);
  // By x, ascending; equal x keep the order they were added in.
  void sort();
  // Below `top`, then with the bottom inside the picture (the bottom wins).
  void clamp(std::int32_t bitmap_height, std::int32_t top);
  void build_clusters();

  // Clear brush while writing; bold for `selected_owner`; the brush style is
  // restored, the last label's font style stays.
  template <class Canvas>
  void paint(Canvas& canvas, std::uint32_t selected_owner) {
    const auto saved = canvas.brushStyle();
    canvas.setBrushStyle(decltype(saved)::bsClear);
    for (const priv_t& l : labels) {
      canvas.setFontBold(l.owner == selected_owner);
      canvas.setFontColor(l.colour);
      canvas.textOut(l.rect.x, l.rect.y, l.text);
    }
    canvas.setBrushStyle(saved);
  }

  // Strictly overlapping: rectangles that only touch do not overlap.
  static bool overlaps(const priv_rect_t& a, const priv_rect_t& b);
  // cluster := the bounding rectangle of cluster and r.
  static void grow(priv_rect_t& cluster, const priv_rect_t& r);
  // When r overlaps the cluster, r moves to the cluster's right edge.
  static void push_right(const priv_rect_t& cluster, priv_rect_t& r);

  std::vector<priv_t> labels;
  std::vector<priv_rect_t> clusters;
};
