// The two temperature correction grids of the sensors sheet: six cells over a
// temperature axis each, a switch, an axis-edit mode and the cells edited by
// keys and the value dialog. Every change goes through the setters and then
// refreshes the grids and curve windows 13 (gas) and 14 (reducer).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <string>

#include "layout/widget_layout.h"
#include "link/curve_maps.h"
#include "link/map_axes.h"
#include "link/progress.h"
#include "params/params_page.h"
#include "params/params_write_rules.h"
#include "platform/float_format.h"
#include "readings/key_filters.h"
#include "readings/modify_value_form.h"
#include "readings/value_actions.h"
#include "widgets/ab_controls.h"
#include "widgets/cell_mark.h"
#include "widgets/colors.h"
#include "widgets/string_grid.h"

namespace {

constexpr tcolor fixed_row_colour = 0xCDC5BE;
// Three sections for positive, negative and zero: 5 reads "+5", -5 reads "-5" and 0 reads "0".
// Axis points and corrections share it.
constexpr const char* cell_format = "+#0;-#0;0";

// What belongs to one of the two maps.
struct temp_side_t {
  TStringGrid* grid;
  // Flags and live cell are references into the page, so a change made through a const temp_side_t
  // still lands in the page's own state.
  std::uint8_t& flags;
  int& live_cell;
  TAbToggleSwitch* toggle;
  QCheckBox* axis_box;
  QGroupBox* group;
  QLabel* degrees;
  QLabel* percent;
  // Marks temp_switch_step as due for this map, as grid_bit does for temp_grid_step; each of these
  // steps clears its own bit when done.
  std::uint32_t switch_bit;
  std::uint32_t grid_bit;
  int curve_mode;
  bool gas;
};

// Built afresh wherever it is needed. The handlers capture the map's id rather than this struct,
// so they pick up the page's pointers as they are when the event comes. The pointers are not
// checked here.
temp_side_t side_of(params_page_t& p, temp_grid_t g) {
  using namespace params_dirty;
  if (g == temp_grid_t::gas)
    return {p.StringGridMapTempGaz, p.gas_grid_flags, p.gas_live_cell, p.AbToggleSwitchTempCorProp,
            p.CheckBoxGazVector, p.GroupBoxAdv3, p.LabelStopnieGaz, p.LabelProcentyGaz, A3, A2, 13, true};
  return {p.StringGridMapTempRed, p.red_grid_flags, p.red_live_cell, p.AbToggleSwitchTempCorRed,
          p.CheckBoxReducerVector, p.GroupBoxAdv4, p.Label3, p.Label2, A1, A0, 14, false};
}

bool map_on(bool gas) { return gas ? drv::get_gas_temp_correction_on() : drv::get_reducer_temp_correction_on(); }
std::int32_t axis_point(bool gas, unsigned i) { return gas ? drv::get_gas_temp_axis(i) : drv::get_reducer_temp_axis(i); }
std::int32_t correction(bool gas, unsigned i) {
  return gas ? drv::get_gas_temp_correction(i) : drv::get_reducer_temp_correction(i);
}

QString cell_text(std::int32_t v) { return QString::fromStdString(platform::format_float(cell_format, v)); }

void tell_curve(const params_page_hooks_t& hooks, int mode, map2d_dirty::request_t request) {
  if (hooks.curve_window) hooks.curve_window(mode, request);
}

void show_corrections(TStringGrid* grid, bool gas) {
  // Corrections count from 1 and grid columns from 0. Row 1 holds the corrections, row 0 the axis.
  for (unsigned i = 1; i <= 6; ++i) grid->setCells(static_cast<std::int32_t>(i) - 1, 1, cell_text(correction(gas, i)));
}

// The option permits editing and the editor mode opens the cell editor, so the two are switched
// together.
void set_editing(TStringGrid* grid, bool on) {
  grid->setOptions(on ? grid->options() | goEditing : grid->options() & ~TGridOptions{goEditing});
  grid->setEditorMode(on);
}


// Enter opens the value dialog on the selected cells; in axis-edit mode the
// keys only go through the cell editor's number filter, which takes a
// decimal mark: the point typed is stored as its nearest whole degree.
void key_press(params_page_t& page, temp_grid_t g, char16_t& key) {
  const temp_side_t s = side_of(page, g);
  if (s.flags & temp_flag::axis_edit) {
    key_filter_double(grid_inplace_editor(s.grid), key);
    return;
  }
  if (key != 13) return;
  TModifyValueForm* form = modify_value_form();
  if (!form) return;
  form->set_input_rules(false, "+#0; -#0; 0", -100, 100);
  form->set_int_value(0);
  // The hook, when set, runs the dialog in place of exec; a result other than 1 leaves the
  // corrections untouched.
  const int result = page.hooks.show_modal ? page.hooks.show_modal(form) : form->exec();
  if (result != 1) return;
  const auto typed = form->try_get_value();
  if (!typed) return;
  // A fraction is dropped toward zero, so 2.9 counts as 2 and -0.5 as 0.
  const auto v = static_cast<std::int32_t>(std::trunc(*typed));
  const TGridRect sel = s.grid->selection();
  const int first = sel.left + 1, last = sel.right + 1;
  const std::int32_t action = form->get_action();
  if (action == value_set_to) {
    page.write_temp_cells(s.grid, first, last, nullptr, v, true, false, true);
    return;
  }
  // Zero changes nothing when added or taken as a percentage. The test has to follow the "set to"
  // case, where 0 is a real value to store.
  if (v == 0) return;
  if (action == value_add_sub) {
    if (!form->CheckBoxModifyNeighbours->isChecked()) {
      page.write_temp_cells(s.grid, first, last, nullptr, v, false, false, true);
      return;
    }
    // Each ring one cell further out gets half the change of the ring inside.
    const std::int32_t rings = spread_ring_count(v);
    // Progress is started once for the whole spread, which is why the passes below call
    // write_temp_cells with progress off; that function still steps the bar for each cell it
    // writes.
    drv::progress_start(0, spread_span(first, last, rings, s.grid->colCount()));
    for (const spread_pass_t& p : spread_passes({first, last, 1, 1}, v, false))
      page.write_temp_cells(s.grid, p.area.first_col, p.area.last_col, nullptr, p.amount, false, p.border_only, false);
    return;
  }
  // Values are worked out for the whole row before anything is written, indexed by cell number
  // less one; write_temp_cells then takes just those in the selected range.
  std::array<long double, 6> values{};
  for (unsigned i = 1; i <= 6; ++i) values[i - 1] = temp_percent_value(correction(s.gas, i), v);
  page.write_temp_cells(s.grid, first, last, &values, 0, true, false, true);
}

void draw_cell(params_page_t& page, temp_grid_t g, std::int32_t col, std::int32_t row, const TRect& rect,
               TGridDrawState st) {
  const temp_side_t s = side_of(page, g);
  const bool on = map_on(s.gas);
  TCanvas* c = s.grid->canvas();
  c->setFont(s.grid->font());
  const QString text = c->fittingText(s.grid->cells(col, row), rect.width());
  const int text_x = (rect.left + rect.right - c->textWidth(text)) / 2;
  const int text_y = (rect.top + rect.bottom - c->textHeight(text)) / 2;
  const auto draw_text = [&] { c->textOut(text_x, text_y, text); };
  c->setPenStyle(TPenStyle::psSolid);
  c->setBrushStyle(TBrushStyle::bsSolid);
  // Row 0 is fixed while both rows are shown. In axis-edit mode it is an ordinary cell and goes
  // through the code below, on white.
  if (st & gdFixed) {
    c->setBrushColor(s.grid->fixedColor());
    c->setFontColor(on ? clMaroon : clGray);
    c->fillRect(rect);
    draw_text();
    return;
  }
  // The live cell counts from 1, so a value of 0 gives column -1 and matches no cell.
  const std::int32_t live_col = s.live_cell - 1;
  const tcolor cell = row != 0 && on ? drv::cell_color(correction(s.gas, static_cast<unsigned>(col) + 1)) : clWhite;
  if (!on) c->setFontColor(clSilver);
  else c->setFontColor(col == live_col && row != 0 ? live_mark_color(cell) : clWindowText);
  c->setBrushColor(cell);
  c->setPenColor(clBlack);
  c->setPenWidth(1);
  c->fillRect(rect);
  draw_text();
  if (row == 0 || !on) return;

  // Outline width as the layout scaled it (0 before the first layout), odd,
  // at least 1 so that the frames stay drawable.
  int w = std::max(grid_outline_width(page.StringGridMapTempGaz), 1);
  if (w % 2 == 0) ++w;
  // The live frame stays clear of the digits: a small cell narrows it.
  if (col == live_col) draw_cell_mark(*c, rect, text_ink(*c, text_x, text_y, text), w, live_mark_color(cell));
  // The frame is inset to suit its pen: an outline of 5 gives h = 1 and a pen of 3, an outline of
  // 3 gives h = 0 and a pen of 1.
  const int h = w / 2 - 1;
  const TBrushStyle kept = c->brushStyle();
  // With a solid brush the rectangle below would fill the selection and cover the digits already
  // drawn. The former style is put back afterwards.
  c->setBrushStyle(TBrushStyle::bsClear);
  if (st & (gdSelected | gdFocused)) {
    // The frame spans the whole selection rather than the cell being drawn, so several selected
    // cells read as one block.
    const TGridRect sel = s.grid->selection();
    const TRect a = s.grid->cellRect(sel.left, sel.top);
    const TRect b = s.grid->cellRect(sel.right, sel.bottom);
    c->setPenColor(clActiveCaption);
    c->setPenWidth(std::max(w - 2, 1));
    c->rectangle(a.left + h, a.top + h, b.right - h, b.bottom - h);
  }
  c->setBrushStyle(kept);
}

}  // namespace

