#include "layout/caption_fit.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/caption_measure.h"
#include "layout/caption_room.h"
#include "layout/widget_layout.h"
#include "widgets/list_combo.h"
#include "widgets/ab_controls.h"
#include "widgets/text_fit.h"

namespace {

// What this pass gave a widget and what it had before, so that the next pass
// starts from the layout's box and font unless someone placed it since; and
// what the caption looked like when last fitted: unchanged, it is not
// measured again. Kept beside the widgets rather than as their dynamic
// properties, which every resize would look up by name.
struct fit_state_t {
  bool has_fit_rect = false;
  QRect fit_rect, base_rect;
  bool has_fit_px = false;
  int fit_px = 0, base_px = 0, layout_height = 0;
  bool has_seen = false;
  qulonglong seen = 0;
  // What `seen` was taken from: while the caption, box and font are these,
  // it would come out the same, and nothing is hashed.
  QString seen_text;
  QRect seen_rect;
  QFont seen_font;
  bool wrapped = false;  // a button that wraps its caption itself
  bool watched = false;  // fitted when shown
  // A drop-down's list: `seen` is of its items and font, hashed again only
  // after its model said that items changed or it got another view or font.
  bool items_changed = true;
  const QObject* items_model = nullptr;
  const QObject* items_view = nullptr;
  QFont items_font;
};

// A node map: a widget's state stays where it is while others are added
// (fitting one caption may resize and so fit others).
std::unordered_map<const QObject*, fit_state_t>& states() {
  static std::unordered_map<const QObject*, fit_state_t> all;
  return all;
}

const fit_state_t* state_of(const QObject* w) {
  const auto& all = states();
  const auto it = all.find(w);
  return it == all.end() ? nullptr : &it->second;
}

fit_state_t& state_for(QObject* w) {
  auto [it, added] = states().try_emplace(w);
  if (added) QObject::connect(w, &QObject::destroyed, qApp, [w] { states().erase(w); });
  return it->second;
}

constexpr int gap = 2;  // kept clear of a neighbour
// A font is never cut below two thirds of the size the layout gave it, so a
// caption never reads far smaller than those beside it, nor below 9 pixels;
// a caption that still lacks room needs a shorter text or a wider box.
constexpr int least_font_thirds = 2;
constexpr int least_font_px = 9;

int least_font_size(int size) { return std::min(size, std::max(least_font_px, (size * least_font_thirds + 2) / 3)); }

// Whether `text` wrapped at word breaks fits `room` in the font `f`.
bool fits_wrapped(const QFont& f, const QString& text, const QRect& room) {
  const QSize s = wrapped_text_size(f, text, room.width());
  return s.width() <= room.width() && s.height() <= room.height();
}

enum class kind_t : std::uint8_t { none, label, check, button, colour_button };

kind_t kind_of(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (!l->pixmap().isNull() || l->wordWrap() || l->text().trimmed().isEmpty()) return kind_t::none;
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
      return kind_t::none;
    return kind_t::label;
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
    return static_cast<const QAbstractButton*>(w)->text().trimmed().isEmpty() ? kind_t::none : kind_t::check;
  if (const auto* b = qobject_cast<const QPushButton*>(w)) return b->text().trimmed().isEmpty() ? kind_t::none : kind_t::button;
  if (const auto* c = qobject_cast<const TAbColBitBtn*>(w))
    return c->shownText().trimmed().isEmpty() ? kind_t::none : kind_t::colour_button;
  return kind_t::none;
}

QString text_of(const QWidget* w, kind_t k) {
  if (k == kind_t::label) return static_cast<const QLabel*>(w)->text();
  if (k == kind_t::colour_button) return static_cast<const TAbColBitBtn*>(w)->shownText();
  return static_cast<const QAbstractButton*>(w)->text();
}

int text_width(const QFont& f, kind_t k, const QString& text) {
  // Remembered: a drag fits every caption in sight on every step, each at
  // one of a few font sizes, and measuring shapes the whole text.
  return measured_text_width(f, (k == kind_t::check || k == kind_t::button) ? Qt::TextShowMnemonic : 0, text);
}

// Pixels of the box that are not the text's: frames, margins, indicators.
int chrome_of(QWidget* w, kind_t k, const QFont& f) {
  switch (k) {
    case kind_t::label: {
      const auto* l = static_cast<const QLabel*>(w);
      int extra = w->width() - w->contentsRect().width() + 2 * l->margin();
      if (l->indent() > 0) extra += l->indent();
      else if (l->indent() < 0 && l->frameWidth() > 0) extra += QFontMetrics(f).horizontalAdvance(QLatin1Char('x')) / 2;
      return extra + 1;
    }
    case kind_t::check:
    case kind_t::button: {
      QStyleOptionButton opt;
      opt.initFrom(w);
      opt.text = static_cast<QAbstractButton*>(w)->text();
      const QStyle::SubElement e = k == kind_t::button                   ? QStyle::SE_PushButtonContents
                                   : qobject_cast<QCheckBox*>(w) != nullptr ? QStyle::SE_CheckBoxContents
                                                                            : QStyle::SE_RadioButtonContents;
      int extra = w->width() - w->style()->subElementRect(e, &opt, w).width();
      if (k == kind_t::button) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        if (!b->icon().isNull()) extra += b->iconSize().width() + 4;
      }
      return extra + 1;
    }
    case kind_t::colour_button: return 7;  // its face keeps 3 pixels each side clear
    case kind_t::none: break;
  }
  return 0;
}

