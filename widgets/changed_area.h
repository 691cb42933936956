// Where two pictures of one control differ, as a few rectangles: what a new
// value has to repaint and send to the display, instead of the whole control.
// Window-free: the pictures are rows of 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace widgets {

// A rectangle of pixels: columns left .. left + width - 1, rows top .. top +
// height - 1.
struct pixel_rect_t {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  long long area() const { return static_cast<long long>(width) * height; }
  int right() const { return left + width; }    // one past the last column
  int bottom() const { return top + height; }   // one past the last row
  bool operator==(const pixel_rect_t&) const = default;
};

// A picture's rows as the control keeps them: `width` x `height` pixels of
// 32 bits (the top byte, alpha or unused, is not compared), rows `stride`
// bytes apart.
struct pixel_rows_t {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  std::uint32_t at(int x, int y) const {
    return reinterpret_cast<const std::uint32_t*>(bits + y * stride)[x];
  }
};

// The pixels where `was` and `is` (of one size) differ, covered by at most
// `most` rectangles that hold few pixels besides: runs of a row a few
// pixels apart are one, and the runs of the rows below join a rectangle
// while it stays about as large as its runs. Each rectangle costs the
// display a request of its own, so past `most` the two whose union adds
// the fewest pixels are joined. Nothing for two equal pictures.
std::vector<pixel_rect_t> changed_rects(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most = 2);

// Columns of a picture, as a few spans [first, past the last), sorted and
// apart (spans that touch or overlap are one).
class column_spans_t {
 public:
  // Adds columns first .. end - 1 (nothing where end <= first).
  void add(int first, int end);
  bool empty() const { return spans_.empty(); }
  void clear() { spans_.clear(); }
  bool contains(int column) const;
  // Whether any of columns first .. end - 1 is one of them.
  bool meets(int first, int end) const;
  const std::vector<std::pair<int, int>>& spans() const { return spans_; }

 private:
  std::vector<std::pair<int, int>> spans_;
};

// changed_rects where the two pictures can differ only in `within`'s
// columns: only those are read, and the rectangles are those of the whole
// pictures.
std::vector<pixel_rect_t> changed_rects(const pixel_rows_t& was, const pixel_rows_t& is, std::size_t most,
                                        const column_spans_t& within);

// A point in a control's pixels.
struct pixel_point_t {
  double x = 0;
  double y = 0;
};

// Where a long thin shape reaches (a needle), cut along its length so that
// a slanted one is not repainted with all of its bounding box: the shape
// lies at most `half_width` either side of its axis from `from` to `to`,
// and a copy of it moved by `shift` (its shadow) lies beside it. `pieces`
// rectangles (at least one), each holding its stretch of both, grown by
// `margin` for the antialiased edges.
std::vector<pixel_rect_t> stretch_rects(pixel_point_t from, pixel_point_t to, pixel_point_t shift, double half_width,
                                        double margin, int pieces);

}  // namespace widgets
