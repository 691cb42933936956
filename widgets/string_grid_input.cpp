// What the string grid does with the keyboard and the mouse, and its
// in-place editor.
#include "widgets/string_grid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "widgets/popup_menu.h"

// ---------------------------------------------------------------------------
// In-place editor

TInplaceEdit::TInplaceEdit(TStringGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
  setFrame(false);
  setObjectName("InplaceEdit");
}

// A key is offered in turn to the line edit if is_reading_key claims it, to Escape, to the grid's
// key handling, to the character handler, and last to the line edit again. The first to use it
// ends the chain.
void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  if (is_reading_key(e)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    grid_->cancel_edit();
    return;
  }
  // Passing true makes the grid leave Left, Right, Home and End alone, so they move the caret,
  // while Up, Down and the page keys still change the row.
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
    // The handler swapped the character, say a comma for a point. The event still carries the old
    // one, so the new one is inserted directly instead of passing the event on.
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
  // A held key sends releases between its repeats; only the real one is reported.
  if (!e->isAutoRepeat()) grid_->handle_key_up(e);
  QLineEdit::keyReleaseEvent(e);
  e->accept();  // the grid reported it already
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
  // Without goEditing the call does nothing, so editor_mode_ stays off.
  if (!(options_ & goEditing)) return;
  // The editor is made on first use and then kept, so the signal is connected just once.
  if (!editor_) {
    editor_ = new TInplaceEdit(this);
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_text_edited(t); });
  }
  // The editor takes the focus only if the grid already had it, so opening it from code does not
  // pull the focus from another control.
  const bool focus = has_focus_inside();
  editor_->setFont(font());
  setting_editor_text_ = true;
  // The text to go back to is taken only when the editor opens. A second call while it is open, as
  // from a click on the same cell, must not replace it with half-edited text.
  if (!editor_mode_) edit_start_text_ = cells(cur_col_, cur_row_);
  // Setting the text again would lose the caret position and the undo history, so equal text in an
  // open editor is left alone.
  if (!editor_mode_ || editor_->text() != cells(cur_col_, cur_row_)) editor_->setText(cells(cur_col_, cur_row_));
  if (select_all) editor_->selectAll();
  setting_editor_text_ = false;
  editor_mode_ = true;
  place_editor();
  if (focus) editor_->setFocus(Qt::OtherFocusReason);
}

// Edits go into the cell as they are typed, so giving up means writing the starting text back and
// telling onSetEditText, which has heard of each edit. The editor's own text may stay stale:
// show_editor reloads it when it next opens.
void TStringGrid::cancel_edit() {
  if (!editor_mode_ || !editor_) return;
  if (cells(cur_col_, cur_row_) != edit_start_text_) {
    texts_[static_cast<std::size_t>(cur_row_)][static_cast<std::size_t>(cur_col_)] = edit_start_text_;
    if (onSetEditText) onSetEditText(this, cur_col_, cur_row_, edit_start_text_);
  }
  hide_editor();
}

void TStringGrid::hide_editor() {
  editor_mode_ = false;
  if (!editor_) return;
  // Has to be read before hide(), since a hidden widget loses the focus. Handing it to the grid
  // keeps the keyboard working there.
  const bool had_focus = editor_->hasFocus();
  editor_->hide();
  if (had_focus) setFocus(Qt::OtherFocusReason);
  invalidate();
}

void TStringGrid::place_editor() {
  if (!editor_ || !editor_mode_) return;
  const TRect r = cellRect(cur_col_, cur_row_);
  // The cell is scrolled out of view. Only the widget is hidden and editor_mode_ stays on, so the
  // editor returns when the cell does.
  if (r.empty()) {
    editor_->hide();
    return;
  }
  editor_->setGeometry(r.to_qrect());
  editor_->show();
}

