#include "layout/widget_layout.h"

#include <QComboBox>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>

#include "layout/caption_fit.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

constexpr const char* font_height_key = "talvor_font_height";
constexpr const char* outline_key = "talvor_outline_width";
constexpr const char* bar_font_key = "talvor_bar_font_height";

// Toward zero, as the class library's integer conversion; values no widget
// can take are pinned to the int range rather than left undefined.
int trunc_px(long double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

void keep_int(QWidget* w, const char* key, int value) {
  const QVariant old = w->property(key);
  if (!old.isValid() || old.toInt() != value) w->setProperty(key, value);
}

int read_int(const QWidget* w, const char* key) {
  const QVariant v = w->property(key);
  return v.isValid() ? v.toInt() : 0;
}

// A main window places its central widget itself, always over the whole area
// that the window's own entry lays out.
bool placed_by_main_window(const QWidget* w) {
  const auto* mw = qobject_cast<const QMainWindow*>(w->parentWidget());
  return mw && mw->centralWidget() == w;
}

// Only what differs is set: an unchanged control gets no event and no repaint.
// A caption fitted to its text from this very box keeps its fitted box.
void set_geometry(QWidget* w, const QRect& r) {
  if (w->geometry() != r && !caption_fit_keeps_box(w, r)) w->setGeometry(r);
}

// Setting a default also puts every column (row) back to it: due unless all
// of them stand at the new default already.
bool cols_due(const TStringGrid* grid, int col_width) {
  // A default of 0 leaves the columns to the page, which sizes them itself.
  if (col_width <= 0 && grid->defaultColWidth() == 0) return false;
  bool same = grid->defaultColWidth() == std::max(0, col_width);
  for (std::int32_t c = 0; same && c < grid->colCount(); ++c) same = grid->colWidths(c) == grid->defaultColWidth();
  return !same;
}

bool rows_due(const TStringGrid* grid, int row_height) {
  bool same = grid->defaultRowHeight() == std::max(0, row_height);
  for (std::int32_t r = 0; same && r < grid->rowCount(); ++r) same = grid->rowHeights(r) == grid->defaultRowHeight();
  return !same;
}

void set_grid_cells(TStringGrid* grid, int col_width, int row_height) {
  if (cols_due(grid, col_width)) grid->setDefaultColWidth(col_width);
  if (rows_due(grid, row_height)) grid->setDefaultRowHeight(row_height);
}

template <class Bar>
void set_bar_font(Bar* bar, int f) {
  const QVariant old = bar->property(bar_font_key);
  if (old.isValid() && old.toInt() == f) return;
  bar->setBarFontHeight(f);
  keep_int(bar, bar_font_key, f);
}

QRect bounds_of(QWidget* w, const size_stream_pair_t& s) {
  const std::vector<long double>& h = s.h().out();
  const std::vector<long double>& v = s.v().out();
  using namespace layout_channel;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // Its own height for its font, centred in the computed cell.
    const int ch = combo->sizeHint().height();
    const int y = trunc_px((v[extent] - ch) * 0.5L + v[position]);
    return {trunc_px(h[position]), y, trunc_px(h[extent]), ch};
  }
  return {trunc_px(h[position]), trunc_px(v[position]), trunc_px(h[extent]), trunc_px(v[extent])};
}

void apply_bounds(QWidget* w, const size_stream_pair_t& s, int f) {
  const std::vector<long double>& h = s.h().out();
  const std::vector<long double>& v = s.v().out();
  using namespace layout_channel;

  if (!placed_by_main_window(w)) set_geometry(w, bounds_of(w, s));

  if (auto* grid = qobject_cast<TStringGrid*>(w)) {
    set_grid_cells(grid, trunc_px(h[cell]), trunc_px(v[cell]));
    if (h.size() > static_cast<std::size_t>(outline)) keep_int(w, outline_key, trunc_px(h[outline]));
  } else if (auto* led = qobject_cast<TAbLED*>(w)) {
    const int lw = trunc_px(h[cell]), lh = trunc_px(v[cell]);
    if (led->ledWidth() != std::max(0, lw) || led->ledHeight() != std::max(0, lh)) led->setLedSize(lw, lh);
  } else if (auto* bar = qobject_cast<TAbBar*>(w)) {
    set_bar_font(bar, f);
  } else if (auto* hbar = qobject_cast<TAbHBar*>(w)) {
    set_bar_font(hbar, f);
    const int least = trunc_px(v[extent] - 4.0L);
    if (hbar->barMinHeight() != std::max(0, least)) hbar->setBarMinHeight(least);
  }
}

}  // namespace

