#include "widgets/string_grid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

#include "widgets/popup_menu.h"

namespace {

constexpr tcolor fixed_line_color = clBlack;
constexpr tcolor body_line_color = clSilver;

}  // namespace

// ---------------------------------------------------------------------------
// In-place editor

TInplaceEdit::TInplaceEdit(TStringGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
  setFrame(false);
  setObjectName("InplaceEdit");
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (grid_->handle_key_down(e, true)) {
    e->accept();
    return;
  }
  const char16_t typed = typed_char(e);
  if (typed != 0) {
    const char16_t key = grid_->handle_key_press(typed);
    if (key == 0) {
      e->accept();
      return;
    }
    if (key != typed) {
      insert(QString(QChar(key)));
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
  // A key the editor does not use (a modifier alone, Escape ...) ends here:
  // passed up, it would reach the grid, which hands an open editor's keys
  // back to the editor.
  e->accept();
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) grid_->handle_key_up(e);
  QLineEdit::keyReleaseEvent(e);
  e->accept();  // the grid reported it already
}

// ---------------------------------------------------------------------------
// Grid: model

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setFocusProxy(this);
  viewport()->setAutoFillBackground(false);
  resize_cells();
  update_scroll_bars();
}

TStringGrid::~TStringGrid() = default;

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
  if (editor_mode_ && editor_ && col == cur_col_ && row == cur_row_ && editor_->text() != text) {
    setting_editor_text_ = true;
    editor_->setText(text);
    setting_editor_text_ = false;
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
  normalise();
}

std::int32_t TStringGrid::colWidths(std::int32_t col) const {
  return col >= 0 && col < col_count_ ? col_widths_[static_cast<std::size_t>(col)] : 0;
}

void TStringGrid::setColWidths(std::int32_t col, std::int32_t w) {
  if (col < 0 || col >= col_count_) return;
  col_widths_[static_cast<std::size_t>(col)] = std::max<std::int32_t>(w, 0);
  normalise();
}

std::int32_t TStringGrid::rowHeights(std::int32_t row) const {
  return row >= 0 && row < row_count_ ? row_heights_[static_cast<std::size_t>(row)] : 0;
}

void TStringGrid::setRowHeights(std::int32_t row, std::int32_t h) {
  if (row < 0 || row >= row_count_) return;
  row_heights_[static_cast<std::size_t>(row)] = std::max<std::int32_t>(h, 0);
  normalise();
}

void TStringGrid::setGridLineWidth(std::int32_t w) {
  grid_line_width_ = std::max<std::int32_t>(w, 0);
  normalise();
}

void TStringGrid::setColor(tcolor c) {
  color_ = c;
  invalidate();
}

void TStringGrid::setFixedColor(tcolor c) {
  fixed_color_ = c;
  invalidate();
}

void TStringGrid::setOptions(TGridOptions o) {
  options_ = o;
  if (!(o & goEditing) && editor_mode_) hide_editor();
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
  ensure_visible(anchor_col_, anchor_row_);
  invalidate();
}