caption_align_t align_of(const QWidget* w, kind_t k) {
  if (k != kind_t::label) return caption_align_t::left;
  const Qt::Alignment a = static_cast<const QLabel*>(w)->alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignRight) return caption_align_t::right;
  if (a & Qt::AlignHCenter) return caption_align_t::centre;
  return caption_align_t::left;
}

// Whether a neighbour draws anything a grown caption must keep clear of:
// frames drawn behind a row and backgrounds do not, nor empty labels.
bool is_obstacle(const QWidget* s) {
  const char* cls = s->metaObject()->className();
  if (qstrcmp(cls, "TShape") == 0 || qstrcmp(cls, "TAbGradient") == 0) return false;
  if (const auto* l = qobject_cast<const QLabel*>(s); l && l->text().trimmed().isEmpty() && l->pixmap().isNull())
    return !l->frameShape();  // a framed empty label is a value display
  return true;
}

// The stretch a neighbour covers along the row: a label's text, any other
// control's whole box.
caption_span_t covered_by(const QWidget* s) {
  const QRect g = s->geometry();
  if (const auto* l = qobject_cast<const QLabel*>(s); l && kind_of(s) == kind_t::label) {
    const QRect tr = placed_text_box(l->font(), l->contentsRect(), static_cast<int>(l->alignment()), l->text());
    const QRect r = tr.translated(g.topLeft()) & g;
    if (r.isEmpty()) return {};
    return {r.left(), r.right() + 1};
  }
  return {g.left(), g.right() + 1};
}

caption_span_t room_of(QWidget* w, const QRect& box) {
  QWidget* p = w->parentWidget();
  QRect inside = p->contentsRect();
  if (qobject_cast<QGroupBox*>(p)) inside.adjust(3, 0, -3, 0);
  std::vector<caption_span_t> others;
  for (QObject* o : p->children()) {
    auto* s = qobject_cast<QWidget*>(o);
    if (!s || s == w || s->isWindow() || !is_obstacle(s)) continue;
    const QRect g = s->geometry();
    if (g.contains(box) || g.contains(w->geometry())) continue;  // what it sits on
    if (std::min(g.bottom(), box.bottom()) - std::max(g.top(), box.top()) < 2) continue;  // another row
    others.push_back(covered_by(s));
  }
  return caption_room({box.left(), box.right() + 1}, {inside.left(), inside.right() + 1}, others.data(),
                      static_cast<int>(others.size()), gap);
}

