#include "layout/readings_tab_layout.h"

#include <QWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::logic_error("readings page layout: " + what); }

class feeder_t {
 public:
  feeder_t(hierarhic_control_resizer_t& root, QWidget* top) : root_(root), top_(top) {
    if (!top_) fail("no TabReadings");
  }

  void add(const readings_layout_row_t& r) {
    QWidget* parent = find(r.parent);
    QWidget* control = find(r.control);
    if (done_.count(r.control)) fail(std::string(r.control) + " is in the table twice");
    const auto keys = readings_parent_keys(r.parent);
    auto& a = root_[parent][control];
    stream(a.streams().h(), r, r.h_copy, keys[0], r.h, r.led[0], true, parent);
    stream(a.streams().v(), r, r.v_copy, keys[1], r.v, r.led[1], false, parent);
    done_[r.control] = {&r, control};
    for (const readings_named_stream_t& n : readings_named_streams()) {
      if (std::string(n.after) != r.control) continue;
      const auto pk = readings_parent_keys("PanelReadings");
      auto& s = root_[find("PanelReadings")].get_named(n.name, 2, 1);
      s.set_min_flag(0, 1);
      s.set_min_flag(1, 1);
      s.h().add(pk[0], n.h[0], n.h[1]);
      s.v().add(pk[1], n.v[0], n.v[1]);
    }
  }

 private:
  struct registered_t {
    const readings_layout_row_t* row;
    QWidget* widget;
  };

  QWidget* find(const char* name) {
    if (top_->objectName() == QLatin1String(name)) return top_;
    auto* w = top_->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) fail(std::string("no control named ") + name);
    return w;
  }

  void stream(size_stream_t& s, const readings_layout_row_t& r, const char* copy, std::int32_t key,
              std::array<std::int32_t, 2> pos, std::int32_t led, bool horizontal, QWidget* parent) {
    if (copy) {
      const auto it = done_.find(copy);
      if (it == done_.end()) fail(std::string(r.control) + " copies " + copy + ", not registered before it");
      const readings_layout_row_t& o = *it->second.row;
      const bool same = std::string(o.parent) == r.parent && o.font == r.font &&
                        (horizontal ? o.h == pos && o.led[0] == led : o.v == pos && o.led[1] == led);
      if (!same) fail(std::string(r.control) + " copies " + copy + " but lists other values");
      const size_stream_pair_t& from = root_[parent][it->second.widget].streams();
      s = horizontal ? from.h() : from.v();
      return;
    }
    std::vector<std::int32_t> values{pos[0], pos[1], r.font};
    if (s.channels() > 3) values.push_back(led);
    s.add_row(key, values);
  }

  hierarhic_control_resizer_t& root_;
  QWidget* top_;
  std::map<std::string, registered_t> done_;
};

}  // namespace

void init_layout_tab_readings(hierarhic_control_resizer_t& root, QWidget* TabReadings) {
  feeder_t feeder(root, TabReadings);
  for (const readings_layout_row_t& r : readings_layout_rows()) feeder.add(r);
}
