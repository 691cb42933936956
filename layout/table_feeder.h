// The routine that hands a layout table's rows to the engine, shared by the
// parameters page, the readings page, the left bar and the bottom panel.
// Each table keeps its own row type (their data read differently); the feeder
// is a template over it and uses only the fields a row type has:
//   parent, control, h, v, font, h_copy, v_copy   always;
//   share       joins another control's association (no rows of its own);
//   h_extra/v_extra  channels 3 and 4, or led  channel 3 (width, height);
//   led_min     channel 3 follows the smaller of the two ratios.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "layout/widget_layout.h"

class QWidget;

struct table_feeder_rules_t {
  std::string what;    // prefix of every error: "parameters page layout"
  std::string no_top;  // the error when the top widget is missing
  // The design extent of a parent keyed without a row of its own (the top,
  // the frame's panels); nullopt: the parent's own row gives it.
  std::function<std::optional<std::array<std::int32_t, 2>>(const char* parent)> fixed_extent;
  // How a copy of an unregistered control is reported: "<control> <verb> <source>, ...".
  std::string copy_missing_verb = "refers to";
};

// The Qt-side part, independent of the row type.
class table_feeder_base_t {
 public:
  [[noreturn]] void fail(const std::string& what) const;
  // The control named `name` under the top widget (or the top itself); fails naming it.
  QWidget* find(const char* name) const;

 protected:
  table_feeder_base_t(hierarhic_control_resizer_t& root, QWidget* top, table_feeder_rules_t rules);
  // Adds {pos, size, font, extra...} at `key`, as many extras as `s` has channels for.
  static void add_row(size_stream_t& s, std::int32_t key, std::array<std::int32_t, 2> pos, std::int32_t font,
                      std::span<const std::int32_t> extra);

  hierarhic_control_resizer_t& root_;
  QWidget* top_;
  table_feeder_rules_t rules_;

 private:
  struct names_t;
  // The widgets under the top by name, each the one findChild would give:
  // made at the first look-up, as a table is fed in one go while the tree of
  // widgets stands still (a search of the whole window for every row was a
  // good part of the start-up).
  mutable std::shared_ptr<const names_t> names_;
};

template <class Row>
class table_feeder_t : public table_feeder_base_t {
 public:
  table_feeder_t(hierarhic_control_resizer_t& root, QWidget* top, table_feeder_rules_t rules)
      : table_feeder_base_t(root, top, std::move(rules)) {}

  void add(const Row& r) {
    QWidget* control = find(r.control);
    if (done_.count(r.control)) fail(std::string(r.control) + " is in the table twice");
    if (const char* share = share_of(r)) {
      const registered_t& owner = registered(share, r.control, "refers to");
      if (share_of(*owner.row)) fail(std::string(r.control) + " shares " + share + ", which shares itself");
      root_[find(owner.row->parent)][owner.widget].add(control);
    } else {
      QWidget* parent = find(r.parent);
      const auto [kw, kh] = extent_of(r.parent, r.control);
      auto& a = root_[parent][control];
      stream(a.streams().h(), r, r.h_copy, kw, true, parent);
      stream(a.streams().v(), r, r.v_copy, kh, false, parent);
      if constexpr (requires { r.led_min; }) {
        if (r.led_min) {
          if (a.streams().channels() < 4) fail(std::string(r.control) + " has no lamp channel");
          a.streams().set_min_flag(3, 1);
        }
      }
    }
    done_[r.control] = {&r, control};
  }

  void add(std::span<const Row> rows) {
    for (const Row& r : rows) add(r);
  }

 private:
  struct registered_t {
    const Row* row;
    QWidget* widget;
  };

  static const char* share_of(const Row& r) {
    if constexpr (requires { r.share; })
      return r.share;
    else
      return nullptr;
  }

  static std::span<const std::int32_t> extra(const Row& r, bool horizontal) {
    if constexpr (requires { r.h_extra; })
      return horizontal ? std::span<const std::int32_t>(r.h_extra) : std::span<const std::int32_t>(r.v_extra);
    else
      return {&r.led[horizontal ? 0 : 1], 1};
  }

  const registered_t& registered(const char* name, const char* by, const std::string& verb) const {
    const auto it = done_.find(name);
    if (it == done_.end()) fail(std::string(by) + " " + verb + " " + name + ", not registered before it");
    return it->second;
  }

  // A parent's extent at the design size is what the table gives it; a
  // parent that shares another's association has that one's extent.
  std::array<std::int32_t, 2> extent_of(const char* parent, const char* by) const {
    if (rules_.fixed_extent)
      if (const auto e = rules_.fixed_extent(parent)) return *e;
    const registered_t* p = &registered(parent, by, "refers to");
    if (const char* share = share_of(*p->row)) p = &registered(share, by, "refers to");
    return {p->row->h[1], p->row->v[1]};
  }

  // A copy takes the source's stream whole, once the rows are seen to agree.
  void stream(size_stream_t& s, const Row& r, const char* copy, std::int32_t key, bool horizontal,
              QWidget* parent) {
    const auto pos = horizontal ? r.h : r.v;
    if (copy) {
      const registered_t& src = registered(copy, r.control, rules_.copy_missing_verb);
      const Row& o = *src.row;
      const bool same = std::string(o.parent) == r.parent && o.font == r.font &&
                        (horizontal ? o.h : o.v) == pos && std::ranges::equal(extra(o, horizontal), extra(r, horizontal));
      if (!same) fail(std::string(r.control) + " copies " + copy + " but lists other values");
      const size_stream_pair_t& from = root_[parent][src.widget].streams();
      s = horizontal ? from.h() : from.v();
      return;
    }
    add_row(s, key, pos, r.font, extra(r, horizontal));
  }

  std::map<std::string, registered_t> done_;
};
