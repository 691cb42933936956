// The readings page's oscilloscope pictures: the trace area drawn straight
// into the window's pixels where they can be reached, else into an off-screen
// 32-bit QImage that the page's paint box then copies in one go; and the two
// axis boxes. The model is readings/multiscope_data.h; no widget
// is needed here.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "readings/multiscope_data.h"
#include "readings/scope_traces.h"
#include "widgets/canvas.h"

class QPaintDevice;

// The labels' texts drawn once each into a picture of their own and then
// only blended in: a label keeps its text for as long as the minimum or
// maximum it names stands, and drawing its glyphs one by one on every frame
// cost four times as much as blending the picture. Qt blends a glyph's
// coverage as it blends a premultiplied picture, so the pixels are the same,
// but where two glyphs' ink overlaps: there they may round a step apart.
class scope_label_pictures_t {
 public:
  // The pixels of QPainter::drawText(baseline, text) in `font` and the
  // painter's pen.
  void draw(QPainter& p, QPoint baseline, const QString& text, const QFont& font);
  // The pixels the last draw's glyphs touch, from last_at() on the device
  // (null when it drew through the painter).
  const std::vector<QRect>* last_ink() const { return last_ink_; }
  QPoint last_at() const { return last_at_; }
  // What tells each of those rectangles' pixels from others.
  const std::vector<std::size_t>* last_keys() const { return last_keys_; }

 private:
  struct picture_t {
    QImage image;
    QPoint offset;  // the picture's top-left corner from the baseline's start
    std::vector<QRect> ink;  // the pixels of the picture the glyphs touch
    std::vector<std::size_t> ink_keys;
  };
  const std::vector<std::size_t>* last_keys_ = nullptr;
  const std::vector<QRect>* last_ink_ = nullptr;
  QPoint last_at_;
  // The pictures of one font, pen colour and resolution.
  struct kind_t {
    QFont font;
    QRgb colour = 0;
    int dpm_x = 0;
    int dpm_y = 0;
    std::unordered_map<QString, picture_t> pictures;
  };
  std::vector<kind_t> kinds_;
};

// Cells of the scope's box, cell x cell pixels (the last column and row cut
// by the box), each set or not: where a frame drew (traces, markers,
// labels), or where the box may show more than its white grid, which the
// next frame clears before it draws.
class scope_ink_t {
 public:
  static constexpr int cell = 16;

  // width x height pixels, every cell := `set`.
  void reset(int width, int height, bool set);
  bool fits(int width, int height) const { return width == w_ && height == h_; }
  // Pixels left .. right - 1, top .. bottom - 1 (clipped to the box).
  void mark(int left, int top, int right, int bottom);
  // Pixels left .. right - 1, top .. bottom - 1 gathered by columns of cells
  // (each column marked from the top to the bottom of what reached it) until
  // mark_reached(): a line's many small boxes marked at once.
  void reach(int left, int right, int top, int bottom) {
    left = std::max(left, 0);
    right = std::min(right, w_);
    if (right <= left || bottom <= top) return;
    for (int c = left / cell, c1 = (right - 1) / cell; c <= c1; ++c) {
      int& t = reach_top_[static_cast<std::size_t>(c)];
      int& b = reach_bottom_[static_cast<std::size_t>(c)];
      t = std::min(t, top);
      b = std::max(b, bottom);
    }
  }
  void mark_reached();
  // After a paint that drew `drawn` over `repainted` (rectangles that do not
  // overlap, box coordinates): the cells wholly repainted hold what was
  // drawn, the others may still hold what they held.
  void repainted(const std::vector<QRect>& repainted, const scope_ink_t& drawn);
  // Whether the cell in column col, row row is set (false outside).
  bool at(int col, int row) const {
    return col >= 0 && col < cols_ && row >= 0 && row < rows_ &&
           cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col)] != 0;
  }

 private:
  std::vector<std::uint8_t> cells_;
  std::vector<int> reach_top_, reach_bottom_;
  int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
  // repainted(): the cells that whole_for_ covers wholly.
  std::vector<QRect> whole_for_;
  std::vector<std::uint8_t> whole_;
  int whole_w_ = -1, whole_h_ = -1;
};

// What a frame drew, as far as where its pixels lie: the traces drawn
// beneath the labels, point by point, and every other thing (markers,
// other lines, labels by strips of their glyphs) as the box it may touch
// and what tells it from another drawn there. Two frames' sketches tell where their pixels may
// differ without reading a pixel (scope_changes).
struct scope_sketch_t {
  struct item_t {
    QRect box;
    QRgb colour = 0;
    std::size_t key = 0;  // kind, and pixels or points, pen, order
    bool label = false;   // a strip of a label's glyphs: drawn after all else
    bool operator==(const item_t&) const = default;
  };
  std::vector<scope_trace_t> traces;
  std::vector<item_t> items;
  // Something drawn that the sketch cannot follow: all may differ.
  bool whole = true;
  int width = 0, height = 0;
};

