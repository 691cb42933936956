// The two map grids of the mapping page (set-up and owner drawing) and the
// wiring of every control of the page to its handler. Every handler runs
// through the window's handler guard (hooks.run).
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <memory>

#include "layout/widget_layout.h"
#include "link/curve_maps.h"
#include "link/params.h"
#include "mapping/mapping_page.h"
#include "readings/entry_rules.h"
#include "widgets/ab_controls.h"
#include "widgets/cell_mark.h"
#include "widgets/colors.h"
#include "widgets/paint_box.h"
#include "widgets/string_grid.h"

namespace {

constexpr tcolor fixed_colour = 0xCDC5BE;

// What differs between the two grids' drawing.
struct grid_look_t {
  bool live;              // the cell is the live operating cell
  bool header_as_cell;    // a header cell drawn as an ordinary one (axis-edit mode)
  std::int32_t value;     // the map cell's correction (not read for headers)
  std::int32_t min_col;   // the selection frame's first column and row
  std::int32_t min_row;
};

// Fixed cells: header colour and maroon text. Other cells: the correction's
// colour (white for headers), the live cell's text and frame in the mark
// colour that reads on it, and one frame around the whole selection.
void draw_map_cell(TStringGrid* grid, std::int32_t col, std::int32_t row, const TRect& rect, TGridDrawState st,
                   const grid_look_t& look) {
  if (!grid->isVisible()) return;
  TCanvas* c = grid->canvas();
  c->setFont(grid->font());
  const QString text = c->fittingText(grid->cells(col, row), rect.width());
  const int text_x = (rect.left + rect.right - c->textWidth(text)) / 2;
  const int text_y = (rect.top + rect.bottom - c->textHeight(text)) / 2;
  const auto draw_text = [&] { c->textOut(text_x, text_y, text); };
  c->setPenStyle(TPenStyle::psSolid);
  c->setBrushStyle(TBrushStyle::bsSolid);
  if (st & gdFixed) {
    c->setBrushColor(grid->fixedColor());
    c->setFontColor(clMaroon);
    c->fillRect(rect);
    draw_text();
    return;
  }
  const tcolor cell = look.header_as_cell ? clWhite : static_cast<tcolor>(drv::cell_color(look.value));
  c->setFontColor(look.live ? live_mark_color(cell) : clWindowText);
  c->setBrushColor(cell);
  c->fillRect(rect);
  draw_text();
  const bool selected = (st & (gdSelected | gdFocused)) != 0;
  if (!look.live && !selected) return;
  // Outline width as the layout scaled it (0 before the first layout), odd,
  // at least 1 so that the frames stay drawable: a property looked up by
  // name, so only for the cells that draw a frame.
  int w = std::max(grid_outline_width(grid), 1);
  if (w % 2 == 0) ++w;
  // The live frame stays clear of the digits: a small cell narrows it.
  if (look.live) draw_cell_mark(*c, rect, text_ink(*c, text_x, text_y, text), w, live_mark_color(cell));
  const int h = w / 2 - 1;
  const TBrushStyle kept = c->brushStyle();
  c->setBrushStyle(TBrushStyle::bsClear);
  if (selected) {
    const TGridRect sel = grid->selection();
    const TRect a = grid->cellRect(std::max(sel.left, look.min_col), std::max(sel.top, look.min_row));
    const TRect b = grid->cellRect(sel.right, sel.bottom);
    c->setPenColor(clActiveCaption);
    c->setPenWidth(std::max(w - 2, 1));
    c->rectangle(a.left + h, a.top + h, b.right - h, b.bottom - h);
  }
  c->setBrushStyle(kept);
}

}  // namespace

