#include "layout/widget_layout.h"

#include <QComboBox>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QStackedWidget>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeindex>
#include <typeinfo>

#include "layout/caption_fit.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"
#include "widgets/string_grid.h"

namespace {

constexpr const char* outline_key = "talvor_outline_width";
constexpr const char* bar_font_key = "talvor_bar_font_height";

// A control's font height and design family, kept beside it rather than as
// properties of its own: a property is found by name only after every
// property of the control's classes (each compared by name), and the layout
// and the language pass ask for these thousands of times as the window is
// built and first shown.
struct marks_t {
  int font_height = 0;
  QString design_family;
};

QHash<const QObject*, marks_t>& all_marks() {
  static auto* marks = new QHash<const QObject*, marks_t>;
  return *marks;
}

const marks_t* marks_of(const QWidget* w) {
  const QHash<const QObject*, marks_t>& all = all_marks();
  const auto it = all.constFind(static_cast<const QObject*>(w));
  return it == all.cend() ? nullptr : &*it;
}

marks_t& marks_for(QWidget* w) {
  QHash<const QObject*, marks_t>& all = all_marks();
  const QObject* key = static_cast<const QObject*>(w);
  auto it = all.find(key);
  if (it == all.end()) {
    it = all.insert(key, {});
    // Gone with the control: another made at its address starts bare.
    QObject::connect(w, &QObject::destroyed, [](QObject* gone) { all_marks().remove(gone); });
  }
  return *it;
}

void keep_font_height(QWidget* w, int height) {
  if (const marks_t* m = marks_of(w); m && m->font_height == height) return;
  marks_for(w).font_height = height;
}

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

// Whether two runs of outputs hold the same numbers, compared as their bits
// (equal bits are equal numbers; the other way round a needless recount
// would only cost time). x87 compares of every output were most of a
// relayout that moves nothing.
bool same_bits(const long double* a, const long double* b, std::size_t n) {
  // An x87 extended number fills 10 of its 16 bytes; the rest is padding.
  // Read as a word and a half-word, not through a call to memcmp a number.
  if constexpr (std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10) {
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t wa, wb;
      std::uint16_t ea, eb;
      std::memcpy(&wa, a + i, 8);
      std::memcpy(&wb, b + i, 8);
      std::memcpy(&ea, reinterpret_cast<const char*>(a + i) + 8, 2);
      std::memcpy(&eb, reinterpret_cast<const char*>(b + i) + 8, 2);
      if (wa != wb || ea != eb) return false;
    }
    return true;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      if (std::memcmp(a + i, b + i, sizeof(long double)) != 0) return false;
    return true;
  }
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
  // A grid with a wrapped column keeps its rows as tall as their texts.
  if (grid->wrappedCol() >= 0) return !same;
  for (std::int32_t r = 0; same && r < grid->rowCount(); ++r) same = grid->rowHeights(r) == grid->defaultRowHeight();
  return !same;
}

// What a drop-down's own height depends on. Qt measures the text of every
// item for a drop-down's size hint after each font change, though the
// height comes only from the font, the style, the frame, the edit and icons.
struct combo_look_t {
  std::type_index type;  // a subclass may give a size hint of its own
  const QStyle* style;
  QFont font;
  QSize icon_size;
  int policy;
  bool editable, frame, icons;
  bool operator==(const combo_look_t& o) const {
    return type == o.type && style == o.style && font == o.font && icon_size == o.icon_size && policy == o.policy &&
           editable == o.editable && frame == o.frame && icons == o.icons;
  }
};

size_t qHash(const combo_look_t& k, size_t seed = 0) {
  return qHashMulti(seed, k.type.hash_code(), reinterpret_cast<quintptr>(k.style), k.font, k.icon_size.width(), k.icon_size.height(),
                    k.policy, k.editable, k.frame, k.icons);
}

