/*
 * Talks to the X server through XCB to read window properties, ask windows to close and inject key
 * presses. Each public call that needs the server opens a connection of its own and drops it on
 * return, so no state is shared between calls. Failures come back as an empty result or false.
 * find builds on of_process and name, so it connects once for the list and once more for each
 * window it examines.
 */
#include "tests/app/x_windows.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace x_windows {
namespace {

// Owns the connection. xcb_connect does not return null on failure, so ok() has to be asked before
// use, and even a failed connection must be disconnected. A copy would disconnect the same pointer
// twice.
struct connection_t {
  xcb_connection_t* c = nullptr;
  xcb_screen_t* screen = nullptr;
  connection_t() {
    int screen_no = 0;
    c = xcb_connect(nullptr, &screen_no);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen the display string names. If the server has fewer screens, screen stays
    // null and ok() is false.
    for (int i = 0; i < screen_no && it.rem; ++i) xcb_screen_next(&it);
    screen = it.rem ? it.data : nullptr;
  }
  ~connection_t() { xcb_disconnect(c); }
  bool ok() const { return !xcb_connection_has_error(c) && screen; }

  xcb_atom_t atom(const char* name) const {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // The property's bytes; nullopt when the window lacks it.
  std::optional<std::string> property(std::uint32_t id, xcb_atom_t prop, xcb_atom_t type) const {
    // The length counts 32-bit units, so up to 16384 bytes are read. A property of another type
    // yields an empty string, not nullopt, because the server then reports the actual type without
    // data.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, prop, type, 0, 4096), nullptr), &std::free);
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    const char* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
  }
};

}  // namespace

bool available() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && connection_t().ok();
}

std::optional<std::string> name(std::uint32_t id) {
  connection_t x;
  if (!x.ok()) return std::nullopt;
  return x.property(id, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"));
}

std::vector<std::uint32_t> of_process(pid_t pid) {
  std::vector<std::uint32_t> out;
  connection_t x;
  if (!x.ok()) return out;
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.screen->root), nullptr), &std::free);
  if (!tree) return out;
  const xcb_atom_t pid_atom = x.atom("_NET_WM_PID");
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const std::optional<std::string> v = x.property(children[i], pid_atom, XCB_ATOM_CARDINAL);
    std::uint32_t owner = 0;
    // A missing, wrongly typed or short value is skipped here, before four bytes are copied out of
    // it.
    if (!v || v->size() < sizeof owner) continue;
    std::memcpy(&owner, v->data(), sizeof owner);
    if (owner == static_cast<std::uint32_t>(pid)) out.push_back(children[i]);
  }
  return out;
}

std::optional<std::uint32_t> find(pid_t pid, const std::string& title) {
  // A window without a name gives nullopt, which equals no title, not even an empty one.
  for (std::uint32_t id : of_process(pid))
    if (name(id) == title) return id;
  return std::nullopt;
}

bool close(std::uint32_t id) {
  connection_t x;
  if (!x.ok()) return false;
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = id;
  e.type = x.atom("WM_PROTOCOLS");
  e.data.data32[0] = x.atom("WM_DELETE_WINDOW");
  e.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server sends the event to the client that created the window. The
  // flush below is needed, or the request could be lost with the connection.
  xcb_send_event(x.c, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  return xcb_flush(x.c) > 0;
}

bool type_keys(const std::vector<std::uint32_t>& keysyms) {
  connection_t x;
  if (!x.ok() || keysyms.empty()) return false;
  const xcb_setup_t* setup = xcb_get_setup(x.c);
  const xcb_keycode_t first = setup->min_keycode;
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, first, count), nullptr), &std::free);
  if (!map) return false;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int per = map->keysyms_per_keycode;
  std::vector<xcb_keycode_t> codes;
  for (const std::uint32_t sym : keysyms) {
    xcb_keycode_t code = 0;
    // The table has `per` keysyms for each keycode, and the first, unshifted one is compared: XK_l
    // is found, XK_L normally is not. All codes are resolved before any key is pressed, so a
    // failure leaves no key held.
    for (int k = 0; k < count && !code; ++k)
      if (syms[k * per] == sym) code = static_cast<xcb_keycode_t>(first + k);
    if (!code) return false;
    codes.push_back(code);
  }
  for (const xcb_keycode_t code : codes)
    xcb_test_fake_input(x.c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it)
    xcb_test_fake_input(x.c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // Round trip: the server has taken the events when this returns.
  std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
  return true;
}

}  // namespace x_windows
