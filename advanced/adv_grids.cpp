// The advanced page's seven map grids: painting every cell (value colours,
// the operating point, switched-off rows, the selection), clicks and drags,
// and the edits by the + and - keys and by the value dialog.
#include <QCheckBox>

#include <algorithm>
#include <cmath>

#include "advanced/adv_page.h"
#include "advanced/adv_rules.h"
#include "layout/widget_layout.h"
#include "link/curve_maps.h"
#include "link/progress.h"
#include "readings/key_filters.h"
#include "readings/modify_value_form.h"
#include "readings/value_actions.h"
#include "widgets/cell_mark.h"

namespace {

// Every handler turns its sender into a grid and looks up that grid's bindings in `s`; a grid
// without an entry is ignored. Painting takes a cell's text from the grid but its colour from the
// bound value, then lays the live mark and selection frame on top. Key and dialog edits turn the
// selected columns into points and end in apply_to_columns(), with vector 0 for a curve and the
// grid row as id otherwise. Columns count from 0 and points from 1, so each crossing between them
// adds or takes away one.
TStringGrid* grid_of(QObject* sender) { return qobject_cast<TStringGrid*>(sender); }

// A value too wide for its cell shows as the out-of-range mark. Gives the
// pixels its glyphs cover.
QRect draw_text(TCanvas* c, const TRect& rect, const QString& value) {
  const QString text = c->fittingText(value, rect.width());
  // The size is measured on the fitted text, which may differ from `value`. In a cell from 10 to
  // 50, text 20 wide starts at (10 + 50 - 20) / 2 = 20, leaving 10 on both sides.
  const int x = (rect.left + rect.right - c->textWidth(text)) / 2;
  const int y = (rect.top + rect.bottom - c->textHeight(text)) / 2;
  c->textOut(x, y, text);
  return text_ink(*c, x, y, text);
}

// The option and the editor mode change together; turning editing off clears only the goEditing
// bit and keeps the grid's other options.
void set_editing(TStringGrid* grid, bool on) {
  grid->setOptions(on ? grid->options() | goEditing : grid->options() & ~TGridOptions{goEditing});
  grid->setEditorMode(on);
}

}  // namespace

// The frame spans the whole selection whichever cell is being painted. The caller supplies its top
// and bottom rows, because a curve frames its real selection while a vector grid frames just the
// current row.
void adv_page_t::draw_outlines(TStringGrid* grid, std::int32_t col, const TRect& rect, const QRect& ink,
                               TGridDrawState st, std::int32_t op_col, std::int32_t sel_top, std::int32_t sel_bottom,
                               tcolor cell) {
  TCanvas* c = grid->canvas();
  const adv::outline_t o = adv::outline_of(grid_outline_width(grid));
  // The live frame stays clear of the digits: a small cell narrows it.
  if (col == op_col) draw_cell_mark(*c, rect, ink, o.width, live_mark_color(cell));
  const int d = o.inset - 1;
  // With a solid brush the rectangle would fill its inside and cover the digits already drawn. The
  // caller's brush style is put back at the end.
  const TBrushStyle kept = c->brushStyle();
  c->setBrushStyle(TBrushStyle::bsClear);
  if (st & (gdSelected | gdFocused)) {
    const TGridRect sel = grid->selection();
    const TRect a = grid->cellRect(sel.left, sel_top);
    const TRect b = grid->cellRect(sel.right, sel_bottom);
    c->setPenColor(clActiveCaption);
    c->setPenWidth(o.selection_width);
    c->rectangle(a.left + d, a.top + d, b.right - d, b.bottom - d);
  }
  c->setBrushStyle(kept);
}

