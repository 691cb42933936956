// The string grid's geometry: where cells and grid lines stand, which cell
// a point is in, and scrolling.
#include "widgets/string_grid.h"

#include <QScrollBar>

#include <algorithm>

// Lays out columns and rows by adding up sizes from the viewport's top left corner: the fixed ones
// first, then the scrolled ones from left_col_ or top_row_ on, each followed by its grid line if
// the options ask for one. Positions, hit testing and scroll limits use the same sums, so all of
// them must count the lines alike. left_col_ and top_row_ are the scroll state: update_scroll_bars
// clamps them and copies them to the bars, and scrollContentsBy copies the bars' values back. The
// furthest scroll position depends on the viewport's size, so a resize has to run
// update_scroll_bars again.
std::int32_t TStringGrid::line_after_col(std::int32_t c) const {
  const unsigned flag = c < fixed_cols_ ? goFixedVertLine : goVertLine;
  return options_ & flag ? grid_line_width_ : 0;
}

std::int32_t TStringGrid::line_after_row(std::int32_t r) const {
  const unsigned flag = r < fixed_rows_ ? goFixedHorzLine : goHorzLine;
  return options_ & flag ? grid_line_width_ : 0;
}

// Gives the left edge of a column, or -1 if it does not exist, is scrolled out on the left or
// starts past the right edge. With one fixed column of 50, lines of 1, left_col_ 3 and column 3
// being 64 wide, column 4 starts at 51 + 65 = 116. A fixed column gets its sum even beyond the
// viewport's edge.
int TStringGrid::col_x(std::int32_t c) const {
  if (c < 0 || c >= col_count_) return -1;
  int x = 0;
  if (c < fixed_cols_) {
    for (std::int32_t i = 0; i < c; ++i) x += col_widths_[static_cast<std::size_t>(i)] + line_after_col(i);
    return x;
  }
  if (c < left_col_) return -1;
  for (std::int32_t i = 0; i < fixed_cols_; ++i) x += col_widths_[static_cast<std::size_t>(i)] + line_after_col(i);
  for (std::int32_t i = left_col_; i < c; ++i) {
    x += col_widths_[static_cast<std::size_t>(i)] + line_after_col(i);
    if (x >= viewport()->width()) return -1;
  }
  return x < viewport()->width() ? x : -1;
}

int TStringGrid::row_y(std::int32_t r) const {
  if (r < 0 || r >= row_count_) return -1;
  int y = 0;
  if (r < fixed_rows_) {
    for (std::int32_t i = 0; i < r; ++i) y += row_heights_[static_cast<std::size_t>(i)] + line_after_row(i);
    return y;
  }
  if (r < top_row_) return -1;
  for (std::int32_t i = 0; i < fixed_rows_; ++i) y += row_heights_[static_cast<std::size_t>(i)] + line_after_row(i);
  for (std::int32_t i = top_row_; i < r; ++i) {
    y += row_heights_[static_cast<std::size_t>(i)] + line_after_row(i);
    if (y >= viewport()->height()) return -1;
  }
  return y < viewport()->height() ? y : -1;
}

// The rectangle leaves out the grid line after the cell. A cell cut off by the viewport's edge
// keeps its full size; one with no position gives a default rectangle, which callers test with
// empty().
TRect TStringGrid::cellRect(std::int32_t col, std::int32_t row) const {
  const int x = col_x(col);
  const int y = row_y(row);
  if (x < 0 || y < 0) return TRect{};
  return TRect{x, y, x + col_widths_[static_cast<std::size_t>(col)], y + row_heights_[static_cast<std::size_t>(row)]};
}

void TStringGrid::mouseToCell(int x, int y, std::int32_t& col, std::int32_t& row) const {
  // Both stay -1 unless both axes hit a cell, so a caller that checks against the fixed counts
  // drops misses as well.
  col = row = -1;
  if (x < 0 || y < 0) return;
  // A grid line belongs to the cell before it.
  auto find = [](int pos, std::int32_t fixed, std::int32_t first, std::int32_t count, auto extent) -> std::int32_t {
    int start = 0;
    for (std::int32_t i = 0; i < fixed; ++i) {
      start += extent(i);
      if (pos < start) return i;
    }
    // Columns between the fixed ones and first are scrolled away and take no room: with extents of
    // 51 for column 0 and 65 for column 3, and first at 3, x = 50 gives column 0 and x = 51 gives
    // column 3.
    for (std::int32_t i = first; i < count; ++i) {
      start += extent(i);
      if (pos < start) return i;
    }
    return -1;
  };
  const std::int32_t c = find(x, fixed_cols_, left_col_, col_count_, [this](std::int32_t i) {
    return col_widths_[static_cast<std::size_t>(i)] + line_after_col(i);
  });
  const std::int32_t r = find(y, fixed_rows_, top_row_, row_count_, [this](std::int32_t i) {
    return row_heights_[static_cast<std::size_t>(i)] + line_after_row(i);
  });
  if (c < 0 || r < 0) return;
  col = c;
  row = r;
}

