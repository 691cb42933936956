// Control associations and the per-parent and per-window resizers.
//
// A window's layout root maps each parent control to the layout of its
// children; each child has an association: a shared, reference-counted body
// holding the child's pair of streams, which further controls may join so
// that they always get the same bounds. The root keeps an index (control ->
// body) over every laid-out control, through which a parent finds the size
// computed for itself as a child.
//
// The engine is written over any control type. `Traits` tells it what it
// needs of a control:
//   static control_kind_t kind(const Control*);     // chooses the channels
//   static layout_extent_t client_size(Control*);   // for the window's own entry
// The window-system side supplies Traits and moves the controls (apply).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/stream_pair.h"

// What a control's streams carry: 3 channels (position, extent, font
// height); an LED adds its lamp size; a grid adds its default cell size and
// the outline width its cell drawing paints.
enum class control_kind_t : std::uint8_t { plain, led, grid };

inline unsigned channels_of(control_kind_t k) {
  return k == control_kind_t::led ? 4u : k == control_kind_t::grid ? 5u : 3u;
}

namespace layout_channel {
inline constexpr int position = 0;
inline constexpr int extent = 1;
inline constexpr int font = 2;
inline constexpr int cell = 3;     // LED lamp size, grid default cell size
inline constexpr int outline = 4;  // grid outline width
}  // namespace layout_channel

struct layout_extent_t {
  long double width = 0;
  long double height = 0;
  bool operator==(const layout_extent_t&) const = default;
};

// The body shared by the controls of one association.
template <class Control>
struct basic_assoc_body_t {
  explicit basic_assoc_body_t(unsigned channels) : streams(channels) {}
  size_stream_pair_t streams;
  std::int32_t ref_count = 1;
  std::vector<Control*> controls;  // in joining order
  void release() {
    if (--ref_count == 0) delete this;
  }
};

// One entry of a window's index: a control and the body that places it.
template <class Control>
struct basic_simple_assoc_t {
  basic_simple_assoc_t(Control* c, basic_assoc_body_t<Control>* p) : control(c), priv(p) {}
  Control* control;
  basic_assoc_body_t<Control>* priv;  // not owned
  bool operator<(const basic_simple_assoc_t& o) const { return std::less<Control*>()(control, o.control); }
  bool operator==(const basic_simple_assoc_t& o) const { return control == o.control; }
};

template <class Control>
class basic_controls_assoc_t {
 public:
  using priv_t = basic_assoc_body_t<Control>;
  using index_t = std::vector<basic_simple_assoc_t<Control>>;

  basic_controls_assoc_t(unsigned channels, index_t* index) : index_(index), priv_(new priv_t(channels)) {}
  basic_controls_assoc_t(const basic_controls_assoc_t& o) : index_(o.index_), priv_(o.priv_) { ++priv_->ref_count; }
  basic_controls_assoc_t& operator=(const basic_controls_assoc_t& o) {
    ++o.priv_->ref_count;  // first, so that self-assignment keeps the body
    priv_->release();
    index_ = o.index_;
    priv_ = o.priv_;
    return *this;
  }
  ~basic_controls_assoc_t() { priv_->release(); }

  size_stream_pair_t& streams() const { return priv_->streams; }
  priv_t* body() const { return priv_; }

  // Lets `control` share this geometry, unless the index already holds it
  // (under this body or another: a control keeps its first association).
  basic_controls_assoc_t& add(Control* control) {
    for (const auto& e : *index_)
      if (e.control == control) return *this;
    index_->emplace_back(control, priv_);
    priv_->controls.push_back(control);
    return *this;
  }

 private:
  index_t* index_;
  priv_t* priv_;
};

// The layout of one parent's children and its named streams.
template <class Control, class Traits>
class basic_child_control_resizer_t : public std::map<Control*, basic_controls_assoc_t<Control>> {
 public:
  using assoc_t = basic_controls_assoc_t<Control>;
  using index_t = typename assoc_t::index_t;
  using base_t = std::map<Control*, assoc_t>;

  explicit basic_child_control_resizer_t(index_t* idx) : index(idx) {}
  basic_child_control_resizer_t(const basic_child_control_resizer_t&) = delete;
  basic_child_control_resizer_t& operator=(const basic_child_control_resizer_t&) = delete;

  // Non-zero: the children are laid out in the parent's own client area (the
  // window's entry); else in the extent computed for the parent as a child.
  std::uint8_t own_client_size = 0;
  index_t* index;
  child_anonymous_resizer_t named_streams;

  // The child's association, made on first use with the channels of its kind,
  // the font channel (and a grid's outline channel) following the smaller
  // axis, and the child entered in the index.
  assoc_t& operator[](Control* child) {
    const auto found = base_t::find(child);
    if (found != base_t::end()) return found->second;
    const control_kind_t kind = Traits::kind(child);
    assoc_t& a = base_t::try_emplace(child, channels_of(kind), index).first->second;
    if (kind == control_kind_t::grid) a.streams().set_min_flag(layout_channel::outline, 1);
    a.streams().set_min_flag(layout_channel::font, 1);
    a.add(child);
    return a;
  }

  switch_size_stream_pair_t& get_named(const std::string& name, unsigned channels, std::uint8_t enabled) {
    return named_streams.get(name, channels, enabled);
  }
  switch_size_stream_pair_t& named(const std::string& name) { return named_streams.find(name); }
  const switch_size_stream_pair_t& named(const std::string& name) const { return named_streams.find(name); }

  void close() {
    for (auto& [child, a] : *this) {
      a.streams().h().close();
      a.streams().v().close();
    }
    for (auto& [name, s] : named_streams) {
      s.h().close();
      s.v().close();
    }
  }