void TStringGrid::current_moved() {
  ensure_visible(cur_col_, cur_row_);
  if (editor_mode_) {
    if (options_ & goEditing) {
      setting_editor_text_ = true;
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

void TStringGrid::invalidate() { viewport()->update(); }

// ---------------------------------------------------------------------------
// Geometry

std::int32_t TStringGrid::line_after_col(std::int32_t c) const {
  const unsigned flag = c < fixed_cols_ ? goFixedVertLine : goVertLine;
  return options_ & flag ? grid_line_width_ : 0;
}

std::int32_t TStringGrid::line_after_row(std::int32_t r) const {
  const unsigned flag = r < fixed_rows_ ? goFixedHorzLine : goHorzLine;
  return options_ & flag ? grid_line_width_ : 0;
}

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

TRect TStringGrid::cellRect(std::int32_t col, std::int32_t row) const {
  const int x = col_x(col);
  const int y = row_y(row);
  if (x < 0 || y < 0) return TRect{};
  return TRect{x, y, x + col_widths_[static_cast<std::size_t>(col)], y + row_heights_[static_cast<std::size_t>(row)]};
}

void TStringGrid::mouseToCell(int x, int y, std::int32_t& col, std::int32_t& row) const {
  col = row = -1;
  if (x < 0 || y < 0) return;
  // A grid line belongs to the cell before it.
  auto find = [](int pos, std::int32_t fixed, std::int32_t first, std::int32_t count, auto extent) -> std::int32_t {
    int start = 0;
    for (std::int32_t i = 0; i < fixed; ++i) {
      start += extent(i);
      if (pos < start) return i;
    }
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
  top_row_ = std::clamp(top_row_, fixed_rows_, mt);
  left_col_ = std::clamp(left_col_, fixed_cols_, ml);
  QScrollBar* vb = verticalScrollBar();
  QScrollBar* hb = horizontalScrollBar();
  const QSignalBlocker bv(vb), bh(hb);
  vb->setRange(0, mt - fixed_rows_);
  vb->setValue(top_row_ - fixed_rows_);
  hb->setRange(0, ml - fixed_cols_);
  hb->setValue(left_col_ - fixed_cols_);
}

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

void TStringGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  update_scroll_bars();
  place_editor();
}

// ---------------------------------------------------------------------------
// Editor

void TStringGrid::setEditorMode(bool on) {
  if (on)
    show_editor(true);
  else
    hide_editor();
}

void TStringGrid::show_editor(bool select_all) {
  if (!(options_ & goEditing)) return;
  if (!editor_) {
    editor_ = new TInplaceEdit(this);
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_text_edited(t); });
  }
  const bool focus = has_focus_inside();
  editor_->setFont(font());
  setting_editor_text_ = true;
  if (!editor_mode_ || editor_->text() != cells(cur_col_, cur_row_)) editor_->setText(cells(cur_col_, cur_row_));
  if (select_all) editor_->selectAll();
  setting_editor_text_ = false;
  editor_mode_ = true;
  place_editor();
  if (focus) editor_->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::hide_editor() {
  editor_mode_ = false;
  if (!editor_) return;
  const bool had_focus = editor_->hasFocus();
  editor_->hide();
  if (had_focus) setFocus(Qt::OtherFocusReason);
  invalidate();
}

void TStringGrid::place_editor() {
  if (!editor_ || !editor_mode_) return;
  const TRect r = cellRect(cur_col_, cur_row_);
  if (r.empty()) {
    editor_->hide();
    return;
  }
  editor_->setGeometry(r.to_qrect());
  editor_->show();
}

void TStringGrid::editor_text_edited(const QString& text) {
  if (setting_editor_text_) return;
  texts_[static_cast<std::size_t>(cur_row_)][static_cast<std::size_t>(cur_col_)] = text;
  if (onSetEditText) onSetEditText(this, cur_col_, cur_row_, text);
}

bool TStringGrid::has_focus_inside() const {
  return hasFocus() || viewport()->hasFocus() || (editor_ && editor_->hasFocus());
}

// ---------------------------------------------------------------------------
// Keys

bool TStringGrid::handle_key_down(QKeyEvent* e, bool from_editor) {
  const std::uint16_t code = windows_vk(e);
  std::uint16_t vk = code;
  const TShiftState shift = shift_state(e->modifiers());
  if (onKeyDown) onKeyDown(this, vk, shift);
  if (vk == 0) return code != 0;  // consumed by the handler

  std::int32_t c = (shift & ssShift) ? anchor_col_ : cur_col_;
  std::int32_t r = (shift & ssShift) ? anchor_row_ : cur_row_;
  const std::int32_t page = std::max<std::int32_t>(1, max_top_row() == fixed_rows_ ? row_count_ : 10);
  switch (vk) {
    case 38: --r; break;                                     // up
    case 40: ++r; break;                                     // down
    case 33: r -= page; break;                               // page up
    case 34: r += page; break;                               // page down
    case 37: if (from_editor) return false; --c; break;      // left
    case 39: if (from_editor) return false; ++c; break;      // right
    case 36:                                                 // home
      if (from_editor) return false;
      c = fixed_cols_;
      if (shift & ssCtrl) r = fixed_rows_;
      break;
    case 35:                                                 // end
      if (from_editor) return false;
      c = col_count_ - 1;
      if (shift & ssCtrl) r = row_count_ - 1;
      break;
    case 113:                                                // F2
      if (from_editor || !(options_ & goEditing)) return false;
      show_editor(false);
      return true;
    default:
      return false;
  }
  c = std::clamp(c, fixed_cols_, col_count_ - 1);
  r = std::clamp(r, fixed_rows_, row_count_ - 1);
  if ((shift & ssShift) && (options_ & goRangeSelect)) {
    move_anchor(c, r);
  } else if (c != cur_col_ || r != cur_row_) {
    move_current(c, r);
    if (onClick) onClick(this);
  }
  return true;
}

char16_t TStringGrid::handle_key_press(char16_t key) {
  if (onKeyPress) onKeyPress(this, key);
  if (key == 0) return 0;
  if ((options_ & goEditing) && key == 13) {
    if (editor_mode_)
      hide_editor();
    else
      show_editor(true);
    return 0;
  }
  return key;
}

void TStringGrid::handle_key_up(QKeyEvent* e) {
  std::uint16_t vk = windows_vk(e);
  if (onKeyUp) onKeyUp(this, vk, shift_state(e->modifiers()));
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
  if (editor_mode_ && editor_ && !editor_->isHidden()) {
    // The editor is open but the grid holds the focus: the key is the editor's.
    editor_->setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(editor_, e);
    return;
  }
  if (handle_key_down(e, false)) {
    e->accept();
    return;
  }
  const char16_t typed = typed_char(e);
  if (typed == 0 || typed == 27 || typed == 9) {
    e->ignore();
    return;
  }
  if ((options_ & goEditing) && (typed == 8 || (typed >= 32 && typed != 127)) && !editor_mode_) {
    // Typing on the grid opens the editor and types into it.
    show_editor(true);
    if (!editor_mode_) return;
    const char16_t key = handle_key_press(typed);
    if (key == 8)
      editor_->backspace();
    else if (key != 0)
      editor_->insert(QString(QChar(key)));
    e->accept();
    return;
  }
  handle_key_press(typed);
  e->accept();
}

void TStringGrid::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) handle_key_up(e);
  e->accept();
}

