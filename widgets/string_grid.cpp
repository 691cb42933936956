// The string grid's model: counts, cell texts, sizes, colours, options, the
// current cell and the selection.
#include "widgets/string_grid.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

// The members start at five columns and five rows but the vectors start empty, so resize_cells has
// to fill them before anything reads a width or a text. The focus proxy hands focus meant for the
// viewport to the grid, where the keys are handled.
TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setFocusProxy(this);
  viewport()->setAutoFillBackground(false);
  keep_viewport_opaque();
  resize_cells();
  update_scroll_bars();
}

TStringGrid::~TStringGrid() = default;

// Cells that stay keep their sizes and texts; only added ones get the defaults. Going from 5
// columns to 3 and back leaves the last two empty and at the default width.
void TStringGrid::resize_cells() {
  col_widths_.resize(static_cast<std::size_t>(col_count_), default_col_width_);
  row_heights_.resize(static_cast<std::size_t>(row_count_), default_row_height_);
  texts_.resize(static_cast<std::size_t>(row_count_));
  for (auto& row : texts_) row.resize(static_cast<std::size_t>(col_count_));
}

void TStringGrid::setColCount(std::int32_t n) {
  n = std::max<std::int32_t>(n, 1);
  if (n == col_count_) return;
  col_count_ = n;
  resize_cells();
  // At least one column must stay non-fixed. With 2 fixed columns, a count of 2 lowers them to 1,
  // and initialize then makes column 1 current.
  if (fixed_cols_ >= n) {
    fixed_cols_ = n - 1;
    initialize();
  }
  normalise();
}

void TStringGrid::setRowCount(std::int32_t n) {
  n = std::max<std::int32_t>(n, 1);
  if (n == row_count_) return;
  row_count_ = n;
  resize_cells();
  if (fixed_rows_ >= n) {
    fixed_rows_ = n - 1;
    initialize();
  }
  // Runs after resize_cells, because it writes a height for every row of the new count.
  fit_wrapped_rows();
  normalise();
}

void TStringGrid::setFixedCols(std::int32_t n) {
  n = std::clamp<std::int32_t>(n, 0, col_count_ - 1);
  if (n == fixed_cols_) return;
  fixed_cols_ = n;
  initialize();
  normalise();
}

void TStringGrid::setFixedRows(std::int32_t n) {
  n = std::clamp<std::int32_t>(n, 0, row_count_ - 1);
  if (n == fixed_rows_) return;
  fixed_rows_ = n;
  initialize();
  normalise();
}

// Reads the fixed counts, so they must be set before the call. It neither repaints nor moves the
// editor: callers finish with normalise.
void TStringGrid::initialize() {
  cur_col_ = anchor_col_ = left_col_ = fixed_cols_;
  cur_row_ = anchor_row_ = top_row_ = fixed_rows_;
  selecting_ = false;
}