void mapping_page_t::setup_grids() {
  TStringGrid* g2 = StringGridMapa2D;
  g2->setColCount(16);
  g2->setRowCount(2);
  g2->setFixedCols(0);
  g2->setFixedRows(1);
  g2->setDefaultColWidth(32);
  g2->setColWidths(1, 33);
  g2->setDefaultRowHeight(22);
  g2->setFixedColor(fixed_colour);
  g2->setOptions(default_grid_options);
  g2->setDefaultDrawing(false);
  g2->setScrollBars(TScrollStyle::ssNone);
  g2->setPopupMenu(hooks.map_popup);

  TStringGrid* g = StringGridMapa;
  g->setColCount(9);
  g->setRowCount(17);
  g->setFixedCols(1);
  g->setFixedRows(1);
  g->setDefaultColWidth(78);
  g->setDefaultRowHeight(23);
  g->setFixedColor(fixed_colour);
  g->setColor(clWhite);
  g->setOptions(default_grid_options);
  g->setDefaultDrawing(false);
  g->setScrollBars(TScrollStyle::ssNone);
  g->setPopupMenu(hooks.map3d_popup);
  QFont bold = g->font();
  bold.setFamily("Arial");
  bold.setBold(true);
  g->setFont(bold);

  g2->onDrawCell = [this](QObject*, std::int32_t col, std::int32_t row, const TRect& rect, TGridDrawState st) {
    const bool live = col == live_inj_row - 1 && row != 0;
    draw_map_cell(StringGridMapa2D, col, row, rect, st,
                  {live, row == 0, row == 0 ? 0 : drv::get_map_correction(static_cast<unsigned>(col) + 1), 0, 1});
  };
  g->onDrawCell = [this](QObject*, std::int32_t col, std::int32_t row, const TRect& rect, TGridDrawState st) {
    const bool header = row == 0 || col == 0;
    const bool live = col == live_rpm_col && row == live_inj_row;
    draw_map_cell(StringGridMapa, col, row, rect, st,
                  {live, header,
                   header ? 0 : drv::get_adv_map_correction(static_cast<unsigned>(row), static_cast<unsigned>(col)), 1,
                   1});
  };
}

void mapping_page_t::attach_popups() {
  StringGridMapa2D->setPopupMenu(hooks.map_popup);
  StringGridMapa->setPopupMenu(hooks.map3d_popup);
}

void mapping_page_t::connect_handlers() {
  // A handler held while a link operation waits runs later: it keeps copies.
  const auto guarded = [this](auto f) { return [this, f](auto&&...) { hooks.run([f] { f(); }); }; };
  const auto button = [&](QPushButton* b, auto f) { connect(b, &QPushButton::clicked, this, guarded(f)); };
  button(ButtonCallculateMap, [this] { ButtonCallculateMapClick(); });
  button(ButtonMapowanieSmooth, [this] { ButtonMapowanieSmoothClick(); });
  button(ButtonResetBenz, [this] { ButtonResetBenzClick(); });
  button(ButtonResetGaz, [this] { ButtonResetGazClick(); });
  button(ButtonPlus1, [this] { ButtonStepClick(1); });
  button(ButtonPlus5, [this] { ButtonStepClick(5); });
  button(ButtonMinus1, [this] { ButtonStepClick(-1); });
  button(ButtonMinus5, [this] { ButtonStepClick(-5); });
  button(ButtonMapSmooth, [this] { ButtonMapSmoothClick(); });
  button(ButtonInc1, [this] { ButtonAdvStepClick(1); });
  button(ButtonInc5, [this] { ButtonAdvStepClick(5); });
  button(ButtonDecr1, [this] { ButtonAdvStepClick(-1); });
  button(ButtonDecr5, [this] { ButtonAdvStepClick(-5); });

  // The boxes the update sets itself, and the spins it fills, are told apart
  // when the event comes, not when a held handler runs.
  for (QCheckBox* b : {CheckBoxModPchar, CheckBoxMap2DModCharPt})
    connect(b, &QCheckBox::toggled, this, [this, b] {
      if (axis_check_armed) hooks.run([this, b] { CheckBoxModPcharClick(b); });
    });
  connect(ComboBoxRpmDefs, &QComboBox::currentIndexChanged, this, guarded([this] { ComboBoxRpmDefsChange(); }));
  for (QComboBox* c : {ComboBoxInjTdefs, ComboBoxMap2DInjTDefs})
    connect(c, &QComboBox::currentIndexChanged, this, guarded([this, c] { ComboBoxInjTdefsChange(c); }));
  connect(ComboBoxMapReset, &QComboBox::currentIndexChanged, this, guarded([this] { ComboBoxMapResetChange(); }));

  // The three settings, each on the fitter's edit of its spin: the update
  // filling a spin (held to limits narrower than the controller's) and an
  // unchanged entry write nothing.
  const auto spin = [&](TAbNumSpin* s, auto write) {
    connect(s, &TAbNumSpin::edited, this, [this, write](double v) { hooks.run([write, v] { write(v); }); });
  };
  spin(AbNumSpinWzbogacenieGlowne, [](double v) { drv::set_main_enrichment(nearest_whole(v)); });
  spin(AbNumSpinOffsetGlowny, [](double v) { drv::set_main_offset(v); });
  spin(AbNumSpinCisnieniePracy, [](double v) { drv::set_work_pressure(v); });

  // Grids: keys and the value dialog go through the guard; drawing and the
  // pointer bookkeeping do not reach the link.
  for (TStringGrid* grid : {StringGridMapa2D, StringGridMapa}) {
    const bool two_d = grid == StringGridMapa2D;
    // The key handlers may change or consume the key; a handler held while
    // a link operation waits works on its own copy, which nobody reads.
    grid->onKeyPress = [this, two_d](QObject*, char16_t& key) {
      const auto k = std::make_shared<char16_t>(key);
      hooks.run([this, two_d, k] { two_d ? StringGridMapa2DKeyPress(*k) : StringGridMapaKeyPress(*k); });
      key = *k;
    };
    grid->onKeyUp = [this, two_d](QObject*, std::uint16_t& key, TShiftState shift) {
      const auto k = std::make_shared<std::uint16_t>(key);
      const bool shifted = (shift & ssShift) != 0;
      hooks.run([this, two_d, k, shifted] {
        two_d ? StringGridMapa2DKeyUp(*k, shifted) : StringGridMapaKeyUp(*k, shifted);
      });
      key = *k;
    };
    grid->onClick = [this, two_d](QObject*) { two_d ? StringGridMapa2DClick() : StringGridMapaClick(); };
    grid->onSetEditText = [this, two_d](QObject*, std::int32_t col, std::int32_t row, const QString& text) {
      two_d ? StringGridMapa2DSetEditText(col, row, text) : StringGridMapaSetEditText(col, row, text);
    };
    grid->onMouseDown = [this, grid](QObject*, TMouseButton b, TShiftState, int x, int y) {
      if (b != TMouseButton::mbLeft) return;
      dragging = true;
      grid->mouseToCell(x, y, mouse_col, mouse_row);
    };
    grid->onMouseMove = [this, grid](QObject*, TShiftState, int x, int y) {
      if (!dragging) return;
      std::int32_t c = -1, r = -1;
      grid->mouseToCell(x, y, c, r);
      if (c == mouse_col && r == mouse_row) return;
      mouse_col = c;
      mouse_row = r;
      grid->invalidate();  // the selection frame follows the drag
    };
    grid->onMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { dragging = false; };
  }

  PaintBoxMapowanie->on_paint = [this](TPaintBox&) { PaintBoxMapowaniePaint(); };
  PaintBoxMap2Din3D->on_paint = [this](TPaintBox&) { PaintBoxMap2Din3DPaint(); };
  PaintBoxMapowanie->installEventFilter(this);
  PaintBoxMap2Din3D->installEventFilter(this);
}