// ---------------------------------------------------------------------------
// Mouse

void TStringGrid::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  const int x = static_cast<int>(e->position().x());
  const int y = static_cast<int>(e->position().y());
  TShiftState shift = shift_state(e->modifiers(), e->buttons());
  TMouseButton button = TMouseButton::mbMiddle;
  if (e->button() == Qt::LeftButton) button = TMouseButton::mbLeft;
  if (e->button() == Qt::RightButton) button = TMouseButton::mbRight;
  if (e->type() == QEvent::MouseButtonDblClick) shift |= ssDouble;

  if (button == TMouseButton::mbLeft) {
    std::int32_t c, r;
    mouseToCell(x, y, c, r);
    if (c >= fixed_cols_ && r >= fixed_rows_) {
      if (options_ & goEditing) {
        if (c == cur_col_ && r == cur_row_)
          show_editor(true);
        else
          move_current(c, r);
        if (onClick) onClick(this);
      } else {
        selecting_ = true;
        if (shift & ssShift)
          move_anchor(c, r);
        else
          move_current(c, r);
      }
    }
  }
  if (onMouseDown) onMouseDown(this, button, shift, x, y);
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TStringGrid::mouseMoveEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  const int y = static_cast<int>(e->position().y());
  if (selecting_ && (e->buttons() & Qt::LeftButton)) {
    std::int32_t c, r;
    mouseToCell(x, y, c, r);
    if (c >= fixed_cols_ && r >= fixed_rows_ && (c != anchor_col_ || r != anchor_row_)) move_anchor(c, r);
  }
  if (onMouseMove) onMouseMove(this, shift_state(e->modifiers(), e->buttons()), x, y);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  const int y = static_cast<int>(e->position().y());
  const TShiftState shift = shift_state(e->modifiers(), e->buttons());
  TMouseButton button = TMouseButton::mbMiddle;
  if (e->button() == Qt::LeftButton) button = TMouseButton::mbLeft;
  if (e->button() == Qt::RightButton) button = TMouseButton::mbRight;
  if (button == TMouseButton::mbLeft && selecting_) {
    std::int32_t c, r;
    mouseToCell(x, y, c, r);
    if (c >= fixed_cols_ && r >= fixed_rows_ && (c != anchor_col_ || r != anchor_row_)) move_anchor(c, r);
    selecting_ = false;
    if (onClick) onClick(this);
  }
  if (onMouseUp) onMouseUp(this, button, shift, x, y);
  if (button == TMouseButton::mbRight && popup_) popup_->popupFor(this, viewport()->mapToGlobal(QPoint(x, y)));
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* e) {
  // The mouse opens the menu on the right button's release.
  if (e->reason() != QContextMenuEvent::Mouse && popup_) {
    const TRect r = cellRect(cur_col_, cur_row_);
    const QPoint at = r.empty() ? QPoint(0, 0) : QPoint(r.left + r.width() / 2, r.top + r.height() / 2);
    popup_->popupFor(this, viewport()->mapToGlobal(at));
  }
  e->accept();
}

void TStringGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  invalidate();
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  invalidate();
}

// ---------------------------------------------------------------------------
// Painting

void TStringGrid::paint_cell(std::int32_t c, std::int32_t r, const TRect& rect) {
  TGridDrawState state = 0;
  if (c < fixed_cols_ || r < fixed_rows_) {
    state = gdFixed;
  } else {
    const bool focused = has_focus_inside() && c == cur_col_ && r == cur_row_;
    if (focused) state |= gdFocused;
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
    p->setClipRect(rect.to_qrect(), Qt::IntersectClip);
    canvas_.textOut(rect.left + 2, rect.top + 2, cells(c, r));
    p->restore();
  }
  if (onDrawCell) onDrawCell(this, c, r, rect, state);
  if (default_drawing_ && (state & gdFocused) && !editor_mode_) {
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

void TStringGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), to_qcolor(color_));
  canvas_.begin(&p);
  canvas_.setFont(font());
  canvas_.setBrushStyle(TBrushStyle::bsSolid);
  canvas_.setBrushColor(color_);

  // Visible columns and rows in drawing order: fixed ones first.
  std::vector<std::int32_t> cols, rows;
  for (std::int32_t c = 0; c < col_count_; ++c)
    if ((c < fixed_cols_ || c >= left_col_) && col_x(c) >= 0) cols.push_back(c);
  for (std::int32_t r = 0; r < row_count_; ++r)
    if ((r < fixed_rows_ || r >= top_row_) && row_y(r) >= 0) rows.push_back(r);

  // Grid lines first; the cells are drawn over everything else.
  int right_end = 0, bottom_end = 0;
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
    p.fillRect(QRect(0, y, right_end, lw), to_qcolor(r < fixed_rows_ ? fixed_line_color : body_line_color));
  }

  const QRect dirty = e->rect();
  auto draw_area = [&](bool fixed_rows_pass, bool fixed_cols_pass) {
    for (const std::int32_t r : rows) {
      if ((r < fixed_rows_) != fixed_rows_pass) continue;
      for (const std::int32_t c : cols) {
        if ((c < fixed_cols_) != fixed_cols_pass) continue;
        const TRect rect = cellRect(c, r);
        if (rect.empty() || !dirty.intersects(rect.to_qrect())) continue;
        paint_cell(c, r, rect);
      }
    }
  };
  draw_area(true, true);
  draw_area(true, false);
  draw_area(false, true);
  draw_area(false, false);
  canvas_.end();
}