// The order of painting matters: the background goes first, then the text, whose covered pixels
// are needed to fit the live mark, and the outlines last so that nothing paints over them.
void adv_page_t::StringGridAdv1DDrawCell(QObject* sender, std::int32_t col, std::int32_t row, const TRect& rect,
                                         TGridDrawState st) {
  TStringGrid* grid = grid_of(sender);
  const adv::map_data_t* d = grid ? adv::find_in(s.data_1d, grid) : nullptr;
  if (!d) return;
  const bool on = d->on(0);
  TCanvas* c = grid->canvas();
  c->setFont(grid->font());
  c->setPenStyle(TPenStyle::psSolid);
  c->setBrushStyle(TBrushStyle::bsSolid);
  const QString text = grid->cells(col, row);
  // Fixed cells show the row's state by font colour alone and never get a value colour or an
  // outline.
  if (st & gdFixed) {
    c->setBrushColor(grid->fixedColor());
    c->setFontColor(on ? clMaroon : clGray);
    c->fillRect(rect);
    draw_text(c, rect, text);
    return;
  }
  const auto* op = adv::find_in(s.op_point_1d, grid);
  // The cast comes before the subtraction, so point 0, meaning none, becomes -1 and matches no
  // column. Point 5 gives column 4.
  const std::int32_t op_col = op ? static_cast<std::int32_t>(op->point) - 1 : -1;
  // Only value cells of a switched-on curve are coloured; the axis row and a switched-off curve
  // stay white. The font colour below depends on this result, so it has to be worked out first.
  const tcolor cell =
      row != 0 && on ? drv::cell_color(adv::colour_argument(d->value_get(static_cast<unsigned>(col) + 1, 0), d->integer))
                     : clWhite;
  c->setFontColor(!on ? clSilver : (col == op_col && row != 0 ? live_mark_color(cell) : clWindowText));
  c->setBrushColor(cell);
  c->setPenColor(clBlack);
  c->setPenWidth(1);
  c->fillRect(rect);
  const QRect ink = draw_text(c, rect, text);
  if (row == 0 || !on) return;
  const TGridRect sel = grid->selection();
  draw_outlines(grid, col, rect, ink, st, op_col, sel.top, sel.bottom, cell);
}

void adv_page_t::StringGridAdv15DrawCell(QObject* sender, std::int32_t col, std::int32_t row, const TRect& rect,
                                         TGridDrawState st) {
  TStringGrid* grid = grid_of(sender);
  auto* rows = grid ? adv::find_in(s.data_2d, grid) : nullptr;
  if (!rows) return;
  TCanvas* c = grid->canvas();
  c->setFont(grid->font());
  c->setPenStyle(TPenStyle::psSolid);
  c->setBrushStyle(TBrushStyle::bsSolid);
  const QString text = grid->cells(col, row);
  // The axis row belongs to no vector, so it is drawn before any binding is looked up and looks
  // the same whether the vectors are on or off. When it is not fixed it gets a white background
  // like an ordinary cell.
  if (row == 0) {
    const bool fixed = (st & gdFixed) != 0;
    c->setBrushColor(fixed ? grid->fixedColor() : clWhite);
    c->setFontColor(fixed ? clMaroon : clWindowText);
    c->fillRect(rect);
    draw_text(c, rect, text);
    return;
  }
  const adv::map_data_t* d = adv::find_in(*rows, static_cast<unsigned>(row));
  // A row without a binding counts as off, and the later value_get() relies on that: it runs only
  // when `on` is true, which proves `d` is not null.
  const bool on = d && d->on(static_cast<unsigned>(row));
  const auto* op = adv::find_in(s.op_point_2d, grid);
  const std::int32_t op_col = op ? static_cast<std::int32_t>(op->point) - 1 : -1;
  const tcolor cell = on ? drv::cell_color(adv::colour_argument(
                                d->value_get(static_cast<unsigned>(col) + 1, static_cast<unsigned>(row)), d->integer))
                          : clWhite;
  c->setFontColor(!on ? clSilver : (col == op_col ? live_mark_color(cell) : clWindowText));
  c->setBrushColor(cell);
  c->setPenColor(clBlack);
  c->setPenWidth(1);
  c->fillRect(rect);
  const QRect ink = draw_text(c, rect, text);
  if (!on) return;
  // Both bounds are the current row, matching the edits, which reach only that vector even if the
  // selection covers more rows.
  draw_outlines(grid, col, rect, ink, st, op_col, grid->row(), grid->row(), cell);
}