// Prepares both grids and wires their events. Handlers that write run inside guard and end in a
// request for a refresh step, directly or through write_temp_cells; they do not redraw the cells
// themselves.
void params_page_t::setup_temp_grids() {
  for (temp_grid_t g : {temp_grid_t::gas, temp_grid_t::reducer}) {
    const temp_side_t s = side_of(*this, g);
    TStringGrid* grid = s.grid;
    if (!grid || !s.toggle || !s.axis_box) continue;  // not built: nothing to set up
    grid->setColCount(6);
    grid->setRowCount(2);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setDefaultColWidth(70);
    grid->setDefaultRowHeight(20);
    grid->setFixedColor(fixed_row_colour);
    grid->setOptions(default_grid_options);  // range selection, no editing
    grid->setDefaultDrawing(false);          // the page draws every cell
    grid->setScrollBars(TScrollStyle::ssNone);  // six columns always fit
    grid->setPopupMenu(hooks.map_popup);

    grid->onClick = [this, g](QObject*) {
      const temp_side_t t = side_of(*this, g);
      // The cell editor opens on a click in the axis row during axis-edit mode; a click at other
      // times makes sure it is closed.
      set_editing(t.grid, (t.flags & temp_flag::axis_edit) && t.grid->row() == 0);
    };
    grid->onKeyPress = [this, g](QObject*, char16_t& key) {
      // An axis key is filtered in place; Enter on the cells may write.
      if (key != 13 || (side_of(*this, g).flags & temp_flag::axis_edit)) {
        key_press(*this, g, key);
        return;
      }
      guard([this, g] {
        // The guarded call works on a key of its own, so it does not hold a reference to the
        // event's argument.
        char16_t enter = 13;
        key_press(*this, g, enter);
      });
    };
    grid->onKeyUp = [this, g](QObject*, std::uint16_t& key, TShiftState shift) {
      // The key is judged before guard is entered, so other keys cost nothing. Shift with plus
      // over columns 2 to 4 adds 5 to corrections 3 to 5.
      const int change = temp_key_change(key, (shift & ssShift) != 0);
      if (change == 0) return;
      guard([this, g, change] {
        const temp_side_t t = side_of(*this, g);
        // In axis-edit mode plus and minus are characters of the typed temperature and must not
        // move the corrections.
        if (t.flags & temp_flag::axis_edit) return;
        const TGridRect sel = t.grid->selection();
        write_temp_cells(t.grid, sel.left + 1, sel.right + 1, nullptr, change, false, false, true);
      });
    };
    grid->onMouseDown = [this, grid](QObject*, TMouseButton button, TShiftState, int x, int y) {
      if (button != TMouseButton::mbLeft) return;
      // Bit 0 marks a drag in progress. It and the last cell under the mouse belong to the page,
      // so both grids share them.
      mouse_drag |= 1;
      grid->mouseToCell(x, y, mouse_col, mouse_row);
    };
    grid->onMouseMove = [this, grid](QObject*, TShiftState, int x, int y) {
      if (!(mouse_drag & 1)) return;
      std::int32_t c = -1, r = -1;
      grid->mouseToCell(x, y, c, r);
      // Repainting waits until the mouse enters another cell, not for each movement.
      if (c == mouse_col && r == mouse_row) return;
      mouse_col = c;
      mouse_row = r;
      grid->invalidate();  // the selection frame follows the drag
    };
    grid->onMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { mouse_drag &= ~1; };
    grid->onDrawCell = [this, g](QObject*, std::int32_t col, std::int32_t row, const TRect& rect,
                                 TGridDrawState st) { draw_cell(*this, g, col, row, rect, st); };

    connect(s.toggle, &TAbToggleSwitch::clicked, this, [this, g] {
      guard([this, g] {
        const temp_side_t t = side_of(*this, g);
        const bool on = t.toggle->isChecked();
        if (t.gas) drv::set_gas_temp_correction_on(on);
        else drv::set_reducer_temp_correction_on(on);
        // The widgets are not updated here: temp_switch_step reads the switch state back through
        // the getter and shows that.
        request(t.switch_bit);
      });
    });
    connect(s.axis_box, &QCheckBox::toggled, this, [this, g](bool checked) {
      // QCheckBox also emits toggled when the code calls setChecked. temp_grid_step lowers
      // may_write around its own call, so that showing the mode is not taken for the user changing
      // it.
      if (!(side_of(*this, g).flags & temp_flag::may_write)) return;
      guard([this, g, checked] {
        const temp_side_t t = side_of(*this, g);
        if (!(t.flags & temp_flag::may_write)) return;
        t.flags = static_cast<std::uint8_t>(checked ? t.flags | temp_flag::axis_edit : t.flags & ~temp_flag::axis_edit);
        // Clears a discard left by temp_switch_step; otherwise the next grid step would leave the
        // mode without storing the typed points.
        t.flags &= static_cast<std::uint8_t>(~temp_flag::no_writeback);  // leaving the mode stores the typed axis
        request(t.grid_bit);
      });
    });
  }
}

