/*
 * Finds a table's controls by object name and appends rows to their size streams. The first
 * look-up of a name other than the top's walks the widget tree into an index, which later look-ups
 * share. Failures throw std::logic_error with the table's own prefix.
 */
#include "layout/table_feeder.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <vector>

table_feeder_base_t::table_feeder_base_t(hierarhic_control_resizer_t& root, QWidget* top, table_feeder_rules_t rules)
    : root_(root), top_(top), rules_(std::move(rules)) {
  if (!top_) fail(rules_.no_top);
}

void table_feeder_base_t::fail(const std::string& what) const {
  throw std::logic_error(rules_.what + ": " + what);
}

struct table_feeder_base_t::names_t {
  QHash<QString, QWidget*> first;
};

namespace {

// The widgets under `parent` in the order findChild tries them: the direct
// children, then the subtree of each child in turn; a name keeps its first.
void index_names(const QObject* parent, QHash<QString, QWidget*>& first) {
  const QObjectList& children = parent->children();
  for (QObject* c : children) {
    if (!c->isWidgetType()) continue;
    const QString name = c->objectName();
    if (!name.isEmpty() && !first.contains(name)) first.insert(name, static_cast<QWidget*>(c));
  }
  // Descends only after all direct children are entered, so a direct child wins over a same-named
  // widget nested in an earlier sibling.
  for (QObject* c : children) index_names(c, first);
}

}  // namespace

QWidget* table_feeder_base_t::find(const char* name) const {
  if (top_->objectName() == QLatin1String(name)) return top_;
  if (!names_) {
    auto names = std::make_shared<names_t>();
    index_names(top_, names->first);
    names_ = std::move(names);
  }
  const QString wanted = QString::fromLatin1(name);
  QWidget* w = names_->first.value(wanted);
  // A widget added or renamed since indexing is missed above, so the live tree is searched before
  // giving up.
  if (!w || w->objectName() != wanted) w = top_->findChild<QWidget*>(wanted);
  if (!w) fail(std::string("no control named ") + name);
  return w;
}

void table_feeder_base_t::add_row(size_stream_t& s, std::int32_t key, std::array<std::int32_t, 2> pos,
                                  std::int32_t font, std::span<const std::int32_t> extra) {
  std::vector<std::int32_t> values{pos[0], pos[1], font};
  // Channel 3 takes extra[0]: a four-channel stream given two extras uses just the first.
  for (unsigned c = 3; c < s.channels() && c - 3 < extra.size(); ++c) values.push_back(extra[c - 3]);
  s.add_row(key, values);
}