qulonglong seen(const QWidget* w, const QString& text) {
  const QRect g = w->geometry();
  return qHashMulti(0, text, g.x(), g.y(), g.width(), g.height(), w->font());
}

void remember_seen(fit_state_t& st, const QWidget* w, const QString& text) {
  st.has_seen = true;
  st.seen = seen(w, text);
  st.seen_text = text;
  st.seen_rect = w->geometry();
  st.seen_font = w->font();
}

void fit(QWidget* w, kind_t k) {
  // Start again from what the layout or the page gave, unless it moved it.
  fit_state_t& st = state_for(w);
  QRect base_rect = w->geometry();
  if (st.has_fit_rect && st.fit_rect == w->geometry()) base_rect = st.base_rect;
  // Sizes, not whole fonts: a language change gives the fitted font another
  // family and leaves its size.
  QFont base_font = w->font();
  if (st.has_fit_px && st.fit_px == text_fit::pixel_size(w->font()) && st.layout_height == font_height(w))
    base_font.setPixelSize(st.base_px);

  const QString text = text_of(w, k);
  const int chrome = chrome_of(w, k, base_font);
  const int need = text_width(base_font, k, text) + chrome;
  const caption_span_t box{base_rect.left(), base_rect.right() + 1};
  const bool grows = k == kind_t::label || k == kind_t::check;
  const caption_span_t room = grows ? room_of(w, base_rect) : box;
  caption_span_t span = grow_caption(box, need, align_of(w, k), room);
  QFont font = base_font;
  const bool wrapped = k == kind_t::button && wraps_caption(w);
  if (wrapped) {
    // Wrapped at word breaks it needs no width beyond its box: only a font
    // small enough for the lines to fit its height.
    span = box;
    const QRect cr = wrapped_caption_rect(w);
    const int size = text_fit::pixel_size(base_font);
    const int least = least_font_size(size);
    QFont probe = base_font;
    for (int px = size; px >= least; --px) {
      probe.setPixelSize(px);
      if (fits_wrapped(probe, text, cr) || px == least) break;
    }
    if (text_fit::pixel_size(probe) < size) font = probe;
  }
  if (span.width() < need && !wrapped) {
    const int size = QFontInfo(base_font).pixelSize();
    const int least = least_font_size(size);
    const int widest = grow_caption(box, 1 << 20, align_of(w, k), room).width();
    QFont probe = base_font;
    const int px = caption_font_size(size, least, widest, [&](int s) {
      probe.setPixelSize(s);
      return text_width(probe, k, text) + chrome;
    });
    if (px < size) {
      font.setPixelSize(px);
      span = grow_caption(box, text_width(font, k, text) + chrome, align_of(w, k), room);
    }
  }
  const QRect rect(span.left, base_rect.top(), span.width(), base_rect.height());

  if (w->geometry() != rect) w->setGeometry(rect);
  if (!(w->font() == font)) w->setFont(font);
  st.has_fit_rect = rect != base_rect;
  if (st.has_fit_rect) {
    st.fit_rect = rect;
    st.base_rect = base_rect;
  }
  st.has_fit_px = !(font == base_font);
  if (st.has_fit_px) {
    st.fit_px = font.pixelSize();
    st.base_px = text_fit::pixel_size(base_font);
    st.layout_height = font_height(w);
  }
  remember_seen(st, w, text);
}