control_kind_t widget_traits_t::kind(const QWidget* w) {
  if (qobject_cast<const TAbLED*>(w)) return control_kind_t::led;
  if (qobject_cast<const TStringGrid*>(w)) return control_kind_t::grid;
  return control_kind_t::plain;
}

layout_extent_t widget_traits_t::client_size(QWidget* w) {
  if (auto* mw = qobject_cast<QMainWindow*>(w); mw && mw->centralWidget()) {
    // Settle the window's own layout first: before the first show it has not
    // placed the central widget yet.
    if (mw->layout()) mw->layout()->activate();
    const QSize s = mw->centralWidget()->size();
    return {static_cast<long double>(s.width()), static_cast<long double>(s.height())};
  }
  const QRect r = w->contentsRect();
  return {static_cast<long double>(r.width()), static_cast<long double>(r.height())};
}

void hierarhic_control_resizer_t::apply() {
  // The record follows the index; a control registered late re-sorts it.
  if (fonts_.size() != index.size()) fonts_.assign(index.size(), {});
  held_.clear();
  bool holding = false;
  for (std::size_t i = 0; i < index.size(); ++i) {
    QWidget* w = index[i].control;
    const size_stream_pair_t& s = index[i].priv->streams;
    const int f = trunc_px(s.h().out()[layout_channel::font]);
    applied_font_t& last = fonts_[i];
    // A caption fitted to its text from the font given last keeps its size.
    const bool font_due =
        f != 0 && (f != last.height || (w->font() != last.font && !caption_fit_keeps_font(w, last.font)));
    if (!holding && (font_due || changes(w, s, f))) {
      // Everything below the window's own entry is drawn once, when the
      // panels take repaints again; a pass that moves nothing holds nothing
      // back, so it repaints nothing either.
      hold_repaints();
      holding = true;
    }
    if (font_due) {
      w->setFont(font_with_height(w->font(), f));
      keep_int(w, font_height_key, f);
      last.height = f;
      last.font = w->font();
    }
    apply_bounds(w, s, f);
  }
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->setUpdatesEnabled(true);
  held_.clear();
}

void hierarhic_control_resizer_t::hold_repaints() {
  for (auto& [parent, r] : *this) {
    if (!r.own_client_size) continue;
    for (auto& [child, a] : r) {
      if (child->updatesEnabled()) {
        child->setUpdatesEnabled(false);
        held_.push_back(child);
      }
    }
  }
}

bool hierarhic_control_resizer_t::changes(QWidget* w, const size_stream_pair_t& s, int f) {
  const std::vector<long double>& h = s.h().out();
  const std::vector<long double>& v = s.v().out();
  using namespace layout_channel;
  if (!placed_by_main_window(w)) {
    const QRect r = bounds_of(w, s);
    if (w->geometry() != r && !caption_fit_keeps_box(w, r)) return true;
  }
  if (auto* grid = qobject_cast<TStringGrid*>(w))
    return cols_due(grid, trunc_px(h[cell])) || rows_due(grid, trunc_px(v[cell]));
  if (auto* led = qobject_cast<TAbLED*>(w))
    return led->ledWidth() != std::max(0, trunc_px(h[cell])) || led->ledHeight() != std::max(0, trunc_px(v[cell]));
  if (qobject_cast<TAbBar*>(w) || qobject_cast<TAbHBar*>(w)) {
    const QVariant old = w->property(bar_font_key);
    if (!old.isValid() || old.toInt() != f) return true;
    if (auto* hbar = qobject_cast<TAbHBar*>(w)) return hbar->barMinHeight() != std::max(0, trunc_px(v[extent] - 4.0L));
  }
  return false;
}

QFont hierarhic_control_resizer_t::font_with_height(const QFont& base, int height) {
  // Fonts compare equal whatever they inherit: the mask keeps them apart.
  const font_key_t key{base, {height, base.resolveMask()}};
  if (const auto it = font_cache_.constFind(key); it != font_cache_.cend()) return *it;
  if (font_cache_.size() >= 4096) font_cache_.clear();
  return *font_cache_.insert(key, ab_font_with_height(base, height, base));
}

void set_font_height(QWidget* w, int height) {
  w->setFont(ab_font_with_height(w->font(), height, w->font()));
  keep_int(w, font_height_key, height);
}

int font_height(const QWidget* w) { return read_int(w, font_height_key); }

int grid_outline_width(const QWidget* grid) { return read_int(grid, outline_key); }

int bar_font_height(const QWidget* bar) { return read_int(bar, bar_font_key); }
