#include "layout/table_feeder.h"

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

QWidget* table_feeder_base_t::find(const char* name) const {
  if (top_->objectName() == QLatin1String(name)) return top_;
  auto* w = top_->findChild<QWidget*>(QString::fromLatin1(name));
  if (!w) fail(std::string("no control named ") + name);
  return w;
}

void table_feeder_base_t::add_row(size_stream_t& s, std::int32_t key, std::array<std::int32_t, 2> pos,
                                  std::int32_t font, std::span<const std::int32_t> extra) {
  std::vector<std::int32_t> values{pos[0], pos[1], font};
  for (unsigned c = 3; c < s.channels() && c - 3 < extra.size(); ++c) values.push_back(extra[c - 3]);
  s.add_row(key, values);
}