QString TStringGrid::cells(std::int32_t col, std::int32_t row) const {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return QString();
  return texts_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::setCells(std::int32_t col, std::int32_t row, const QString& text) {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
  texts_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
  // A text set from code is what Escape in the open editor comes back to.
  if (editor_mode_ && col == cur_col_ && row == cur_row_) edit_start_text_ = text;
  // An equal text is not set again, since setText would move the cursor to the end and drop the
  // selection while the user types. The flag marks the change as the grid's own for as long as
  // setText runs.
  if (editor_mode_ && editor_ && col == cur_col_ && row == cur_row_ && editor_->text() != text) {
    setting_editor_text_ = true;
    editor_->setText(text);
    setting_editor_text_ = false;
  }
  if (col == wrapped_col_) {
    // A new height shifts the rows below, so setRowHeights repaints the whole grid and the single
    // cell's update is not needed.
    if (const int h = wrapped_row_height(row); h != rowHeights(row)) {
      setRowHeights(row, h);
      return;
    }
  }
  const TRect r = cellRect(col, row);
  if (!r.empty()) viewport()->update(r.to_qrect());
}

void TStringGrid::setDefaultColWidth(std::int32_t w) {
  default_col_width_ = std::max<std::int32_t>(w, 0);
  std::fill(col_widths_.begin(), col_widths_.end(), default_col_width_);
  normalise();
}

void TStringGrid::setDefaultRowHeight(std::int32_t h) {
  default_row_height_ = std::max<std::int32_t>(h, 0);
  std::fill(row_heights_.begin(), row_heights_.end(), default_row_height_);
  // Must follow the fill, which would otherwise flatten the rows that wrapped texts had made
  // taller.
  fit_wrapped_rows();
  normalise();
}

std::int32_t TStringGrid::colWidths(std::int32_t col) const {
  return col >= 0 && col < col_count_ ? col_widths_[static_cast<std::size_t>(col)] : 0;
}

void TStringGrid::setColWidths(std::int32_t col, std::int32_t w) {
  if (col < 0 || col >= col_count_) return;
  col_widths_[static_cast<std::size_t>(col)] = std::max<std::int32_t>(w, 0);
  // The width decides where the lines break, so every row is measured again before normalise lays
  // the grid out.
  if (col == wrapped_col_) fit_wrapped_rows();
  normalise();
}

std::int32_t TStringGrid::rowHeights(std::int32_t row) const {
  return row >= 0 && row < row_count_ ? row_heights_[static_cast<std::size_t>(row)] : 0;
}

// While a column wraps, a height set here lasts only until the next fit_wrapped_rows, which
// overwrites all rows.
void TStringGrid::setRowHeights(std::int32_t row, std::int32_t h) {
  if (row < 0 || row >= row_count_) return;
  row_heights_[static_cast<std::size_t>(row)] = std::max<std::int32_t>(h, 0);
  normalise();
}

void TStringGrid::setWrappedCol(std::int32_t col) {
  wrapped_col_ = col;
  fit_wrapped_rows();
  normalise();
}

namespace {
// Shared by the measuring and the text rectangle: if the two used different margins, a text could
// break into more lines than its row has room for.
constexpr int wrap_margin_x = 3, wrap_margin_y = 1;
}  // namespace

QRect TStringGrid::wrappedTextRect(const TRect& cell) {
  return cell.to_qrect().adjusted(wrap_margin_x, wrap_margin_y, -wrap_margin_x, -wrap_margin_y);
}

// A 64 pixel column leaves 58 for the text. A text 40 high there gives a row of 42; one 18 high
// needs 20 and gets the default 24. The rectangle's great height leaves room for many lines, and
// the width is held at 1 for columns narrower than the margins.
int TStringGrid::wrapped_row_height(std::int32_t row) const {
  const QString text = cells(wrapped_col_, row);
  if (text.isEmpty()) return default_row_height_;
  const int width = std::max(1, colWidths(wrapped_col_) - 2 * wrap_margin_x);
  const int need = QFontMetrics(font()).boundingRect(QRect(0, 0, width, 1 << 16), wrap_flags, text).height();
  return std::max(default_row_height_, need + 2 * wrap_margin_y);
}

// Writes the heights directly, as setRowHeights would normalise and repaint once per row; callers
// normalise once afterwards.
void TStringGrid::fit_wrapped_rows() {
  if (wrapped_col_ < 0 || wrapped_col_ >= col_count_) return;
  for (std::int32_t r = 0; r < row_count_; ++r) row_heights_[static_cast<std::size_t>(r)] = wrapped_row_height(r);
}

void TStringGrid::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange && wrapped_col_ >= 0) {
    fit_wrapped_rows();
    normalise();
  }
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) keep_viewport_opaque();
  QAbstractScrollArea::changeEvent(e);
}

void TStringGrid::keep_viewport_opaque() {
  // The paint fills the whole viewport with the grid's colour before the
  // cells: while that colour is opaque, nothing behind the grid (its frame,
  // a group box, the page) is painted again under a cell repainted for a
  // live reading.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, to_qcolor(color_).alpha() == 255);
}

void TStringGrid::setGridLineWidth(std::int32_t w) {
  grid_line_width_ = std::max<std::int32_t>(w, 0);
  normalise();
}

void TStringGrid::setColor(tcolor c) {
  color_ = c;
  // The attribute has to follow the colour: left on under a translucent one, Qt would not paint
  // what lies behind the viewport.
  keep_viewport_opaque();
  invalidate();
}

void TStringGrid::setFixedColor(tcolor c) {
  fixed_color_ = c;
  invalidate();
}

void TStringGrid::setOptions(TGridOptions o) {
  options_ = o;
  if (!(o & goEditing) && editor_mode_) hide_editor();
  // Without range selection the selection is one cell, so the anchor falls back onto the current
  // cell.
  if (!(o & goRangeSelect)) {
    anchor_col_ = cur_col_;
    anchor_row_ = cur_row_;
  }
  normalise();
}

void TStringGrid::setDefaultDrawing(bool on) {
  default_drawing_ = on;
  invalidate();
}

void TStringGrid::setScrollBars(TScrollStyle s) {
  scroll_bars_ = s;
  update_scroll_bars();
}

void TStringGrid::setBorder(bool on) { setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame); }

void TStringGrid::setCol(std::int32_t c) { move_current(c, cur_row_); }

void TStringGrid::setRow(std::int32_t r) { move_current(cur_col_, r); }

// The anchor may lie on any side of the current cell. Current (3, 4) with anchor (1, 2) gives left
// 1, top 2, right 3, bottom 4.
TGridRect TStringGrid::selection() const {
  return TGridRect{std::min(cur_col_, anchor_col_), std::min(cur_row_, anchor_row_), std::max(cur_col_, anchor_col_),
                   std::max(cur_row_, anchor_row_)};
}