void adv_page_t::StringGridAdv1DClick(QObject* sender) {
  if (TStringGrid* grid = grid_of(sender)) set_editing(grid, false);
}

void adv_page_t::StringGridAdv15Click(QObject* sender) {
  TStringGrid* grid = grid_of(sender);
  const adv::char_pt_t* cp = grid ? adv::find_in(s.char_pts, grid) : nullptr;
  if (!cp) return;
  // Typing into cells is allowed only on the axis row and only in axis-only mode; a click anywhere
  // else closes the editor.
  set_editing(grid, (cp->flags & adv::char_flag::axis_only) && grid->row() == 0);
}

// A left press only records where a drag begins. A right press moves the selection to the cell
// under the pointer, as long as it is not a fixed row.
void adv_page_t::StringGridAdvMouseDown(QObject* sender, TMouseButton button, int x, int y) {
  TStringGrid* grid = grid_of(sender);
  if (!grid) return;
  if (button == TMouseButton::mbLeft) {
    s.drag_flags |= 1;
    grid->mouseToCell(x, y, s.drag_col, s.drag_row);
  } else if (button == TMouseButton::mbRight) {
    std::int32_t c = -1, r = -1;
    grid->mouseToCell(x, y, c, r);
    if (c < 0 || r < 0 || r < grid->fixedRows()) return;  // outside every cell: the selection stays valid
    grid->setCol(c);
    grid->setRow(r);
    // The selection shrinks to this one cell, so an edit that follows touches one column, not an
    // earlier range.
    grid->setSelection({c, r, c, r});
  }
}

void adv_page_t::StringGridAdvMouseMove(QObject* sender, int x, int y) {
  TStringGrid* grid = grid_of(sender);
  if (!grid || !(s.drag_flags & 1)) return;
  std::int32_t c = -1, r = -1;
  grid->mouseToCell(x, y, c, r);
  // Movement inside the same cell cannot change the selection, so the grid is redrawn only when
  // the pointer enters another cell.
  if (c == s.drag_col && r == s.drag_row) return;
  s.drag_col = c;
  s.drag_row = r;
  grid->invalidate();  // every selected cell redraws its part of the frame
}

void adv_page_t::StringGridAdvMouseUp() { s.drag_flags &= static_cast<std::uint8_t>(~1u); }

// Keys for which key_amount() gives nothing are ignored. With columns 2 to 4 selected, the amount
// is added to points 3 to 5.
void adv_page_t::key_edit(TStringGrid* grid, std::uint32_t vector, const adv::map_data_t& d, std::uint16_t key,
                          TShiftState shift) {
  const auto amount = adv::key_amount(key, (shift & ssShift) != 0, d.step, d.shift_step);
  if (!amount) return;
  const TGridRect sel = grid->selection();
  apply_to_columns(grid, vector, sel.left + 1, sel.right + 1, *amount, nullptr, false, false, true);
}

void adv_page_t::StringGridAdv1DKeyUp(QObject* sender, std::uint16_t key, TShiftState shift) {
  TStringGrid* grid = grid_of(sender);
  const adv::map_data_t* d = grid ? adv::find_in(s.data_1d, grid) : nullptr;
  if (d) key_edit(grid, 0, *d, key, shift);
}

void adv_page_t::StringGridAdv15KeyUp(QObject* sender, std::uint16_t key, TShiftState shift) {
  TStringGrid* grid = grid_of(sender);
  const adv::char_pt_t* cp = grid ? adv::find_in(s.char_pts, grid) : nullptr;
  auto* rows = grid ? adv::find_in(s.data_2d, grid) : nullptr;
  // Keys edit vector values only, so axis-only mode and the axis row are turned away before the
  // row number is used as an id.
  if (!cp || !rows || (cp->flags & adv::char_flag::axis_only) || grid->row() == 0) return;
  const auto id = static_cast<unsigned>(grid->row());
  const adv::map_data_t* d = adv::find_in(*rows, id);
  if (!d || !d->on(id)) return;
  key_edit(grid, id, *d, key, shift);
}

