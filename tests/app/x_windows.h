// Top-level windows as the X server holds them, seen from outside the
// program: the name a window manager shows, which process owns a window, and
// closing a window the way its close box does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x_windows {

// True when DISPLAY names a server that accepts a connection.
bool available();

// _NET_WM_NAME (UTF-8) of window `id`; nullopt when it has none.
std::optional<std::string> name(std::uint32_t id);

// Children of the root window whose _NET_WM_PID is `pid`.
std::vector<std::uint32_t> of_process(pid_t pid);

// The first window of `pid` whose name is `title`, if any.
std::optional<std::uint32_t> find(pid_t pid, const std::string& title);

// Sends WM_DELETE_WINDOW, as a window manager does for the close box.
bool close(std::uint32_t id);

// Presses and releases the keys of `keysyms` through the X server (XTest),
// as the keyboard does: the first ones are held while the last is pressed
// (say {XK_Control_L, XK_l}). The events reach the program through its
// connection, as typed keys do. False when a key has no keycode.
bool type_keys(const std::vector<std::uint32_t>& keysyms);

}  // namespace x_windows