// Shows the stored switch state: toggle, caption colour and enabled controls follow it. It also
// ends axis-edit mode and hands over to temp_grid_step by raising the grid bit.
void params_page_t::temp_switch_step(temp_grid_t g) {
  const temp_side_t s = side_of(*this, g);
  const bool on = map_on(s.gas);
  s.toggle->setChecked(on);
  QPalette pal = s.group->palette();
  pal.setColor(QPalette::WindowText, on ? s.group->style()->standardPalette().color(QPalette::WindowText)
                                        : to_qcolor(clSilver));
  s.group->setPalette(pal);
  for (QWidget* w : {static_cast<QWidget*>(s.axis_box), static_cast<QWidget*>(s.degrees),
                     static_cast<QWidget*>(s.percent), static_cast<QWidget*>(s.grid)})
    w->setEnabled(on);
  // Leave axis-edit mode without storing what was typed.
  s.flags &= static_cast<std::uint8_t>(~temp_flag::axis_edit);
  // With axis_edit cleared, the grid step takes its leaving branch; this flag makes it skip the
  // write-back and refill the axis row from the stored points.
  s.flags |= temp_flag::no_writeback;
  state.dirty = (state.dirty | s.grid_bit) & ~s.switch_bit;
}

// Brings the grid into line with the axis_edit flag. Entering the mode leaves a single editable
// axis row; otherwise both rows are restored, changed points are stored unless no_writeback is
// set, and the axis is read again. The typed texts live only in the grid's row 0, so they must be
// collected before that row is refilled.
void params_page_t::temp_grid_step(temp_grid_t g) {
  const temp_side_t s = side_of(*this, g);
  const bool axis_edit = (s.flags & temp_flag::axis_edit) != 0;
  s.flags &= static_cast<std::uint8_t>(~temp_flag::may_write);
  s.axis_box->setChecked(axis_edit);
  s.flags |= temp_flag::may_write;

  if (axis_edit) {
    s.grid->setRowCount(1);
    // With no fixed row, the axis row can take the cell editor, which onClick then opens.
    s.grid->setFixedRows(0);
  } else {
    s.grid->setRowCount(2);
    s.grid->setFixedRows(1);
    // The corrections row went with the axis-edit mode's single row.
    show_corrections(s.grid, s.gas);
    if (!(s.flags & temp_flag::no_writeback)) {
      // Only the points the fitter changed are written.
      std::array<std::string, 6> typed, shown;
      std::array<std::int32_t, 6> now{};
      for (std::size_t i = 0; i < 6; ++i) {
        typed[i] = s.grid->cells(static_cast<std::int32_t>(i), 0).toStdString();
        now[i] = axis_point(s.gas, static_cast<unsigned>(i) + 1);
        // Made with the same formatter that fills the axis row, so a cell nobody edited compares
        // equal to its stored point.
        shown[i] = cell_text(now[i]).toStdString();
      }
      drv::progress_start(0, 6);
      const bool gas = s.gas;
      int steps = 0;
      // Point 0 has no column in the grid; it serves as the lower limit for point 1.
      axis_writeback(typed, shown, now, axis_point(gas, 0), [gas, &steps](unsigned i, std::int32_t v) {
        const std::int32_t stored = gas ? drv::set_gas_temp_axis(i, v) : drv::set_reducer_temp_axis(i, v);
        drv::progress_step();
        ++steps;
        // The stored figure, not the one asked for, goes back to axis_writeback, which compares
        // the following point with it.
        return stored;
      });
      // The callback runs just for points that are written. If two were, four steps are made up
      // here so that the bar still reaches 6.
      for (; steps < 6; ++steps) drv::progress_step();  // the points left alone
    }
    // Read back because a typed point may have been rounded, raised or limited on its way in. When
    // the write-back was skipped, this is also what throws the typed text away.
    for (unsigned i = 1; i <= 6; ++i)
      s.grid->setCells(static_cast<std::int32_t>(i) - 1, 0, cell_text(axis_point(s.gas, i)));
    set_editing(s.grid, false);
  }
  s.grid->invalidate();
  tell_curve(hooks, s.curve_mode, map2d_dirty::axis);
  // The discard holds for one grid step; left set, it would suppress a later write-back as well.
  s.flags &= static_cast<std::uint8_t>(~temp_flag::no_writeback);
  state.dirty &= ~s.grid_bit;
}