// Stores every edit at once, so cells() is current while the editor is open and closing it needs
// no commit step.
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
  // The original code is kept beside vk because the handler may change vk. Setting it to 0
  // consumes the key, while a key that had no code to begin with returns false and goes on to the
  // character handling. Another value makes the switch act on that key instead.
  const std::uint16_t code = windows_vk(e);
  std::uint16_t vk = code;
  const TShiftState shift = shift_state(e->modifiers());
  if (onKeyDown) onKeyDown(this, vk, shift);
  if (vk == 0) return code != 0;  // consumed by the handler

  // With Shift held the step counts from the anchor, so repeated presses go on from where the last
  // one ended.
  std::int32_t c = (shift & ssShift) ? anchor_col_ : cur_col_;
  std::int32_t r = (shift & ssShift) ? anchor_row_ : cur_row_;
  // If all rows fit, a page is the whole row count and the clamp below turns it into a jump to the
  // first or last row; otherwise it is 10 rows.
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
      // An open editor keeps F2 for itself. On the grid it opens the editor without selecting the
      // text, so typing adds to it instead of replacing it.
      if (from_editor || !(options_ & goEditing)) return false;
      show_editor(false);
      return true;
    default:
      return false;
  }
  // Keys stop at the edges and never enter the fixed cells: with 50 rows, page down from row 45
  // gives 55 and lands on 49. The key counts as used even if nothing moved.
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

// Returns the character still to be typed, or 0 if it is used up. onKeyPress sees it first and may
// change it; then, with goEditing, Enter (13) opens or closes the editor.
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
  // Keys without a character, Escape (27) and Tab (9) are ignored, so that Qt passes them on to
  // the parent widget.
  if (typed == 0 || typed == 27 || typed == 9) {
    e->ignore();
    return;
  }
  // Takes Backspace (8) and printable characters, but not 127. Enter is left out here and reaches
  // handle_key_press below, which opens the editor.
  if ((options_ & goEditing) && (typed == 8 || (typed >= 32 && typed != 127)) && !editor_mode_) {
    // Typing on the grid opens the editor and types into it.
    show_editor(true);
    if (!editor_mode_) return;
    const char16_t key = handle_key_press(typed);
    // show_editor selected the whole text, so the first character replaces it: typing x on a cell
    // with abc leaves x, and Backspace empties it.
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
  // Comes first so that show_editor finds the focus inside the grid and hands it to the editor.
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
    // A miss gives -1, which fails here just as a fixed cell does.
    if (c >= fixed_cols_ && r >= fixed_rows_) {
      // In an editing grid the first click selects the cell and a second one on it opens the
      // editor, with onClick sent on the press. Otherwise the press starts a drag, and onClick
      // waits for the release.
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
    // Moves come for every few pixels, so the anchor is moved only when the pointer reaches
    // another cell. Outside the body cells it stays where it was.
    if (c >= fixed_cols_ && r >= fixed_rows_ && (c != anchor_col_ || r != anchor_row_)) move_anchor(c, r);
  }
  if (onMouseMove) onMouseMove(this, shift_state(e->modifiers(), e->buttons()), x, y);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x());
  const int y = static_cast<int>(e->position().y());
  // On a release Qt's buttons() no longer holds the button let go; that one is passed on
  // separately.
  const TShiftState shift = shift_state(e->modifiers(), e->buttons());
  TMouseButton button = TMouseButton::mbMiddle;
  if (e->button() == Qt::LeftButton) button = TMouseButton::mbLeft;
  if (e->button() == Qt::RightButton) button = TMouseButton::mbRight;
  if (button == TMouseButton::mbLeft && selecting_) {
    // The release can come at a point no move event reported, so the anchor is brought up to date
    // before onClick.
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
    // Opened from the keyboard, the menu appears at the middle of the current cell, or at the
    // viewport's corner if that cell is out of view.
    const QPoint at = r.empty() ? QPoint(0, 0) : QPoint(r.left + r.width() / 2, r.top + r.height() / 2);
    popup_->popupFor(this, viewport()->mapToGlobal(at));
  }
  e->accept();
}

// Painting depends on the focus, so both gaining and losing it need a repaint.
void TStringGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  invalidate();
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  invalidate();
}
