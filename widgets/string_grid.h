// TStringGrid: the string grid the pages draw themselves, with the class
// library's model of cells, fixed rows and columns, current cell, range
// selection and in-place editor.
//
// Geometry: column c spans colWidths(c) pixels, then a grid line of
// gridLineWidth() pixels (only where the options draw lines: goFixedVertLine
// after fixed columns, goVertLine after the others; rows likewise). Fixed
// columns and rows stay at the left and top; the rest scroll (leftCol(),
// topRow()). cellRect() excludes the grid line and uses TRect's exclusive
// right and bottom. Mouse positions are client (viewport) coordinates.
//
// Counts: setRowCount(n) keeps n >= 1 and lowers fixedRows() to n - 1 when
// needed; setFixedRows() is kept below rowCount() (columns likewise). Texts of
// cells that leave the grid are dropped; new cells are empty. A change of
// fixedRows() or fixedCols() makes the first non-fixed cell current, the
// whole selection, and scrolls home; other count changes only pull the
// current cell and the selection back inside. setDefaultColWidth() /
// setDefaultRowHeight() reset every column width / row height.
//
// Selection: col() and row() are the current cell; the selection is the
// rectangle between it and the anchor. A drag or Shift moves the anchor, so
// the current cell stays where the press was.
//
// Event rules (what raises which event):
//  - Nothing set from code raises an event: counts, texts, sizes, colours,
//    options, setCol(), setRow(), setSelection(), setEditorMode(). They
//    repaint, and a repaint calls onDrawCell for every cell it draws.
//  - onDrawCell(sender, col, row, rect, state) for every cell painted, with
//    gdFixed for fixed cells, gdFocused for the current cell while the grid
//    or its editor has the focus, gdSelected for the other cells of the
//    selection (and for the current cell while the grid is not focused).
//    With defaultDrawing() the grid first fills the cell and writes its text
//    at (left + 2, top + 2); the canvas is not clipped to the cell, and it
//    keeps pen, brush and font from one cell to the next. While the grid
//    has the focus and no editor is open, a dotted frame marks the current
//    cell over whatever drew it, the grid or onDrawCell.
//  - Mouse, left button on a non-fixed cell: without goEditing the press
//    makes the cell current (Shift: moves the anchor there), moving with the
//    button held moves the anchor (goRangeSelect), and the release raises
//    onClick and then onMouseUp. With goEditing the press opens the editor
//    when the cell already is current, else makes it current (an open editor
//    follows), and raises onClick at once; no drag selection. onMouseDown
//    comes after the grid's own press handling, for every button. A press on
//    a fixed cell changes nothing and raises no onClick. A right release
//    raises onMouseUp and then opens popupMenu() for this grid.
//  - Keys while the grid or its editor has the focus: onKeyDown first (the
//    virtual-key code; 0 stops the grid's own handling), then, when the key
//    types a character, onKeyPress (0 swallows it), then on release onKeyUp
//    (auto-repeat releases are not reported, so a held key raises one
//    onKeyUp). Arrows, Home, End, PageUp and PageDown move the current cell
//    (Shift moves the anchor) and raise onClick when the cell changed. With
//    goEditing, Enter that passes onKeyPress opens or closes the editor, and
//    a character typed on the grid opens the editor and goes into it. Keys
//    typed into the editor reach onKeyDown, onKeyPress and onKeyUp of the
//    grid (sender: the grid) before the editor sees them, so a key filter
//    acting on inplaceEditor() sees the text and selection before the key.
//    Select all, copy (is_reading_key) and Escape are the editor's alone.
//  - onSetEditText(sender, col, row, text) after each change the user makes
//    in the editor (Escape's return to the text before the edit included);
//    the cell's text is already updated. setCells() from code
//    raises nothing (an open editor on that cell shows the new text).
#pragma once

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "widgets/canvas.h"
#include "widgets/colors.h"
#include "widgets/events.h"

class TPopupMenu;
class TStringGrid;

// Cell range, all four ends included (the class library's TGridRect).
struct TGridRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool contains(std::int32_t col, std::int32_t row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
  bool operator==(const TGridRect& o) const = default;
};

