// Pages built from rows of data: a row's caption, the index of the controls
// built so far (a row names its parent, which a row before it built), the
// rows of a page, the makers of the controls whose rows carry more than a
// caption, and the language pass over them.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/text_ids.h"

class QComboBox;
class QTabWidget;
class QWidget;
class TAbNumSpin;

namespace form_rows {

using text_fn = std::function<QString(std::uint32_t)>;

// The text of a text id: the last language pass's lookup `texts`, before the
// first pass the selected language's own.
QString text_of(const text_fn& texts, std::uint32_t n);

// A caption: a text id, a unit id shown as "[unit]", or a fixed text. A bare
// text id is a caption too; 0 is none.
struct caption_t {
  std::uint32_t id = 0;
  bool unit = false;
  const char* literal = nullptr;

  constexpr caption_t() = default;
  constexpr caption_t(std::uint32_t text_id) : id(text_id) {}
  constexpr caption_t(std::uint32_t n, bool is_unit, const char* text) : id(n), unit(is_unit), literal(text) {}
};
// The words of the row tables; a builder takes them all with
// `using namespace form_rows::captions`.
inline namespace captions {
constexpr caption_t id(std::uint32_t n) { return {n, false, nullptr}; }
constexpr caption_t unit(std::uint32_t n) { return {n, true, nullptr}; }
constexpr caption_t lit(const char* s) { return {0, false, s}; }
constexpr caption_t none() { return {}; }
// Text ids of the units the pages show as "[unit]" captions.
inline constexpr std::uint32_t u_ms = txt::unit_ms, u_s = txt::unit_s, u_pct = txt::unit_percent, u_bar = txt::unit_bar,
                               u_v = txt::unit_volt, u_rpm = txt::unit_rpm, u_deg = txt::unit_deg_c,
                               u_km = txt::unit_km;
}  // namespace captions

QString caption_text(const caption_t& c, const text_fn& text);
// What a language pass sets again: a looked-up caption; a fixed text or none
// stays as built (nullopt).
std::optional<QString> language_caption(const caption_t& c, const text_fn& text);
// A group's title, a label's or a button's text, by the control's kind.
void set_caption(QWidget* w, const QString& text);

class control_index_t {
 public:
  // `owner` names the page in the error of a missing parent.
  explicit control_index_t(std::string owner) : owner_(std::move(owner)) {}

  template <class W>
  W* add(W* w, std::string_view name) {
    name_widget(w, name);
    return w;
  }
  // Null when no control of that name was built.
  QWidget* find(std::string_view name) const;
  // A missing parent is a fault of the rows: thrown, never built elsewhere.
  QWidget* parent(std::string_view name) const;

 private:
  void name_widget(QWidget* w, std::string_view name);

  std::string owner_;
  std::map<std::string, QWidget*, std::less<>> by_name_;
};

// A control of a page `Page`: the member that keeps it (null: kept by name
// only), its object name, its parent's name and its caption.
template <class Page, class T>
struct row_t {
  T* Page::*member;
  const char* name;
  const char* parent;
  caption_t caption;
};

// Makes the control of every row in order: `make(parent, caption)` builds
// it, the index names it, the row's member (if any) keeps it.
template <class Page, class Rows, class Make>
void build_rows(Page& page, const Rows& rows, control_index_t& index, const text_fn& text, Make&& make) {
  for (const auto& r : rows) {
    auto* w = make(index.parent(r.parent), caption_text(r.caption, text));
    index.add(w, r.name);
    if (r.member) page.*r.member = w;
  }
}
// The maker of a control that takes its caption in its constructor.
template <class W>
W* captioned(QWidget* parent, const QString& caption) {
  return new W(caption, parent);
}

// A language pass over rows: `control(row)` is the row's control. With
// `keep_on_empty` an empty text leaves the caption as it was.
template <class Rows, class Control>
void retext_rows_by(const Rows& rows, const text_fn& text, Control&& control, bool keep_on_empty) {
  for (const auto& r : rows)
    if (const std::optional<QString> s = language_caption(r.caption, text); s && !(keep_on_empty && s->isEmpty()))
      set_caption(control(r), *s);
}
// The same over rows whose members keep their controls.
template <class Page, class Rows>
void retext_rows(Page& page, const Rows& rows, const text_fn& text, bool keep_on_empty) {
  retext_rows_by(rows, text, [&page](const auto& r) { return page.*r.member; }, keep_on_empty);
}

// The sheets of a page control: the member that keeps a sheet, its object
// name and the text id of its tab.
template <class Page>
struct sheet_row_t {
  QWidget* Page::*member;
  const char* name;
  std::uint32_t caption;
};
// A new sheet, named, as the last tab of `tabs`.
QWidget* add_sheet(QTabWidget* tabs, control_index_t& index, const char* name, const QString& caption);
void set_tab_text(QTabWidget* tabs, int tab, const QString& caption);
template <class Page, class Sheets>
void add_sheets(Page& page, QTabWidget* tabs, const Sheets& sheets, control_index_t& index, const text_fn& text) {
  for (const auto& s : sheets) page.*s.member = add_sheet(tabs, index, s.name, text(s.caption));
}
template <class Sheets>
void retext_sheets(QTabWidget* tabs, const Sheets& sheets, const text_fn& text) {
  int tab = 0;
  for (const auto& s : sheets) set_tab_text(tabs, tab++, text(s.caption));
}

// Rows of a page `Page`: a drop-down list's items (looked-up texts, then
// fixed ones) and a number spin's range, step and display format.
// A list's row may leave out its fixed items.
template <class Page>
struct combo_row_t {
  combo_row_t(QComboBox* Page::*m, const char* n, const char* p, std::vector<std::uint32_t> text_ids,
              std::vector<std::string> fixed_items = {})
      : member(m), name(n), parent(p), ids(std::move(text_ids)), fixed(std::move(fixed_items)) {}

  QComboBox* Page::*member;
  const char* name;
  const char* parent;
  std::vector<std::uint32_t> ids;
  std::vector<std::string> fixed;
};
template <class Page>
struct spin_row_t {
  TAbNumSpin* Page::*member;
  const char* name;
  const char* parent;
  double lo, hi, step;
  const char* format;
};

// The rows of the page a builder calls `P`, named by their member:
// ROW(member, parent, caption), COMBO(member, parent, text ids, fixed items),
// SPIN(member, parent, lo, hi, step, format). The builder undefines them
// after its tables.
#define ROW(m, parent, cap) {&P::m, #m, #parent, cap}
#define COMBO(m, parent, ids, fixed) {&P::m, #m, #parent, ids, fixed}
#define SPIN(m, parent, lo, hi, step, fmt) {&P::m, #m, #parent, lo, hi, step, fmt}

// The fixed items "first", ..., "last" of a numeric list.
std::vector<std::string> numbers(int first, int last, int step = 1);

// A drop-down list of the looked-up texts, then the fixed ones; the wheel
// changes it only while it has the focus (widgets/wheel_guard.h).
QComboBox* make_item_combo(QWidget* parent, std::span<const std::uint32_t> ids,
                           std::span<const std::string> fixed, const text_fn& text);
TAbNumSpin* make_num_spin(QWidget* parent, double lo, double hi, double step, const char* format);
// A language pass over a list: its looked-up items get their texts again in
// place, so the selection stays.
void retext_items(QComboBox* c, std::span<const std::uint32_t> ids, const text_fn& text);

}  // namespace form_rows
