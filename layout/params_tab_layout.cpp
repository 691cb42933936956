#include "layout/params_tab_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

bool params_control_is(const QWidget* w, param_ctl_t kind) {
  if (!w) return false;
  switch (kind) {
    case param_ctl_t::tabs: return qobject_cast<const QTabWidget*>(w);
    case param_ctl_t::group: return qobject_cast<const QGroupBox*>(w);
    case param_ctl_t::label:
    case param_ctl_t::display:
    case param_ctl_t::picture: return qobject_cast<const QLabel*>(w);
    case param_ctl_t::ab_label: return qobject_cast<const TAbLabel*>(w);
    case param_ctl_t::combo: return qobject_cast<const QComboBox*>(w);
    case param_ctl_t::spin: return qobject_cast<const TAbNumSpin*>(w);
    case param_ctl_t::check: return qobject_cast<const QCheckBox*>(w);
    case param_ctl_t::toggle: return qobject_cast<const TAbToggleSwitch*>(w);
    case param_ctl_t::track: return qobject_cast<const QSlider*>(w);
    case param_ctl_t::edit: return qobject_cast<const TEdit*>(w);
    case param_ctl_t::button: return qobject_cast<const QPushButton*>(w);
    case param_ctl_t::shape: return true;
    case param_ctl_t::panel: return qobject_cast<const QFrame*>(w);
    case param_ctl_t::grid: return qobject_cast<const TStringGrid*>(w);
    case param_ctl_t::led: return qobject_cast<const TAbLED*>(w);
    case param_ctl_t::bar: return qobject_cast<const TAbBar*>(w);
  }
  return false;
}

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::logic_error("parameters page layout: " + what); }

struct registered_t {
  const params_layout_row_t* row;
  QWidget* widget;
};

class feeder_t {
 public:
  feeder_t(hierarhic_control_resizer_t& root, QWidget* TabParameters) : root_(root), top_(TabParameters) {
    if (!top_) fail("no TabParameters");
  }

  void add(const params_layout_row_t& r) {
    QWidget* control = find(r.control);
    if (!params_control_is(control, r.kind)) fail(std::string(r.control) + " is not of the expected class");
    if (done_.count(r.control)) fail(std::string(r.control) + " is in the table twice");
    if (r.share) {
      const registered_t& owner = registered(r.share, r.control);
      if (owner.row->share) fail(std::string(r.control) + " shares " + r.share + ", which shares itself");
      root_[find(owner.row->parent)][owner.widget].add(control);
    } else {
      QWidget* parent = find(r.parent);
      const auto [kw, kh] = extent_of(r.parent, r.control);
      auto& a = root_[parent][control];
      stream(a.streams().h(), r, r.h_copy, kw, r.h, r.h_extra, true, parent);
      stream(a.streams().v(), r, r.v_copy, kh, r.v, r.v_extra, false, parent);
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

  // A parent's extent at the design size is what the table gives it.
  std::pair<std::int32_t, std::int32_t> extent_of(const char* parent, const char* by) const {
    if (std::string(parent) == "TabParameters") return {params_design_width, params_design_height};
    const registered_t* p = &registered(parent, by);
    if (p->row->share) p = &registered(p->row->share, by);
    return {p->row->h[1], p->row->v[1]};
  }

  void stream(size_stream_t& s, const params_layout_row_t& r, const char* copy, std::int32_t key,
              std::array<std::int32_t, 2> pos, std::array<std::int32_t, 2> extra, bool horizontal,
              QWidget* parent) {
    if (copy) {
      const registered_t& src = registered(copy, r.control);
      const params_layout_row_t& o = *src.row;
      const bool same = std::string(o.parent) == r.parent && o.font == r.font &&
                        (horizontal ? o.h == pos && o.h_extra == extra : o.v == pos && o.v_extra == extra);
      if (!same) fail(std::string(r.control) + " copies " + copy + " but lists other values");
      const size_stream_pair_t& from = root_[parent][src.widget].streams();
      s = horizontal ? from.h() : from.v();
      return;
    }
    std::vector<std::int32_t> values{pos[0], pos[1], r.font};
    const unsigned n = s.channels();
    for (unsigned c = 3; c < n; ++c) values.push_back(extra[c - 3]);
    s.add_row(key, values);
  }

  hierarhic_control_resizer_t& root_;
  QWidget* top_;
  std::map<std::string, registered_t> done_;
};

}  // namespace

void init_layout_tab_parameters(hierarhic_control_resizer_t& root, QWidget* TabParameters) {
  feeder_t feeder(root, TabParameters);
  for (const params_layout_row_t& r : params_layout_rows()) feeder.add(r);
}
