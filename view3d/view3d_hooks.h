// What the 3D windows need of the main window and of the mapping page that
// the controller link does not offer. The main window fills it at start-up;
// until it does (and in tests) the defaults stand in.
//
// Seam for the mapping page: `mapping_selection` returns the selection
// rectangle (left, top, right, bottom) of the page's 16 x 8 grid
// StringGridMapa in grid cells (column 0 and row 0 are the headers), or
// nothing while the page has no grid; the mapping window then keeps the
// selection it has (one cell at (1, 1) from the start). The page's own
// rebuild requests need no hook: it sets bits of the windows' rebuild flags
// (broadcast_state().dirty: mapping window bit 0 map values, bit 1 map axes;
// OBD window bit 0 rpm axis) and calls their update(). The learned grids,
// axes and map cells are read through the link's getters.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct view3d_hooks_t {
  std::function<std::optional<std::array<int, 4>>()> mapping_selection;
  // The drive replay's flags (trip_flag bits); 0 when not set.
  std::function<std::uint8_t()> trip_flags;
  // Runs a command that talks to the controller, the way the main window
  // runs its handlers (held while a link operation waits); direct when unset.
  std::function<void(const std::function<void()>&)> run_command;
};

view3d_hooks_t& view3d_hooks();