  // Every child association, then every enabled named stream, at the given
  // parent extent.
  void compute(long double width, long double height) {
    for (auto& [child, a] : *this) a.streams().compute(width, height);
    for (auto& [name, s] : named_streams) s.compute(width, height);
  }
};

// The layout root of one window.
template <class Control, class Traits>
class basic_hierarhic_control_resizer_t
    : public std::map<Control*, basic_child_control_resizer_t<Control, Traits>> {
 public:
  using child_resizer_t = basic_child_control_resizer_t<Control, Traits>;
  using assoc_t = basic_controls_assoc_t<Control>;
  using priv_t = typename assoc_t::priv_t;
  using index_t = typename assoc_t::index_t;
  using base_t = std::map<Control*, child_resizer_t>;

  basic_hierarhic_control_resizer_t() = default;
  // Associations point at the index: the root stays where it was made.
  basic_hierarhic_control_resizer_t(const basic_hierarhic_control_resizer_t&) = delete;
  basic_hierarhic_control_resizer_t& operator=(const basic_hierarhic_control_resizer_t&) = delete;

  index_t index;

  child_resizer_t& operator[](Control* parent) { return base_t::try_emplace(parent, &index).first->second; }

  // Closes every stream and puts the index in control order.
  void close() {
    for (auto& [parent, r] : *this) r.close();
    arrange();
  }

  // With this set, a compute whose starting extents (the window's client
  // size and those of parents no table places) are all what they were at the
  // last one leaves the outputs as they are: they would come out the same.
  // Whoever rewrites a stream's rows after close calls invalidate().
  bool skip_unchanged = false;
  void invalidate() {
    last_extents_.clear();
    kept_ = false;
  }

  // Computes every parent's children and named streams, each parent after the
  // parent that holds it, from the window's current client size.
  void compute() {
    // Controls or parents registered after close: sort them in, so that they
    // are found (this allocates; a layout built once never comes here again).
    if (index.size() != arranged_controls_ || base_t::size() != arranged_parents_) arrange();
    // The starting extents, read in the order the steps below would read them.
    extents_.clear();
    for (const step_t& s : order_)
      if (s.resizer->own_client_size || !s.body) extents_.push_back(Traits::client_size(s.parent));
    if (skip_unchanged && !last_extents_.empty() && extents_ == last_extents_) {
      kept_ = true;
      return;
    }
    kept_ = false;
    std::size_t next = 0;
    for (const step_t& s : order_) {
      layout_extent_t e;
      if (s.resizer->own_client_size || !s.body) {
        e = extents_[next++];
      } else {
        e.width = s.body->streams.h().out()[layout_channel::extent];
        e.height = s.body->streams.v().out()[layout_channel::extent];
      }
      s.resizer->compute(e.width, e.height);
    }
    last_extents_.swap(extents_);
  }

  // The body that places `control`, or null when no table laid it out
  // (searches the index as close or compute sorted it).
  priv_t* body_of(const Control* control) const {
    const auto it = std::lower_bound(index.begin(), index.end(), control,
                                     [](const basic_simple_assoc_t<Control>& e, const Control* c) {
                                       return std::less<const Control*>()(e.control, c);
                                     });
    return it != index.end() && it->control == control ? it->priv : nullptr;
  }

  // Whoever rewrites outputs by hand after a compute says so, for the next
  // apply to place the controls anew.
  void outputs_rewritten() { kept_ = false; }
  // Whether the latest compute left the outputs as they were, and no apply
  // has taken that since: the window's controls already stand where the
  // outputs put them, unless outputs were rewritten after it.
  bool take_kept() {
    const bool k = kept_;
    kept_ = false;
    return k;
  }

  // The parents in the order compute visits them.
  std::vector<Control*> compute_order() const {
    std::vector<Control*> out;
    for (const step_t& s : order_) out.push_back(s.parent);
    return out;
  }

 private:
  struct step_t {
    Control* parent;
    child_resizer_t* resizer;
    priv_t* body;  // where the parent's own extent is computed; null: client size
  };

  void arrange() {
    invalidate();
    std::sort(index.begin(), index.end());
    arranged_controls_ = index.size();
    arranged_parents_ = base_t::size();

    // Which parent computes each body.
    std::unordered_map<const priv_t*, Control*> owner;
    for (auto& [parent, r] : *this)
      for (auto& [child, a] : r) owner.emplace(a.body(), parent);

    // Depth of each parent below the window's entry; a parent that no table
    // placed, or the window's entry, has depth 0 and uses its client area.
    std::unordered_map<Control*, int> depth;
    constexpr int visiting = -1;
    std::function<int(Control*)> depth_of = [&](Control* p) -> int {
      const auto known = depth.find(p);
      if (known != depth.end()) return known->second == visiting ? 0 : known->second;
      depth[p] = visiting;
      int d = 0;
      const auto r = base_t::find(p);
      if (r != base_t::end() && !r->second.own_client_size) {
        if (priv_t* b = body_of(p)) {
          const auto o = owner.find(b);
          if (o != owner.end()) d = depth_of(o->second) + 1;
        }
      }
      depth[p] = d;
      return d;
    };

    order_.clear();
    std::vector<std::pair<int, step_t>> ranked;
    for (auto& [parent, r] : *this) {
      priv_t* b = r.own_client_size ? nullptr : body_of(parent);
      ranked.push_back({depth_of(parent), step_t{parent, &r, b}});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [d, s] : ranked) order_.push_back(s);
  }

  std::vector<step_t> order_;
  std::vector<layout_extent_t> extents_, last_extents_;
  bool kept_ = false;
  std::size_t arranged_controls_ = static_cast<std::size_t>(-1);
  std::size_t arranged_parents_ = static_cast<std::size_t>(-1);
};