// The size hint's height, remembered for drop-downs that look alike (most
// controls of a page share a few fonts, and a drag passes the same heights
// again and again).
int combo_height(QComboBox* c) {
  static QHash<combo_look_t, int> heights;
  bool icons = false;
  for (int i = 0, n = c->count(); i < n && !icons; ++i) icons = c->itemData(i, Qt::DecorationRole).isValid();
  combo_look_t look{std::type_index(typeid(*c)), c->style(), c->font(), c->iconSize(), static_cast<int>(c->sizeAdjustPolicy()),
                    c->isEditable(), c->hasFrame(), icons};
  if (const auto it = heights.constFind(look); it != heights.cend()) return *it;
  if (heights.size() >= 4096) heights.clear();
  return *heights.insert(std::move(look), c->sizeHint().height());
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

void hierarhic_control_resizer_t::entry_t::take(QWidget* w, int gate_index) {
  *this = entry_t();
  control = w;
  gate = gate_index;
  // The class decides once what the apply sets besides the bounds.
  if (qobject_cast<QComboBox*>(w)) what = what_t::combo;
  else if (qobject_cast<TStringGrid*>(w)) what = what_t::grid;
  else if (qobject_cast<TAbLED*>(w)) what = what_t::led;
  else if (qobject_cast<TAbBar*>(w)) what = what_t::bar;
  else if (qobject_cast<TAbHBar*>(w)) what = what_t::hbar;
  central = placed_by_main_window(w);
}

bool hierarhic_control_resizer_t::entry_t::update(const size_stream_pair_t& s) {
  const std::vector<long double>& ho = s.h().out();
  const std::vector<long double>& vo = s.v().out();
  if (known && ho.size() == hn && vo.size() == vn && same_bits(ho.data(), h.data(), hn) &&
      same_bits(vo.data(), v.data(), vn))
    return false;
  namespace ch = layout_channel;
  font = trunc_px(ho[ch::font]);
  bounds = {trunc_px(ho[ch::position]), trunc_px(vo[ch::position]), trunc_px(ho[ch::extent]),
            trunc_px(vo[ch::extent])};
  v_position = vo[ch::position];
  v_extent = vo[ch::extent];
  combo_h = -1;
  if (what == what_t::grid || what == what_t::led) {
    cell_w = trunc_px(ho[ch::cell]);
    cell_h = trunc_px(vo[ch::cell]);
    has_outline = ho.size() > static_cast<std::size_t>(ch::outline);
    if (has_outline) outline = trunc_px(ho[ch::outline]);
  } else if (what == what_t::hbar) {
    least = trunc_px(vo[ch::extent] - 4.0L);
  }
  // Outputs beyond the usual channels are worked out again on every pass.
  known = ho.size() <= h.size() && vo.size() <= v.size();
  if (!known) return true;
  hn = static_cast<std::uint8_t>(ho.size());
  vn = static_cast<std::uint8_t>(vo.size());
  std::copy(ho.begin(), ho.end(), h.begin());
  std::copy(vo.begin(), vo.end(), v.begin());
  return true;
}

QRect hierarhic_control_resizer_t::entry_t::bounds_of(QWidget* w) {
  if (what != what_t::combo) return bounds;
  // Its own height for its font, centred in the computed cell.
  auto* c = static_cast<QComboBox*>(w);
  combo_seen_t& seen = combo_seen;
  // Nothing else of a drop-down's look changes in this program once built
  // (no icons, edits or frames are set later); a relayout that moves nothing
  // compares two pointers here.
  if (seen.height < 0 || !c->font().isCopyOf(seen.font) || seen.style != c->style())
    seen = {c->font(), c->style(), combo_height(c)};
  const int ch = seen.height;
  if (ch != combo_h) {
    combo_h = ch;
    combo_y = trunc_px((v_extent - ch) * 0.5L + v_position);
  }
  return {bounds.x(), combo_y, bounds.width(), ch};
}

void hierarhic_control_resizer_t::apply() {
  // A compute that found every starting extent as it was left every output
  // as the last apply placed the controls by: nothing to walk, unless a
  // panel came into view with controls left behind on it.
  if (take_kept() && applied_ && entries_.size() == index.size() && !stale_shown()) return;
  applied_ = true;
  // The record follows the index; a control registered late re-sorts it.
  if (entries_.size() != index.size()) entries_.assign(index.size(), {});
  // Which gates are hidden, looked up once a pass.
  std::vector<std::int8_t> hidden_now(gates_.size(), -1);
  const auto gate_hidden = [&](int g) {
    if (static_cast<std::size_t>(g) >= hidden_now.size()) return hidden(g);  // found during this pass
    if (hidden_now[static_cast<std::size_t>(g)] < 0) hidden_now[static_cast<std::size_t>(g)] = hidden(g) ? 1 : 0;
    return hidden_now[static_cast<std::size_t>(g)] == 1;
  };
  for (gate_t& g : gates_)
    if (g.stale && g.panel && !g.panel->isHidden()) g.stale = false;  // laid out below, if its outer panels show
  held_.clear();
  bool holding = false;
  for (std::size_t i = 0; i < index.size(); ++i) {
    QWidget* w = index[i].control;
    entry_t& e = entries_[i];
    if (e.control != w) e.take(w, gate_of(w));
    // Out of sight: placed when its panel is shown. Never the first time:
    // a control given no font yet falls back to the application's font, not
    // its window's, once a style sheet reaches it, and a language pass would
    // take that font's family for the one it was designed with.
    if (e.gate >= 0 && relayout && e.laid_out && gate_hidden(e.gate)) {
      // Only what would move waits for the panel: a panel left as it was
      // is shown as it was, with nothing laid out again.
      if (e.update(index[i].priv->streams)) e.placed = false;
      // Fonts are given as on a panel in sight: a control with a style
      // sheet resolves its family as it is given its size, which a panel
      // being shown would resolve otherwise.
      if (e.font != 0 && e.font != e.font_height) {
        w->setFont(font_with_height(w->font(), e.font, design_family(w)));
        keep_font_height(w, e.font);
        e.font_height = e.font;
        e.font_given = w->font();
      }
      apply_bar_font(w, e);
      if (!e.placed) mark_stale(e.gate);
      continue;
    }
    e.update(index[i].priv->streams);
    e.placed = e.laid_out = true;
    const int f = e.font;
    bool other_font = false;
    if (f != 0 && f == e.font_height && !w->font().isCopyOf(e.font_given)) {
      // Fonts are compared member by member unless one is a copy of the
      // other: an equal font resolved anew is kept as the copy to compare.
      other_font = w->font() != e.font_given;
      if (!other_font) e.font_given = w->font();
    }
    // A caption fitted to its text from the font given last keeps its size.
    const bool font_due =
        f != 0 && (f != e.font_height || (other_font && !caption_fit_keeps_font(w, e.font_given)));
    // Found to change nothing just now: setting would only look again.
    bool still = false;
    if (!holding) {
      if (font_due || changes(w, e)) {
        // Everything below the window's own entry is drawn once, when the
        // panels take repaints again; a pass that moves nothing holds nothing
        // back, so it repaints nothing either.
        hold_repaints();
        holding = true;
      } else {
        still = true;
      }
    }
    if (font_due) {
      w->setFont(font_with_height(w->font(), f, design_family(w)));
      keep_font_height(w, f);
      e.font_height = f;
      e.font_given = w->font();
    }
    // The outline a grid keeps is no change to the widget; apply_bounds
    // records it.
    const bool outline_due = e.what == entry_t::what_t::grid && e.has_outline &&
                             (!e.outline_kept || e.outline_kept_value != e.outline);
    if (!still || outline_due) apply_bounds(w, e);
  }
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) (*it)->setUpdatesEnabled(true);
  held_.clear();
}