// The drop-down list may be wider than its box: wide enough for its items.
void fit_popup(QComboBox* c) {
  // A list not made yet is fitted when it opens: looking at it would make it.
  if (auto* lc = qobject_cast<list_combo_t*>(c); lc && !lc->list_ready()) {
    lc->fit_list_when_open();
    return;
  }
  QAbstractItemView* v = c->view();
  if (!v) return;
  fit_state_t& st = state_for(c);
  if (st.items_model != c->model()) {
    st.items_model = c->model();
    st.items_changed = true;
    const auto changed = [c] { state_for(c).items_changed = true; };
    QAbstractItemModel* m = c->model();
    QObject::connect(m, &QAbstractItemModel::dataChanged, c, changed);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, c, changed);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, c, changed);
    QObject::connect(m, &QAbstractItemModel::rowsMoved, c, changed);
    QObject::connect(m, &QAbstractItemModel::modelReset, c, changed);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, c, changed);
  }
  if (st.has_seen && !st.items_changed && st.items_view == v && st.items_font == v->font()) return;
  st.items_changed = false;
  st.items_view = v;
  st.items_font = v->font();
  std::size_t items = qHash(v->font());
  for (int i = 0; i < c->count(); ++i) items = qHashMulti(items, c->itemText(i));
  if (st.has_seen && st.seen == items) return;
  st.has_seen = true;
  st.seen = items;
  const int want = widgets::list_width(c, v);
  if (v->minimumWidth() != want) v->setMinimumWidth(want);
}

}  // namespace

void set_wrapping_caption(QWidget* w) { state_for(w).wrapped = true; }

bool wraps_caption(const QWidget* w) {
  const fit_state_t* st = state_of(w);
  return st && st->wrapped;
}

QRect wrapped_caption_rect(QWidget* w) {
  QStyleOptionButton opt;
  opt.initFrom(w);
  return w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w).adjusted(2, 1, -2, -1);
}

bool caption_fit_keeps_box(const QWidget* w, const QRect& given) {
  const fit_state_t* st = state_of(w);
  return st && st->has_fit_rect && st->fit_rect == w->geometry() && st->base_rect == given;
}

bool caption_fit_keeps_font(const QWidget* w, const QFont& given) {
  const fit_state_t* st = state_of(w);
  return st && st->has_fit_px && st->fit_px == text_fit::pixel_size(w->font()) && st->base_px == text_fit::pixel_size(given);
}

caption_fit_report_t caption_fit_report(const QWidget* w) {
  caption_fit_report_t r;
  if (const fit_state_t* st = state_of(w)) {
    r.grown = st->has_fit_rect;
    r.base_rect = st->base_rect;
    r.smaller = st->has_fit_px;
    r.base_px = st->base_px;
  }
  return r;
}

namespace {

// What fit_captions looks at, by class; the same for every widget of one
// class, so worked out once per class.
enum class class_t : std::uint8_t { other, label, button, colour_button, combo };

class_t class_of(const QWidget* w) {
  // A few dozen classes: a small table by the class's address, filled as
  // they come (a clash just works the class out again).
  struct slot_t {
    const QMetaObject* meta = nullptr;
    class_t c = class_t::other;
  };
  static std::array<slot_t, 256> known;
  const QMetaObject* m = w->metaObject();
  slot_t& slot = known[(reinterpret_cast<std::uintptr_t>(m) >> 4) % known.size()];
  if (slot.meta == m) return slot.c;
  class_t c = class_t::other;
  if (qobject_cast<const QLabel*>(w)) c = class_t::label;
  else if (qobject_cast<const QAbstractButton*>(w)) c = class_t::button;
  else if (qobject_cast<const TAbColBitBtn*>(w)) c = class_t::colour_button;
  else if (qobject_cast<const QComboBox*>(w)) c = class_t::combo;
  slot = {m, c};
  return c;
}

// The caption text_of gives for any kind but none.
QString caption_of(const QWidget* w, class_t c) {
  if (c == class_t::label) return static_cast<const QLabel*>(w)->text();
  if (c == class_t::colour_button) return static_cast<const TAbColBitBtn*>(w)->shownText();
  return static_cast<const QAbstractButton*>(w)->text();
}

// Fits `w` if it is a caption or a drop-down whose text or box changed since
// it was last fitted.
void fit_if_changed(QWidget* w, class_t c) {
  if (w->isWindow() || !w->parentWidget()) return;
  // Nothing placed it: it is never shown.
  if (!w->testAttribute(Qt::WA_Resized) && !w->testAttribute(Qt::WA_Moved)) return;
  // A Qt layout sizes its widgets to their texts itself.
  if (const QLayout* l = w->parentWidget()->layout(); l && l->indexOf(w) >= 0) return;
  if (c == class_t::combo) {
    fit_popup(static_cast<QComboBox*>(w));
    return;
  }
  auto& all = states();
  const auto found = all.find(w);
  fit_state_t* st = found == all.end() ? nullptr : &found->second;
  if (st && st->has_seen) {
    // The caption, box and font it was fitted in: nothing to hash.
    const QString text = caption_of(w, c);
    if (text == st->seen_text && w->geometry() == st->seen_rect && w->font() == st->seen_font) return;
  }
  const kind_t k = kind_of(w);
  if (k == kind_t::none) return;
  if (st && st->has_seen) {
    const QString text = text_of(w, k);
    if (st->seen == seen(w, text)) {
      // Hashes alike: as good as unchanged.
      remember_seen(*st, w, text);
      return;
    }
  }
  fit(w, k);
}

// Hidden captions (other pages and sheets) are fitted when they are shown:
// a drag of the window then measures only what is in sight.
class caption_watch_t final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      fit_if_changed(w, class_of(w));
    }
    return false;
  }
};

