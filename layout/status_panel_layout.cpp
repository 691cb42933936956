#include "layout/status_panel_layout.h"

#include <QWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::logic_error("panel layout: " + what); }

struct registered_t {
  const panel_layout_row_t* row;
  QWidget* widget;
};

// Design extents of the frame's panels, whose own rows are the frame's.
const std::map<std::string, std::pair<std::int32_t, std::int32_t>> frame_extents = {
    {"PanelLeft", {74, 579}}, {"PanelDown", {805, 115}}};

class feeder_t {
 public:
  feeder_t(hierarhic_control_resizer_t& root, QWidget* top) : root_(root), top_(top) {
    if (!top_) fail("no top control");
  }

  void add(const panel_layout_row_t& r) {
    QWidget* control = find(r.control);
    if (done_.count(r.control)) fail(std::string(r.control) + " is in the table twice");
    if (r.share) {
      const registered_t& owner = registered(r.share, r.control);
      root_[find(owner.row->parent)][owner.widget].add(control);
    } else {
      QWidget* parent = find(r.parent);
      const auto [kw, kh] = extent_of(r.parent, r.control);
      auto& a = root_[parent][control];
      stream(a.streams().h(), r, r.h_copy, kw, r.h, r.led[0], true, parent);
      stream(a.streams().v(), r, r.v_copy, kh, r.v, r.led[1], false, parent);
      if (r.led_min) {
        if (a.streams().channels() < 4) fail(std::string(r.control) + " has no lamp channel");
        a.streams().set_min_flag(3, 1);
      }
    }
    done_[r.control] = {&r, control};
  }

 private:
  QWidget* find(const char* name) {
    if (top_->objectName() == QLatin1String(name)) return top_;
    auto* w = top_->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) fail(std::string("no control named ") + name);
    return w;
  }

  const registered_t& registered(const char* name, const char* by) const {
    const auto it = done_.find(name);
    if (it == done_.end()) fail(std::string(by) + " refers to " + name + ", not registered before it");
    return it->second;
  }

  std::pair<std::int32_t, std::int32_t> extent_of(const char* parent, const char* by) const {
    if (const auto it = frame_extents.find(parent); it != frame_extents.end()) return it->second;
    const registered_t& p = registered(parent, by);
    return {p.row->h[1], p.row->v[1]};
  }

  void stream(size_stream_t& s, const panel_layout_row_t& r, const char* copy, std::int32_t key,
              std::array<std::int32_t, 2> pos, std::int32_t led, bool horizontal, QWidget* parent) {
    if (copy) {
      const registered_t& src = registered(copy, r.control);
      const panel_layout_row_t& o = *src.row;
      const bool same = std::string(o.parent) == r.parent && o.font == r.font &&
                        (horizontal ? o.h == pos && o.led[0] == led : o.v == pos && o.led[1] == led);
      if (!same) fail(std::string(r.control) + " copies " + copy + " but lists other values");
      const size_stream_pair_t& from = root_[parent][src.widget].streams();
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

void feed(hierarhic_control_resizer_t& root, QWidget* top, std::span<const panel_layout_row_t> rows) {
  feeder_t f(root, top);
  for (const panel_layout_row_t& r : rows) f.add(r);
}

}  // namespace

void init_layout_left_menu(hierarhic_control_resizer_t& root, QWidget* top) {
  feed(root, top, left_menu_layout_rows());
}

void init_layout_down_panel(hierarhic_control_resizer_t& root, QWidget* top) {
  feed(root, top, down_panel_layout_rows());
}