// The pixels of a box where the frame sketched by `now` may differ from the
// one sketched by `before`: per trace (matched by colour), in each column,
// the rows its pixels there held or hold but not both (all of them for a trace that came or went), and where traces drawn
// in another order cross; the boxes of the other things that came, went or
// changed. Given as the rectangles scope_marks_t makes of the pixels any of
// those reach, so that the region holds them with no uniting. The whole box
// where either sketch says so or the sizes differ.
//
// `kept`, when given, holds the rows each trace of the last call's `now`
// takes in each column, and is given this call's: a frame's traces are
// followed once, not again as the next frame's `before`.
struct scope_trace_rows_t {
  std::vector<scope_trace_t> traces;
  std::vector<std::vector<std::pair<int, int>>> rows, spare;
  int width = -1;
};
QRegion scope_changes(const scope_sketch_t& before, const scope_sketch_t& now, scope_trace_rows_t* kept = nullptr);

// Pixels of a box marked a bit a pixel, given back row by row as the runs
// of each row, runs parted by up to `join` bare columns joined, a row with
// the same runs as the row above joined to it: rectangles that do not
// overlap, in the order a region keeps them (its rectangles of a band share
// their top and height), so that a region made of them needs no uniting.
// Each rectangle costs the window's flush a request of its own: joining
// across short gaps halves their count for a few more pixels.
class scope_marks_t {
 public:
  static constexpr int rows = 1, join = 2;
  // width x height pixels, none marked.
  void reset(int width, int height);
  // Rows top .. bottom - 1 of columns left .. right - 1 (clipped).
  void mark(int left, int right, int top, int bottom) {
    left = std::max(left, 0);
    right = std::min(right, width_);
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (right <= left || bottom <= top) return;
    if (right - left == 1) {
      // A trace's column: one bit a band.
      const std::uint64_t bit = std::uint64_t{1} << (left & 63);
      std::uint64_t* word = bits_.data() + static_cast<std::ptrdiff_t>(top / rows) * words_ + (left >> 6);
      for (int b = top / rows, b1 = (bottom - 1) / rows; b <= b1; ++b, word += words_) *word |= bit;
      return;
    }
    for (int b = top / rows, b1 = (bottom - 1) / rows; b <= b1; ++b) {
      std::uint64_t* row = bits_.data() + static_cast<std::ptrdiff_t>(b) * words_;
      for (int x = left; x < right; ++x) row[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
  }
  // out += the marked runs, band by band from the top, each left to right.
  void rects(std::vector<QRect>& out) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_ = 0, height_ = 0, words_ = 0;
  std::vector<std::uint64_t> bits_;
};

// scope_changes in parts. Whether the whole box may differ (see above);
// where not, the traces' part and the items' part, into `marks` (not reset).
bool scope_whole_change(const scope_sketch_t& before, const scope_sketch_t& now);
void scope_mark_traces(const scope_sketch_t& before, const scope_sketch_t& now, scope_marks_t& marks,
                       scope_trace_rows_t* kept);
// The items of `from` not among those of `other`: labels, the others, or all.
enum class scope_items_t { labels, others, all };
void scope_mark_items(const scope_sketch_t& from, const scope_sketch_t& other, scope_marks_t& marks,
                      scope_items_t which);

// The page's `bitmap` with its canvas (pen, brush and font persist between
// paints, as the class library's bitmap canvas does).
class scope_picture_t {
 public:
  scope_picture_t();

  // init: the canvas font := the paint box's font.
  void set_font(const QFont& font) { canvas_.setFont(font); }

  // PaintBoxScopePaint steps 2 to 6 for a paint box of width x height:
  //  - when the picture's size differs: the picture takes the new size, its
  //    font := `font` (the paint box's), scope column count := width and
  //    layout_columns() (one column per pixel);
  //  - white fill, the dotted silver grid (11 rows over the trace area,
  //    columns at x = 39, 79, ...);
  //  - solid pen, scope.draw with `selected` (the item index of the focused
  //    selector, 0 when none is focused).
  // Returns the picture for the paint box to copy at (0, 0). A width or
  // height below 1 leaves the picture empty (and the scope untouched).
  const QImage& paint(multiscope_t& scope, int width, int height, const QFont& font, std::uint32_t selected);

  // The same picture drawn straight into the pixels `p` paints on, a paint
  // box of width x height at the painter's origin, instead of into the kept
  // picture and copied there: true when done. Only the pixels inside the
  // paint's clip are drawn; the others are left as they are. False, with
  // nothing drawn, where the painter's pixels cannot be reached so (not a
  // plain 32-bit picture, turned or scaled, a clip of the painter's own);
  // the caller then copies paint()'s picture.
  bool paint_in_place(QPainter& p, multiscope_t& scope, int width, int height, const QFont& font,
                      std::uint32_t selected);

  // The parts of the box that other widgets stand over (box coordinates).
  void set_covered(const QRegion& covered) { covered_ = covered; }
  // What the box shows is no longer known (it was hidden or moved): the
  // next paint clears all it repaints, and the kept frame is dropped.
  void forget_shown();

  // The frame drawn into a picture kept for it (in place over the last
  // frame, as paint_in_place draws), and where
  // it may differ from the last frame, by what each drew (scope_changes):
  // the part of the box to show again. The whole box when no frame of that
  // size was kept.
  const QRegion& render(multiscope_t& scope, int width, int height, const QFont& font, std::uint32_t selected);
  // Whether a frame of width x height is kept, and the frame.
  bool has_frame(int width, int height) const { return frame_.width() == width && frame_.height() == height; }
  const QImage& frame() const { return frame_; }
  // The kept frame copied onto what `p` paints (inside its clip) with the
  // frame's top-left corner at the painter's origin.
  void show_frame(QPainter& p) const;

  TCanvas& canvas() { return canvas_; }

  // The traces are kept in a picture of their own and moved along with
  // their samples (on, the default), or drawn anew at every paint (off):
  // the pixels are the same.
  void keep_traces(bool on) { keep_traces_ = on; }
  const scope_traces_t& kept_traces() const { return traces_; }

 private:
  // Steps 2 to 6 on `target`, the picture's size, inside `clips` only (a
  // list of rectangles of the target that do not overlap): the white fill
  // and the grid in the cells of `shown` (every cell when null), the
  // traces, markers and labels; `ink` := the cells the frame draws in (over
  // the whole box, drawn or not).
  // With `narrow` (render()): called once the traces and markers are
  // sketched, before anything is drawn, to set `clips` (clips_) to where
  // the frame drawn over the last one may differ from it, beneath the
  // labels; the labels are then drawn unclipped. False when something other
  // than a label was drawn after them (only inside the clips).
  bool draw(QImage& target, multiscope_t& scope, const QFont& font, std::uint32_t selected,
            const std::vector<QRect>& clips, const scope_ink_t* shown, scope_ink_t& ink,
            const std::function<void()>* narrow = nullptr);
  // render()'s narrowing: clips_ := where the frame may differ beneath its
  // labels, and the pixels of the last frame's labels.
  void narrow_clips();
  // The rows of white and grid for a box of width x height.
  void set_background(const multiscope_t& scope, int width, int height);
  // Inside `clips`: the background with `traces` over it in the cells of
  // `shown` (every cell when null), `traces` alone in the other cells of
  // `ink`.
  void compose(QImage& target, const std::vector<QRect>& clips, const scope_ink_t* shown, const scope_ink_t& ink,
               const QImage* traces);
  // The box's size and grid rows: a change repaints the whole box.
  struct grid_key_t {
    int width = -1, height = -1, top = 0, span = 0;
    bool operator==(const grid_key_t&) const = default;
  };
  static grid_key_t grid_key(const multiscope_t& scope, int width, int height);
  // Where a label's text drawn at baseline (0, 0) in `font` may touch.
  QRect label_box(const QFont& font, const QString& text);

  QImage bitmap_;
  QSize size_;  // the size last drawn at
  TCanvas canvas_;
  // The four kinds of background row and the kind of each row.
  std::array<std::vector<QRgb>, 4> backgrounds_;
  int background_width_ = -1;
  std::vector<std::uint8_t> row_kinds_;
  std::vector<QRect> clips_;
  scope_traces_t traces_;
  bool keep_traces_ = true;
  scope_label_pictures_t texts_;
  // The label boxes' reach by text, for the canvas's font.
  QFont boxes_font_;
  std::unordered_map<QString, QRect> boxes_;
  // The picture and place the box was last drawn in.
  struct store_key_t {
    qint64 picture = 0;
    QRect box;
    qsizetype bytes_per_line = 0;
    QImage::Format format = QImage::Format_Invalid;
    bool operator==(const store_key_t&) const = default;
  };
  // The cells of the box that may show more than the white grid (what the
  // last frames drew, or what is not known), the grid and the picture they
  // were drawn with, the frame drawn last, the parts of the box other
  // widgets stand over.
  scope_ink_t shown_;
  grid_key_t shown_grid_;
  store_key_t shown_store_;
  scope_ink_t frame_ink_;
  QRegion covered_;
  // render(): the frame, drawn over the last one, and where they differ.
  QImage frame_;
  QRegion changed_;
  // What the last frame and the one before it drew.
  scope_sketch_t sketch_, last_sketch_;
  scope_trace_rows_t sketch_rows_;
  // render(): the grid the frame was drawn with; where the frame drawn
  // over the last one differs from it (marks_) and where it is drawn again
  // (clip_marks_), once narrowed.
  grid_key_t frame_grid_;
  bool narrowed_ = false;
  scope_marks_t marks_, clip_marks_;
  std::vector<QRect> rects_;
};

// PaintBoxAxisPaint on `box` (the axis paint box itself during its paint
// event, or any picture): cleared white, then the axes of the first and
// second shown groups (second_pair false: PaintBoxAxis12) or of the third and
// fourth (true: PaintBoxAxis34), with the box's font.
void scope_paint_axis(QPaintDevice& box, const QFont& font, multiscope_t& scope, bool second_pair);