namespace {

// Tells when a panel is about to be shown. Qt activates a widget's layout
// just before the widget and its children come into sight (shown itself or
// with a parent), and after they were laid out, not before: an empty layout
// left unsettled while its panel is hidden is called then, before any child
// is shown, resized or painted at the place it was left at.
class show_hook_t final : public QLayout {
 public:
  show_hook_t(QWidget* panel, std::function<void()> showing) : QLayout(panel), showing_(std::move(showing)) {
    setSizeConstraint(QLayout::SetNoConstraint);
    setContentsMargins(0, 0, 0, 0);
  }
  void addItem(QLayoutItem* item) override { delete item; }
  int count() const override { return 0; }
  QLayoutItem* itemAt(int) const override { return nullptr; }
  QLayoutItem* takeAt(int) override { return nullptr; }
  QSize sizeHint() const override { return {}; }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    showing_();
  }

 private:
  std::function<void()> showing_;
};

}  // namespace

hierarhic_control_resizer_t::~hierarhic_control_resizer_t() {
  // The hooks call back here: they go first.
  for (gate_t& g : gates_) delete g.hook.data();
}

void hierarhic_control_resizer_t::lay_out_when_shown(QWidget* panel) {
  if (std::find(pages_.begin(), pages_.end(), panel) != pages_.end()) return;
  pages_.push_back(panel);
  // Entries already made look for their gates again.
  entries_.clear();
}

