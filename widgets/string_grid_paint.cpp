// The string grid's painting: every cell in view, through the page's
// onDrawCell or the grid's own drawing, and the grid lines.
#include "widgets/string_grid.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace {

// paintEvent picks between the two by the index of the column or row before the line, so the line
// closing the fixed part is black.
constexpr tcolor fixed_line_color = clBlack;
constexpr tcolor body_line_color = clSilver;

}  // namespace

// Works out the state, does the default drawing if it is on, then lets onDrawCell paint over it,
// and marks the focus last so that nothing covers it.
void TStringGrid::paint_cell(std::int32_t c, std::int32_t r, const TRect& rect) {
  TGridDrawState state = 0;
  if (c < fixed_cols_ || r < fixed_rows_) {
    state = gdFixed;
  } else {
    const bool focused = has_focus_inside() && c == cur_col_ && r == cur_row_;
    if (focused) state |= gdFocused;
    // The focused cell counts as selected only with goDrawFocusSelected. Once the focus leaves the
    // grid, focused is false and the current cell, if in the selection, is drawn like the rest of
    // it.
    if (selection().contains(c, r) && (!focused || (options_ & goDrawFocusSelected))) state |= gdSelected;
  }
  if (default_drawing_) {
    canvas_.setFont(font());
    canvas_.setBrushStyle(TBrushStyle::bsSolid);
    if (state & gdFixed) {
      canvas_.setBrushColor(fixed_color_);
      canvas_.setFontColor(clWindowText);
    } else if (state & gdSelected) {
      canvas_.setBrushColor(clHighlight);
      canvas_.setFontColor(clHighlightText);
    } else {
      canvas_.setBrushColor(color_);
      canvas_.setFontColor(clWindowText);
    }
    canvas_.fillRect(rect);
    QPainter* p = canvas_.painter();
    p->save();
    // Keeps long text inside its cell. The clip is undone before onDrawCell, whose drawing is
    // therefore not limited to the cell by it.
    p->setClipRect(rect.to_qrect(), Qt::IntersectClip);
    canvas_.textOut(rect.left + 2, rect.top + 2, cells(c, r));
    p->restore();
  }
  if (onDrawCell) onDrawCell(this, c, r, rect, state);
  // The focused cell is marked however it was drawn: a page that draws its
  // cells itself draws the focused one as a selected one, and the fitter
  // tabbing into the grid would see nothing.
  if ((state & gdFocused) && !editor_mode_) {
    // The canvas is shared by all cells, so the pen and brush are put back for the next cell's
    // handler. The clear brush keeps the rectangle from filling over the text.
    const TBrushStyle b = canvas_.brushStyle();
    const TPenStyle ps = canvas_.penStyle();
    const tcolor pc = canvas_.penColor();
    const int pw = canvas_.penWidth();
    canvas_.setBrushStyle(TBrushStyle::bsClear);
    canvas_.setPenStyle(TPenStyle::psDot);
    canvas_.setPenColor(clWindowText);
    canvas_.setPenWidth(1);
    canvas_.rectangle(rect);
    canvas_.setBrushStyle(b);
    canvas_.setPenStyle(ps);
    canvas_.setPenColor(pc);
    canvas_.setPenWidth(pw);
  }
}

// Paints in layers: background, grid lines, then cells through paint_cell. The canvas draws with
// the local painter, so cell drawing has to stay between begin and end.
void TStringGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), to_qcolor(color_));
  canvas_.begin(&p);
  canvas_.setFont(font());
  canvas_.setBrushStyle(TBrushStyle::bsSolid);
  canvas_.setBrushColor(color_);

  // Visible columns and rows in drawing order: fixed ones first.
  std::vector<std::int32_t> cols, rows;
  // col_x gives -1 for columns out of view. The indices go in ascending order, so the last entry
  // is the rightmost column.
  for (std::int32_t c = 0; c < col_count_; ++c)
    if ((c < fixed_cols_ || c >= left_col_) && col_x(c) >= 0) cols.push_back(c);
  for (std::int32_t r = 0; r < row_count_; ++r)
    if ((r < fixed_rows_ || r >= top_row_) && row_y(r) >= 0) rows.push_back(r);

  // Grid lines first; the cells are drawn over everything else.
  int right_end = 0, bottom_end = 0;
  // Each pass overwrites the value, leaving the end of the last visible column: at 116, 64 wide
  // with a line of 1, that is 181. Lines stop there instead of crossing the empty area.
  for (const std::int32_t c : cols) right_end = col_x(c) + col_widths_[static_cast<std::size_t>(c)] + line_after_col(c);
  for (const std::int32_t r : rows) bottom_end = row_y(r) + row_heights_[static_cast<std::size_t>(r)] + line_after_row(r);
  for (const std::int32_t c : cols) {
    const int lw = line_after_col(c);
    if (lw <= 0) continue;
    const int x = col_x(c) + col_widths_[static_cast<std::size_t>(c)];
    p.fillRect(QRect(x, 0, lw, bottom_end), to_qcolor(c < fixed_cols_ ? fixed_line_color : body_line_color));
  }
  for (const std::int32_t r : rows) {
    const int lw = line_after_row(r);
    if (lw <= 0) continue;
    const int y = row_y(r) + row_heights_[static_cast<std::size_t>(r)];
    // Row lines are painted after column lines, so the row's colour wins where they cross.
    p.fillRect(QRect(0, y, right_end, lw), to_qcolor(r < fixed_rows_ ? fixed_line_color : body_line_color));
  }

  const QRect dirty = e->rect();
  auto draw_area = [&](bool fixed_rows_pass, bool fixed_cols_pass) {
    for (const std::int32_t r : rows) {
      if ((r < fixed_rows_) != fixed_rows_pass) continue;
      for (const std::int32_t c : cols) {
        if ((c < fixed_cols_) != fixed_cols_pass) continue;
        const TRect rect = cellRect(c, r);
        // Only cells touching the area to repaint are drawn, which spares needless onDrawCell
        // calls.
        if (rect.empty() || !dirty.intersects(rect.to_qrect())) continue;
        paint_cell(c, r, rect);
      }
    }
  };
  // The four passes split the visible cells without overlap: the fixed corner, the rest of the
  // fixed rows, the rest of the fixed columns, then the body.
  draw_area(true, true);
  draw_area(true, false);
  draw_area(false, true);
  draw_area(false, false);
  canvas_.end();
}
