// The oscilloscope's traces kept in a picture of their own, as they lie over
// one another: each pixel holds the colour of the last trace drawn over it,
// 0 where none is. A trace has a point per column and moves a column along
// at every sample, so where a frame's points are the kept ones moved along,
// the picture moves with them and only the columns at the newest end and
// where a trace's far end changed are drawn again. Lines are the same
// squares along the same steps wherever they start, so the pixels are those
// of drawing every trace anew.
#pragma once

#include <QImage>
#include <QRgb>

#include <cstddef>
#include <utility>
#include <vector>

#include "geometry/points.h"

struct scope_pixels_t;

// One trace: point i at (xs[i], ys[i]); a pen of `pen` pixels (a square of
// that width along the line, as in readings/scope_pixels.h).
struct scope_trace_t {
  QRgb colour = 0;
  int pen = 1;
  std::vector<int> xs, ys;
  bool columns = true;  // xs[i] == xs[0] + i
};

class scope_traces_t {
 public:
  // A new frame: no trace yet.
  void begin() { count_ = 0; }
  // The frame's next trace, in drawing order.
  void add(QRgb colour, int pen, const spoint2d_t* p, int n);
  // Every trace of the frame has a point per column: update() may be used.
  bool fits() const;
  std::size_t count() const { return count_; }
  const scope_trace_t& trace(std::size_t k) const { return next_[k]; }

  // picture() := the frame's traces drawn in order over a width x height
  // box, moved along from the last frame's where they allow it.
  void update(int width, int height);
  const QImage& picture() const { return view_; }
  // The frame's traces from the first-th on drawn on `px` (inside its
  // clip): what lies over a marker drawn before them.
  void draw_from(std::size_t first, const scope_pixels_t& px) const;
  // Nothing kept: the next update draws every trace.
  void forget();

  // How the last update made the picture: moved by `moved` columns (0 when
  // drawn anew), the columns it drew again.
  int moved() const { return moved_; }
  int redrawn_columns() const { return redrawn_; }

 private:
  // The frame's traces between columns left .. right - 1, the picture's
  // columns there cleared first.
  void redraw(int left, int right);
  // By how many columns the frame's traces moved from the kept ones; -1
  // when they did not.
  int shift() const;

  // view_ over the kept picture's columns offset_ .. offset_ + width - 1.
  void set_view();

  // Columns of room left of the picture, so that moving along seldom moves
  // pixels.
  static constexpr int room = 128;
  QImage picture_, view_;
  int offset_ = room;
  std::vector<scope_trace_t> next_, kept_;
  std::vector<std::pair<int, int>> spans_;  // columns to draw again, right excluded
  std::size_t count_ = 0, kept_count_ = 0;
  bool valid_ = false;
  int moved_ = 0, redrawn_ = 0;
};