bool hierarhic_control_resizer_t::stale(const QWidget* panel) const {
  for (const gate_t& g : gates_)
    if (g.panel == panel) return g.stale;
  return false;
}

bool hierarhic_control_resizer_t::is_gate(const QWidget* w) const {
  // A panel that Qt lays out keeps its own layout, and so shows as it is.
  if (w->layout() && !dynamic_cast<const show_hook_t*>(w->layout())) return false;
  if (std::find(pages_.begin(), pages_.end(), w) != pages_.end()) return true;
  // A sheet: its stack shows one at a time.
  return qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
}

int hierarhic_control_resizer_t::gate_of(const QWidget* w) {
  // Without a relayout to run when a panel shows, every control is placed
  // at once, as before.
  if (!relayout) return -1;
  for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (is_gate(p)) return gate_index(p);
  return -1;
}

int hierarhic_control_resizer_t::gate_index(QWidget* panel) {
  for (std::size_t i = 0; i < gates_.size(); ++i)
    if (gates_[i].panel == panel) return static_cast<int>(i);
  const int outer = gate_of(panel);
  gate_t g{panel, outer, false, nullptr};
  if (!panel->layout()) g.hook = new show_hook_t(panel, [this, panel] { about_to_show(panel); });
  gates_.push_back(g);
  return static_cast<int>(gates_.size()) - 1;
}

bool hierarhic_control_resizer_t::hidden(int gate) const {
  for (int g = gate; g >= 0; g = gates_[static_cast<std::size_t>(g)].outer) {
    const QWidget* p = gates_[static_cast<std::size_t>(g)].panel;
    if (!p || p->isHidden()) return true;
  }
  return false;
}

void hierarhic_control_resizer_t::mark_stale(int gate) {
  for (int g = gate; g >= 0; g = gates_[static_cast<std::size_t>(g)].outer) {
    gate_t& k = gates_[static_cast<std::size_t>(g)];
    if (k.stale || !k.panel || !k.panel->isHidden()) continue;
    k.stale = true;
    // Unsettled, so that showing the panel calls the hook again.
    if (auto* hook = qobject_cast<QLayout*>(k.hook.data())) hook->invalidate();
  }
}

bool hierarhic_control_resizer_t::stale_shown() const {
  for (std::size_t g = 0; g < gates_.size(); ++g)
    if (gates_[g].stale && !hidden(static_cast<int>(g))) return true;
  return false;
}

