/*
 * Builds a page's controls from its data rows and sets their texts again on a language change.
 * Captions are resolved through a lookup function, and each named control goes into an index where
 * later rows find their parent. A row's parent must therefore be indexed before the row is built.
 */
#include "widgets/form_rows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <stdexcept>

#include "lang/localization.h"
#include "widgets/ab_controls.h"
#include "widgets/list_combo.h"
#include "widgets/wheel_guard.h"

namespace form_rows {

QString text_of(const text_fn& texts, std::uint32_t n) {
  if (texts) return texts(n);
  return QString::fromStdString(localization.selected_language().text_utf8(n));
}

QString caption_text(const caption_t& c, const text_fn& text) {
  // A fixed text wins over an id. A unit id whose text is "ms" becomes "[ms]".
  if (c.literal) return QString::fromUtf8(c.literal);
  if (c.id == 0) return QString();
  return c.unit ? "[" + text(c.id) + "]" : text(c.id);
}

std::optional<QString> language_caption(const caption_t& c, const text_fn& text) {
  if (c.literal || c.id == 0) return std::nullopt;
  return caption_text(c, text);
}

// A null widget or one of another kind is left alone, as every cast then gives null.
void set_caption(QWidget* w, const QString& text) {
  if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
}

QWidget* add_sheet(QTabWidget* tabs, control_index_t& index, const char* name, const QString& caption) {
  // Made without a parent; addTab hands it to the tab widget, which then owns it.
  auto* sheet = new QWidget;
  index.add(sheet, name);
  tabs->addTab(sheet, caption);
  return sheet;
}

void set_tab_text(QTabWidget* tabs, int tab, const QString& caption) { tabs->setTabText(tab, caption); }

void control_index_t::name_widget(QWidget* w, std::string_view name) {
  w->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  // A repeated name replaces the earlier entry, so later rows get the newer control. The index
  // does not own the widgets and does not notice their deletion.
  by_name_.insert_or_assign(std::string(name), w);
}

QWidget* control_index_t::find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

QWidget* control_index_t::parent(std::string_view name) const {
  if (QWidget* p = find(name)) return p;
  throw std::logic_error(owner_ + ": no parent " + std::string(name));
}

// numbers(1, 9, 4) gives "1", "5", "9"; a first above last gives an empty list. The step must be
// positive, since the loop ends only by passing last.
std::vector<std::string> numbers(int first, int last, int step) {
  std::vector<std::string> v;
  for (int n = first; n <= last; n += step) v.push_back(std::to_string(n));
  return v;
}

QComboBox* make_item_combo(QWidget* parent, std::span<const std::uint32_t> ids,
                           std::span<const std::string> fixed, const text_fn& text) {
  auto* c = new list_combo_t(parent);
  widgets::wheel_needs_focus(c);
  // Looked-up items come first so that item i belongs to ids[i], which retext_items relies on.
  for (std::uint32_t n : ids) c->addItem(text(n));
  for (const std::string& s : fixed) c->addItem(QString::fromStdString(s));
  return c;
}

void retext_items(QComboBox* c, std::span<const std::uint32_t> ids, const text_fn& text) {
  // Stops at the shorter of the two; the fixed items after the ids keep their texts.
  for (std::size_t i = 0; i < ids.size() && static_cast<int>(i) < c->count(); ++i)
    c->setItemText(static_cast<int>(i), text(ids[i]));
}

TAbNumSpin* make_num_spin(QWidget* parent, double lo, double hi, double step, const char* format) {
  auto* s = new TAbNumSpin(parent);
  s->setLimits(lo, hi);
  s->setIncrement(step);
  s->setFormat(QString::fromLatin1(format));
  return s;
}

}  // namespace form_rows
