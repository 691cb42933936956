// Who a key belongs to in the main window.
#include "shell/key_routing.h"

#include <array>
#include <cstddef>

namespace {

using enum key_route_t;

struct route_row_t {
  key_kind_t key;
  key_route_t editor, menu_bar, other;
};

// Space over a button or a check box switches the fuel and does nothing
// else: the button never sees the key.
constexpr std::array<route_row_t, 10> routes{{
    //                        editor   menu bar  other
    {key_kind_t::alt_alone,   control, window,   window},
    {key_kind_t::escape,      control, control,  window},
    {key_kind_t::space,       control, window,   window},
    {key_kind_t::select_all,  control, window,   window},
    {key_kind_t::copy,        control, window,   window},
    {key_kind_t::cut,         control, window,   window},
    {key_kind_t::paste,       control, window,   window},
    {key_kind_t::undo,        control, window,   window},
    {key_kind_t::alt_step,    nobody,  window,   window},
    {key_kind_t::other,       window,  window,   window},
}};

}  // namespace

key_route_t route_key(focus_kind_t focus, key_kind_t key) {
  for (const route_row_t& r : routes) {
    if (r.key != key) continue;
    switch (focus) {
      case focus_kind_t::editor: return r.editor;
      case focus_kind_t::menu_bar: return r.menu_bar;
      case focus_kind_t::other: return r.other;
    }
  }
  return window;
}