void hierarhic_control_resizer_t::about_to_show(const QWidget* panel) {
  for (std::size_t g = 0; g < gates_.size(); ++g) {
    if (gates_[g].panel != panel) continue;
    if (!gates_[g].stale) return;
    if (hidden(static_cast<int>(g))) {
      // Settled while still out of sight (Qt settles the layouts of hidden
      // panels too, as their window is shown): unsettled again for the show.
      if (auto* hook = qobject_cast<QLayout*>(gates_[g].hook.data())) hook->invalidate();
      return;
    }
    if (relayout) relayout();
    return;
  }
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

namespace {

int bar_font_of(QWidget* bar, bool& known, int& value) {
  if (!known) {
    const QVariant old = bar->property(bar_font_key);
    known = old.isValid();
    value = known ? old.toInt() : 0;
  }
  return value;
}

}  // namespace

bool hierarhic_control_resizer_t::changes(QWidget* w, entry_t& e) {
  using what_t = entry_t::what_t;
  if (!e.central) {
    const QRect r = e.bounds_of(w);
    if (w->geometry() != r && !caption_fit_keeps_box(w, r)) return true;
  }
  switch (e.what) {
    case what_t::grid: {
      const auto* grid = static_cast<const TStringGrid*>(w);
      return cols_due(grid, e.cell_w) || rows_due(grid, e.cell_h);
    }
    case what_t::led: {
      const auto* led = static_cast<const TAbLED*>(w);
      return led->ledWidth() != std::max(0, e.cell_w) || led->ledHeight() != std::max(0, e.cell_h);
    }
    case what_t::bar:
    case what_t::hbar:
      if (bar_font_of(w, e.bar_font_known, e.bar_font) != e.font || !e.bar_font_known) return true;
      if (e.what == what_t::hbar) return static_cast<const TAbHBar*>(w)->barMinHeight() != std::max(0, e.least);
      return false;
    case what_t::plain:
    case what_t::combo:
      break;
  }
  return false;
}

void hierarhic_control_resizer_t::apply_bar_font(QWidget* w, entry_t& e) {
  if (e.what != entry_t::what_t::bar && e.what != entry_t::what_t::hbar) return;
  if (bar_font_of(w, e.bar_font_known, e.bar_font) == e.font && e.bar_font_known) return;
  // Sized from the bar's font as it stands and from the bar font before, so
  // given at every change of size, seen or not, to come out as it would.
  static_cast<ab_bar_base_t*>(w)->setBarFontHeight(e.font);
  keep_int(w, bar_font_key, e.font);
  e.bar_font_known = true;
  e.bar_font = e.font;
}

void hierarhic_control_resizer_t::apply_bounds(QWidget* w, entry_t& e) {
  using what_t = entry_t::what_t;
  if (!e.central) set_geometry(w, e.bounds_of(w));
  switch (e.what) {
    case what_t::grid: {
      auto* grid = static_cast<TStringGrid*>(w);
      if (cols_due(grid, e.cell_w)) grid->setDefaultColWidth(e.cell_w);
      if (rows_due(grid, e.cell_h)) grid->setDefaultRowHeight(e.cell_h);
      if (e.has_outline && (!e.outline_kept || e.outline_kept_value != e.outline)) {
        keep_int(w, outline_key, e.outline);
        e.outline_kept = true;
        e.outline_kept_value = e.outline;
      }
      break;
    }
    case what_t::led: {
      auto* led = static_cast<TAbLED*>(w);
      if (led->ledWidth() != std::max(0, e.cell_w) || led->ledHeight() != std::max(0, e.cell_h))
        led->setLedSize(e.cell_w, e.cell_h);
      break;
    }
    case what_t::bar:
    case what_t::hbar: {
      auto* bar = static_cast<ab_bar_base_t*>(w);
      apply_bar_font(w, e);
      if (e.what == what_t::hbar && bar->barMinHeight() != std::max(0, e.least)) bar->setBarMinHeight(e.least);
      break;
    }
    case what_t::plain:
    case what_t::combo:
      break;
  }
}

QFont hierarhic_control_resizer_t::font_with_height(const QFont& base, int height, const QString& measured_in) {
  if (!measured_in.isEmpty() && measured_in != base.family()) {
    QFont designed = base;
    designed.setFamily(measured_in);
    const QFont sized = font_with_height(designed, height, {});
    QFont f = base;
    if (sized.pixelSize() > 0) f.setPixelSize(sized.pixelSize());
    else f.setPointSizeF(sized.pointSizeF());
    return f;
  }
  // Fonts compare equal whatever they inherit: the mask keeps them apart.
  const font_key_t key{base, {height, base.resolveMask()}};
  if (const auto it = font_cache_.constFind(key); it != font_cache_.cend()) return *it;
  if (font_cache_.size() >= 4096) font_cache_.clear();
  return *font_cache_.insert(key, ab_font_with_height(base, height, base));
}

void set_font_height(QWidget* w, int height) {
  w->setFont(ab_font_with_height(w->font(), height, w->font()));
  keep_font_height(w, height);
}

int font_height(const QWidget* w) {
  const marks_t* m = marks_of(w);
  return m ? m->font_height : 0;
}

void set_design_family(QWidget* w, const QString& family) { marks_for(w).design_family = family; }

QString design_family(const QWidget* w) {
  const marks_t* m = marks_of(w);
  return m ? m->design_family : QString();
}

int grid_outline_width(const QWidget* grid) { return read_int(grid, outline_key); }

int bar_font_height(const QWidget* bar) { return read_int(bar, bar_font_key); }