// On the application: counts the changes of any widget tree (a widget added
// or removed, a widget restacked: the only ways the widgets findChildren
// gives or their order can change), so that a pass finds its captions without
// walking the tree. Other objects come and go all the time (single-shot
// timers, the style's animations) and hold no widgets.
std::uint64_t tree_change_count = 0;

class tree_watch_t final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
        if (static_cast<QChildEvent*>(e)->child()->isWidgetType()) ++tree_change_count;
        break;
      case QEvent::ZOrderChange:
        ++tree_change_count;
        break;
      default:
        break;
    }
    return false;
  }
};

std::uint64_t tree_changes() {
  static QPointer<tree_watch_t> watch;
  if (!watch) {
    // First use, or an application made anew: what happened meanwhile went
    // unseen, so it counts as a change.
    watch = new tree_watch_t(qApp);
    qApp->installEventFilter(watch);
    ++tree_change_count;
  }
  return tree_change_count;
}

// The captions and drop-downs below one root, in findChildren's order, as
// long as no widget tree changed.
struct candidate_t {
  QPointer<QWidget> w;  // a widget gone is passed over, whatever happened
  class_t c;
  bool watched;  // its Show is watched (known without a look-up)
};
struct candidates_t {
  QPointer<QWidget> root;
  std::uint64_t tree_changes = 0;
  std::vector<candidate_t> list;
};

void collect_candidates(const QObject* o, std::vector<candidate_t>& out) {
  for (QObject* child : o->children()) {
    if (child->isWidgetType()) {
      auto* w = static_cast<QWidget*>(child);
      if (const class_t c = class_of(w); c != class_t::other) out.push_back({w, c, false});
    }
    collect_candidates(child, out);
  }
}

std::shared_ptr<candidates_t> candidates_of(QWidget* root) {
  static std::unordered_map<const QWidget*, std::shared_ptr<candidates_t>> roots;
  const std::uint64_t now = tree_changes();
  std::shared_ptr<candidates_t>& known = roots[root];
  if (!known || known->root != root || known->tree_changes != now) {
    // Made anew rather than refilled: a pass still going through the old
    // list keeps it.
    known = std::make_shared<candidates_t>();
    known->root = root;
    known->tree_changes = now;
    collect_candidates(root, known->list);
  }
  return known;
}

}  // namespace

void fit_captions(QWidget* root) {
  if (!root) return;
  // Made again for an application made anew, like the tree watch.
  static QPointer<caption_watch_t> watch;
  if (!watch) watch = new caption_watch_t(qApp);
  const std::shared_ptr<candidates_t> found = candidates_of(root);
  for (candidate_t& k : found->list) {
    QWidget* w = k.w;
    if (!w) continue;
    if (w->isVisible()) {
      fit_if_changed(w, k.c);
    } else if (!k.watched) {
      if (fit_state_t& st = state_for(w); !st.watched) {
        w->installEventFilter(watch.data());
        st.watched = true;
      }
      k.watched = true;
    }
  }
}