enum TGridOption : unsigned {
  goFixedVertLine = 1,
  goFixedHorzLine = 2,
  goVertLine = 4,
  goHorzLine = 8,
  goRangeSelect = 16,
  goEditing = 32,
  goDrawFocusSelected = 64,
};
using TGridOptions = unsigned;
inline constexpr TGridOptions default_grid_options =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TDrawCellEvent = std::function<void(QObject* sender, std::int32_t col, std::int32_t row, const TRect& rect,
                                          TGridDrawState state)>;
using TSetEditEvent = std::function<void(QObject* sender, std::int32_t col, std::int32_t row, const QString& text)>;

// The grid's in-place editor: keys go through the grid's key events first.
class TInplaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TInplaceEdit(TStringGrid* grid);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  TStringGrid* grid_;
};

class TStringGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  std::int32_t colCount() const { return col_count_; }
  void setColCount(std::int32_t n);
  std::int32_t rowCount() const { return row_count_; }
  void setRowCount(std::int32_t n);
  std::int32_t fixedCols() const { return fixed_cols_; }
  void setFixedCols(std::int32_t n);
  std::int32_t fixedRows() const { return fixed_rows_; }
  void setFixedRows(std::int32_t n);

  // Empty text outside the grid; writes outside it are ignored.
  QString cells(std::int32_t col, std::int32_t row) const;
  void setCells(std::int32_t col, std::int32_t row, const QString& text);

  std::int32_t defaultColWidth() const { return default_col_width_; }
  void setDefaultColWidth(std::int32_t w);
  std::int32_t defaultRowHeight() const { return default_row_height_; }
  void setDefaultRowHeight(std::int32_t h);
  std::int32_t colWidths(std::int32_t col) const;
  void setColWidths(std::int32_t col, std::int32_t w);
  std::int32_t rowHeights(std::int32_t row) const;
  void setRowHeights(std::int32_t row, std::int32_t h);
  std::int32_t gridLineWidth() const { return grid_line_width_; }
  void setGridLineWidth(std::int32_t w);
  // A column whose texts wrap at word breaks: every row is made as tall as
  // its text there needs (never lower than the default row height), wrapped
  // in the grid's font within wrappedTextRect of its cell; kept so as texts,
  // widths, counts and the font change. -1: none.
  std::int32_t wrappedCol() const { return wrapped_col_; }
  void setWrappedCol(std::int32_t col);
  // Where a wrapped cell's text goes: the cell less a margin at each side.
  static QRect wrappedTextRect(const TRect& cell);
  static constexpr int wrap_flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

  tcolor color() const { return color_; }
  void setColor(tcolor c);
  tcolor fixedColor() const { return fixed_color_; }
  void setFixedColor(tcolor c);
  TGridOptions options() const { return options_; }
  void setOptions(TGridOptions o);
  bool defaultDrawing() const { return default_drawing_; }
  void setDefaultDrawing(bool on);
  TScrollStyle scrollBars() const { return scroll_bars_; }
  void setScrollBars(TScrollStyle s);
  // Single border or none.
  void setBorder(bool on);

  // Current cell and selection.
  std::int32_t col() const { return cur_col_; }
  void setCol(std::int32_t c);
  std::int32_t row() const { return cur_row_; }
  void setRow(std::int32_t r);
  TGridRect selection() const;
  // Anchor at the range's top-left, current cell at its bottom-right.
  void setSelection(const TGridRect& r);
  std::int32_t topRow() const { return top_row_; }
  void setTopRow(std::int32_t r);
  std::int32_t leftCol() const { return left_col_; }
  void setLeftCol(std::int32_t c);

  // The in-place editor over the current cell; shown only with goEditing.
  bool editorMode() const { return editor_mode_; }
  void setEditorMode(bool on);
  // Null until the grid opened its editor the first time.
  QLineEdit* inplaceEditor() const { return editor_; }
  // Escape in the editor: the cell gets back the text it had when the editor
  // opened on it (raising onSetEditText when that changes it), the editor
  // closes and the grid keeps the focus.
  void cancel_edit();

  // The cell's rectangle in client coordinates; empty when it is not shown.
  TRect cellRect(std::int32_t col, std::int32_t row) const;
  // The cell under a client point; -1, -1 outside every cell.
  void mouseToCell(int x, int y, std::int32_t& col, std::int32_t& row) const;

  // The drawing surface of onDrawCell (measures texts at any time).
  TCanvas* canvas() { return &canvas_; }
  TPopupMenu* popupMenu() const { return popup_; }
  void setPopupMenu(TPopupMenu* menu) { popup_ = menu; }
  // Marks the whole grid for repainting.
  void invalidate();
  // Marks the columns first .. last (those in view, all their rows) for
  // repainting.
  void invalidateColumns(std::int32_t first, std::int32_t last);
  // Marks one cell, when in view, for repainting (not the lines around it).
  void invalidateCell(std::int32_t col, std::int32_t row);
  // Marks the cells of column `col` from row `first` to row `last` that are
  // in view for repainting, as one rectangle (with the lines between them).
  void invalidateCells(std::int32_t col, std::int32_t first, std::int32_t last);

  TDrawCellEvent onDrawCell;
  TNotifyEvent onClick;
  TKeyPressEvent onKeyPress;
  TKeyEvent onKeyDown;
  TKeyEvent onKeyUp;
  TMouseEvent onMouseDown;
  TMouseMoveEvent onMouseMove;
  TMouseEvent onMouseUp;
  TSetEditEvent onSetEditText;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  friend class TInplaceEdit;

  // Key handling shared with the editor; returns true when the key was used.
  bool handle_key_down(QKeyEvent* e, bool from_editor);
  // Runs onKeyPress and the grid's own character handling; returns the key
  // as it stands afterwards (0 when swallowed or used by the grid).
  char16_t handle_key_press(char16_t key);
  void handle_key_up(QKeyEvent* e);

  std::int32_t line_after_col(std::int32_t c) const;
  std::int32_t line_after_row(std::int32_t r) const;
  // Client x of a column's left edge, or -1 when the column is not shown.
  int col_x(std::int32_t c) const;
  int row_y(std::int32_t r) const;
  bool has_focus_inside() const;
  void resize_cells();
  void keep_viewport_opaque();
  void normalise();
  // Row heights for the wrapped column's texts (none without one).
  void fit_wrapped_rows();
  int wrapped_row_height(std::int32_t row) const;
  void update_scroll_bars();
  void ensure_visible(std::int32_t c, std::int32_t r);
  std::int32_t max_top_row() const;
  std::int32_t max_left_col() const;
  // Moves the current cell and the anchor to a non-fixed cell.
  void move_current(std::int32_t c, std::int32_t r);
  // Moves the selection's moving end (the anchor); the current cell stays.
  void move_anchor(std::int32_t c, std::int32_t r);
  // Top-left non-fixed cell current, scrolled home (fixed counts changed).
  void initialize();
  void current_moved();
  void show_editor(bool select_all);
  void hide_editor();
  void place_editor();
  void editor_text_edited(const QString& text);
  void paint_cell(std::int32_t c, std::int32_t r, const TRect& rect);

  std::int32_t col_count_ = 5;
  std::int32_t row_count_ = 5;
  std::int32_t wrapped_col_ = -1;
  std::int32_t fixed_cols_ = 1;
  std::int32_t fixed_rows_ = 1;
  std::int32_t default_col_width_ = 64;
  std::int32_t default_row_height_ = 24;
  std::int32_t grid_line_width_ = 1;
  std::vector<std::int32_t> col_widths_;
  std::vector<std::int32_t> row_heights_;
  std::vector<std::vector<QString>> texts_;  // [row][col]
  tcolor color_ = clWindow;
  tcolor fixed_color_ = clBtnFace;
  TGridOptions options_ = default_grid_options;
  bool default_drawing_ = true;
  TScrollStyle scroll_bars_ = TScrollStyle::ssBoth;

  std::int32_t cur_col_ = 1;
  std::int32_t cur_row_ = 1;
  std::int32_t anchor_col_ = 1;
  std::int32_t anchor_row_ = 1;
  std::int32_t top_row_ = 1;
  std::int32_t left_col_ = 1;
  bool selecting_ = false;

  bool editor_mode_ = false;
  TInplaceEdit* editor_ = nullptr;
  bool setting_editor_text_ = false;
  QString edit_start_text_;  // the current cell's text when its edit began

  TCanvas canvas_;
  TPopupMenu* popup_ = nullptr;
};