bool mapping_page_t::eventFilter(QObject* watched, QEvent* e) {
  // A graph out of sight keeps no pictures (a few megabytes at a large
  // window): shown again, it draws them anew once. A minimized window keeps them.
  if (e->type() == QEvent::Hide && !e->spontaneous()) {
    if (watched == PaintBoxMapowanie) map_2d.let_pictures_go();
    if (watched == PaintBoxMap2Din3D) map_23d.let_pictures_go();
  }
  if (watched != PaintBoxMapowanie) return QObject::eventFilter(watched, e);
  // Only the mouse events below are read as such; every other event passes.
  const auto* m = dynamic_cast<const QMouseEvent*>(e);
  if (!m) return QObject::eventFilter(watched, e);
  switch (e->type()) {
    // A press means the point of the graph it was made on: the world point
    // is taken now, before a held handler would see a redrawn graph.
    case QEvent::MouseButtonPress: {
      if (m->button() != Qt::LeftButton) return true;
      graph_dragging = true;
      const QPoint at = m->position().toPoint();
      const rpoint2d_t w = map_2d.correction_plot.to_world(at.x(), at.y());
      hooks.run([this, w] { graph_click_at(w); });
      return true;
    }
    case QEvent::MouseMove: {
      const QPoint at = m->position().toPoint();
      // Dragging with the left button held sets the map cell by cell.
      const bool drag = graph_dragging && (m->buttons() & Qt::LeftButton);
      const rpoint2d_t w = map_2d.correction_plot.to_world(at.x(), at.y());
      hooks.run([this, at, drag, w] {
        PaintBoxMapowanieMouseMove(at.x(), at.y());
        if (drag) graph_click_at(w);
      });
      return true;
    }
    case QEvent::MouseButtonRelease:
      graph_dragging = false;
      return true;
    default:
      return QObject::eventFilter(watched, e);
  }
}