void adv_page_t::StringGridAdv1DKeyPress(QObject* sender, char16_t& key) {
  TStringGrid* grid = grid_of(sender);
  const adv::map_data_t* d = grid ? adv::find_in(s.data_1d, grid) : nullptr;
  // 13 is the carriage return that Enter sends; other characters pass through unchanged.
  if (!d || key != 13) return;
  dialog_edit(grid, 0, *d);
}

void adv_page_t::StringGridAdv15KeyPress(QObject* sender, char16_t& key) {
  TStringGrid* grid = grid_of(sender);
  const adv::char_pt_t* cp = grid ? adv::find_in(s.char_pts, grid) : nullptr;
  auto* rows = grid ? adv::find_in(s.data_2d, grid) : nullptr;
  if (!cp || !rows) return;
  // In this mode typed characters belong to the cell editor. The filter gets `key` by reference
  // and can alter it, and the return keeps Enter from opening the value dialog.
  if (cp->flags & adv::char_flag::axis_only) {
    if (QLineEdit* editor = grid_inplace_editor(grid)) key_filter_udouble(editor, key);
    return;
  }
  if (grid->row() == 0) return;
  const auto id = static_cast<unsigned>(grid->row());
  const adv::map_data_t* d = adv::find_in(*rows, id);
  if (!d || !d->on(id) || key != 13) return;
  dialog_edit(grid, id, *d);
}

void adv_page_t::dialog_edit(TStringGrid* grid, std::uint32_t vector, const adv::map_data_t& d) {
  TModifyValueForm* form = modify_value_form();
  if (!form) return;
  // A row marked `integer` refuses fractions in the dialog, including the percent vector whose
  // functions take doubles.
  form->set_input_rules(!d.integer, d.cell_format, d.min_val, d.max_val);
  form->set_value(0);
  // A result of 1 is the dialog's OK; any other leaves the values as they were.
  if (hooks.show_modal(form) != 1) return;
  // The dialog's loop ran the window meanwhile: everything is read afresh.
  const auto typed = form->try_get_value();
  if (!typed) return;
  long double v = *typed;
  const TGridRect sel = grid->selection();
  // The selection is read after the dialog closes, since it may have changed while the dialog was
  // open.
  const std::int32_t left = sel.left + 1, right = sel.right + 1;
  const std::int32_t action = form->get_action();
  if (action == value_set_to) {
    apply_to_columns(grid, vector, left, right, v, nullptr, true, false, true);
    return;
  }
  // This test follows the set action on purpose: setting cells to 0 is a real edit, while adding 0
  // or changing by 0 percent would send writes that alter nothing.
  if (std::fabs(v) < adv::dead_band) return;
  if (action == value_add_sub) {
    if (!form->CheckBoxModifyNeighbours->isChecked()) {
      apply_to_columns(grid, vector, left, right, v, nullptr, false, false, true);
      return;
    }
    // One progress run covers all the writes of the spread, so it is started here with their
    // total, and each call below passes false as its last argument. The total and the list of
    // writes must be computed from the same range and amount.
    drv::progress_start(0, adv::spread_progress_max(left, right, v, d.integer, grid->colCount()));
    for (const adv::spread_write_t& w : adv::spread_writes(left, right, v, d.integer))
      apply_to_columns(grid, vector, w.first, w.last, w.amount, nullptr, false, w.ends_only, false);
    return;
  }
  if (action == value_add_sub_percent) {
    const long double f = v * adv::percent_factor;
    // The clamp keeps a negative column count from turning into a huge unsigned size.
    std::vector<long double> values(static_cast<std::size_t>(std::max(grid->colCount(), 0)));
    // New values are computed for every column, not just the selected ones, so the list can be
    // indexed by grid column. All are read before the first write, so no result builds on a value
    // already changed.
    for (std::size_t c = 0; c < values.size(); ++c)
      values[c] = adv::percent_value(d.value_get(static_cast<unsigned>(c) + 1, vector), d.integer, f);
    // The amount is 0 because the list carries finished values, and they are set, not added.
    apply_to_columns(grid, vector, left, right, 0, &values, true, false, true);
  }
}