void TStringGrid::setSelection(const TGridRect& r) {
  anchor_col_ = r.left;
  anchor_row_ = r.top;
  cur_col_ = r.right;
  cur_row_ = r.bottom;
  if (!(options_ & goRangeSelect)) {
    anchor_col_ = cur_col_;
    anchor_row_ = cur_row_;
  }
  // The range was stored unchecked, so it is clamped before current_moved reads the cell. On a 5
  // by 5 grid with one fixed row and column, 0, 0, 9, 9 becomes anchor (1, 1) and current (4, 4).
  normalise();
  current_moved();
}

void TStringGrid::setTopRow(std::int32_t r) {
  top_row_ = r;
  normalise();
}

void TStringGrid::setLeftCol(std::int32_t c) {
  left_col_ = c;
  normalise();
}

// The common end of the setters that change the layout. The clamps rely on each fixed count being
// below its total, since std::clamp needs ordered bounds. Clamping comes first so that the editor
// is placed on a cell that exists.
void TStringGrid::normalise() {
  const std::int32_t last_col = col_count_ - 1;
  const std::int32_t last_row = row_count_ - 1;
  cur_col_ = std::clamp(cur_col_, fixed_cols_, last_col);
  cur_row_ = std::clamp(cur_row_, fixed_rows_, last_row);
  anchor_col_ = std::clamp(anchor_col_, fixed_cols_, last_col);
  anchor_row_ = std::clamp(anchor_row_, fixed_rows_, last_row);
  update_scroll_bars();
  place_editor();
  invalidate();
}

void TStringGrid::move_current(std::int32_t c, std::int32_t r) {
  cur_col_ = anchor_col_ = std::clamp(c, fixed_cols_, col_count_ - 1);
  cur_row_ = anchor_row_ = std::clamp(r, fixed_rows_, row_count_ - 1);
  current_moved();
}

void TStringGrid::move_anchor(std::int32_t c, std::int32_t r) {
  if (!(options_ & goRangeSelect)) {
    move_current(c, r);
    return;
  }
  anchor_col_ = std::clamp(c, fixed_cols_, col_count_ - 1);
  anchor_row_ = std::clamp(r, fixed_rows_, row_count_ - 1);
  // Scrolls to the moving end, not to the current cell, so a growing selection stays in view where
  // it grows.
  ensure_visible(anchor_col_, anchor_row_);
  invalidate();
}

// Expects the current cell already clamped. An open editor takes over the new cell's text, also as
// the text Escape returns to, and is placed after the scrolling that may have moved the cell. It
// gets the focus only if the grid or editor had it, so a move made from code does not pull it from
// another control.
void TStringGrid::current_moved() {
  ensure_visible(cur_col_, cur_row_);
  if (editor_mode_) {
    if (options_ & goEditing) {
      setting_editor_text_ = true;
      edit_start_text_ = cells(cur_col_, cur_row_);
      editor_->setText(cells(cur_col_, cur_row_));
      editor_->selectAll();
      setting_editor_text_ = false;
      place_editor();
      if (has_focus_inside()) editor_->setFocus(Qt::OtherFocusReason);
    } else {
      hide_editor();
    }
  }
  invalidate();
}

// Only schedules a paint: Qt merges repeated calls, so a setter that reaches this twice still
// causes one repaint.
void TStringGrid::invalidate() { viewport()->update(); }

void TStringGrid::invalidateCells(std::int32_t col, std::int32_t first, std::int32_t last) {
  if (col < 0 || col >= col_count_) return;
  QRect box;
  // Rows outside the grid are cut off here, so a caller may pass a generous range; rows scrolled
  // out of view have an empty rectangle and add nothing.
  for (std::int32_t row = std::max<std::int32_t>(first, 0); row <= std::min(last, row_count_ - 1); ++row) {
    const TRect r = cellRect(col, row);
    if (!r.empty()) box |= r.to_qrect();
  }
  if (!box.isEmpty()) viewport()->update(box);
}

void TStringGrid::invalidateCell(std::int32_t col, std::int32_t row) {
  if (col < 0 || col >= col_count_ || row < 0 || row >= row_count_) return;
  const TRect r = cellRect(col, row);
  if (!r.empty()) viewport()->update(r.to_qrect());
}

// Columns out of view are skipped, and the rest are joined into one strip of full height. Columns
// at 65 and 130, each 64 wide with a line of 1, give a strip from 65 to 195.
void TStringGrid::invalidateColumns(std::int32_t first, std::int32_t last) {
  int left = -1, right = -1;
  for (std::int32_t c = std::max<std::int32_t>(first, 0); c <= std::min(last, col_count_ - 1); ++c) {
    const int x = col_x(c);
    if (x < 0) continue;
    if (left < 0 || x < left) left = x;
    right = std::max(right, x + col_widths_[static_cast<std::size_t>(c)] + line_after_col(c));
  }
  if (left >= 0 && right > left) viewport()->update(QRect(left, 0, right - left, viewport()->height()));
}