// Follows a change of corrections. One dirty bit serves both maps and does not tell which was
// changed, so both grids and both curve windows are refreshed.
void params_page_t::temp_corrections_step() {
  tell_curve(hooks, 13, map2d_dirty::values);
  tell_curve(hooks, 14, map2d_dirty::values);
  show_corrections(StringGridMapTempGaz, true);
  show_corrections(StringGridMapTempRed, false);
  StringGridMapTempGaz->invalidate();
  StringGridMapTempRed->invalidate();
  state.dirty &= ~params_dirty::A4;
}

// Writes corrections first to last, inclusive and counted from 1, either setting them or adding to
// them. The amount comes from values by cell number when given, else from constant. With ends_only
// the cells between the two ends are left alone.
void params_page_t::write_temp_cells(TStringGrid* grid, int first, int last, const std::array<long double, 6>* values,
                                     long double constant, bool set, bool ends_only, bool progress) {
  const bool gas = grid == StringGridMapTempGaz;
  if (progress) drv::progress_start(0, last - first + 1);
  // The range may reach beyond the grid, as an outer ring of a spread can; the parts outside 1 to
  // 6 are dropped.
  for (int i = std::max(first, 1); i <= std::min(last, 6); ++i) {
    // The ends are compared unclipped: for a ring from 0 to 4 cell 4 is written, and cell 1 is not
    // mistaken for the missing left end.
    if (ends_only && i != first && i != last) continue;
    const auto x = static_cast<std::int32_t>(std::trunc(values ? (*values)[static_cast<std::size_t>(i - 1)] : constant));
    const auto cell = static_cast<unsigned>(i);
    if (set) gas ? drv::set_gas_temp_correction(cell, x) : drv::set_reducer_temp_correction(cell, x);
    else gas ? drv::add_gas_temp_correction(cell, x) : drv::add_reducer_temp_correction(cell, x);
    // Stepped even when progress is false, since the caller has then started the bar for several
    // passes.
    drv::progress_step();
  }
  // Asked for once after the loop; temp_corrections_step then shows what the controller side
  // holds, not the amounts passed in.
  request(params_dirty::A4);
}