// Walks back from the last row while the rows still fit under the fixed ones. With a height of
// 100, ten rows of 20, lines of 1 and one fixed row, 79 is left: rows 9, 8 and 7 use 63, a fourth
// would need 84, so the result is 7. The last row counts even if it alone is too tall.
std::int32_t TStringGrid::max_top_row() const {
  int avail = viewport()->height();
  for (std::int32_t i = 0; i < fixed_rows_; ++i) avail -= row_heights_[static_cast<std::size_t>(i)] + line_after_row(i);
  std::int32_t t = row_count_ - 1;
  if (t < fixed_rows_) return fixed_rows_;
  int used = row_heights_[static_cast<std::size_t>(t)] + line_after_row(t);
  while (t - 1 >= fixed_rows_) {
    const int h = row_heights_[static_cast<std::size_t>(t - 1)] + line_after_row(t - 1);
    if (used + h > avail) break;
    used += h;
    --t;
  }
  return t;
}

std::int32_t TStringGrid::max_left_col() const {
  int avail = viewport()->width();
  for (std::int32_t i = 0; i < fixed_cols_; ++i) avail -= col_widths_[static_cast<std::size_t>(i)] + line_after_col(i);
  std::int32_t t = col_count_ - 1;
  if (t < fixed_cols_) return fixed_cols_;
  int used = col_widths_[static_cast<std::size_t>(t)] + line_after_col(t);
  while (t - 1 >= fixed_cols_) {
    const int w = col_widths_[static_cast<std::size_t>(t - 1)] + line_after_col(t - 1);
    if (used + w > avail) break;
    used += w;
    --t;
  }
  return t;
}

void TStringGrid::update_scroll_bars() {
  const bool horz = scroll_bars_ == TScrollStyle::ssHorizontal || scroll_bars_ == TScrollStyle::ssBoth;
  const bool vert = scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth;
  setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  const std::int32_t mt = max_top_row();
  const std::int32_t ml = max_left_col();
  // The two limits are at least the fixed counts, which std::clamp needs: its lower bound may not
  // exceed its upper one.
  top_row_ = std::clamp(top_row_, fixed_rows_, mt);
  left_col_ = std::clamp(left_col_, fixed_cols_, ml);
  QScrollBar* vb = verticalScrollBar();
  QScrollBar* hb = horizontalScrollBar();
  const int v_was = vb->maximum(), h_was = hb->maximum();
  {
    // Unblocked, a change to the vertical bar would run scrollContentsBy, which reads both bars
    // and would overwrite left_col_ with the horizontal bar's old value.
    const QSignalBlocker bv(vb), bh(hb);
    vb->setRange(0, mt - fixed_rows_);
    vb->setValue(top_row_ - fixed_rows_);
    hb->setRange(0, ml - fixed_cols_);
    hb->setValue(left_col_ - fixed_cols_);
  }
  // The scroll area shows a bar only while it has a range, and learns of a
  // new range from this signal alone: told here, or a bar would stay as the
  // size before left it.
  if (vb->maximum() != v_was) emit vb->rangeChanged(vb->minimum(), vb->maximum());
  if (hb->maximum() != h_was) emit hb->rangeChanged(hb->minimum(), hb->maximum());
}

// The deltas are not needed: a bar counts whole rows or columns, so its value plus the fixed count
// is the first one shown.
void TStringGrid::scrollContentsBy(int, int) {
  top_row_ = fixed_rows_ + verticalScrollBar()->value();
  left_col_ = fixed_cols_ + horizontalScrollBar()->value();
  place_editor();
  invalidate();
}

void TStringGrid::ensure_visible(std::int32_t c, std::int32_t r) {
  bool moved = false;
  if (r >= fixed_rows_) {
    if (r < top_row_) {
      top_row_ = r;
      moved = true;
    } else {
      // Row heights differ, so this tries one row at a time until r fits whole. If r is taller
      // than the room, it stops with r as the top row.
      while (top_row_ < r && top_row_ < max_top_row()) {
        const int y = row_y(r);
        if (y >= 0 && y + row_heights_[static_cast<std::size_t>(r)] <= viewport()->height()) break;
        ++top_row_;
        moved = true;
      }
    }
  }
  if (c >= fixed_cols_) {
    if (c < left_col_) {
      left_col_ = c;
      moved = true;
    } else {
      while (left_col_ < c && left_col_ < max_left_col()) {
        const int x = col_x(c);
        if (x >= 0 && x + col_widths_[static_cast<std::size_t>(c)] <= viewport()->width()) break;
        ++left_col_;
        moved = true;
      }
    }
  }
  if (moved) update_scroll_bars();
}

// The scroll position is clamped to the new size first, as place_editor reads it through cellRect.
void TStringGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  update_scroll_bars();
  place_editor();
}
