// Who a key belongs to in the main window: the control that has the focus
// or the window's menu keys.
//
// The menu keys act from everywhere in the window, but a key that an edit
// box, a spin box's box or an open cell editor uses for its editing stays
// with it: Ctrl+A selects the text rather than switch the car to automatic,
// Space types rather than switch the fuel, Escape cancels the cell's edit
// rather than leave the page. While the menu bar waits for keys (after Alt
// alone) Escape first leaves it. Alt alone never takes the keys away from
// an editor: the digits typed next stay in the box. An arrow or page key
// with Alt held is the menu's on the desktop the program comes from, never
// an editor's: a spin box does not step on it and a cell editor does not
// move on, and nothing else takes it either.
#pragma once

// The focused control, as far as the keys are concerned.
enum class focus_kind_t {
  editor,    // a box the fitter types into: edit, spin box, open cell editor
  menu_bar,  // the menu bar in keyboard mode (after Alt alone)
  other,     // buttons, check boxes, switches, grids, lists, nothing focused
};

// The keys that can mean one thing to a control and another to the window.
enum class key_kind_t {
  alt_alone,
  escape,
  space,
  select_all,
  copy,
  cut,
  paste,
  undo,
  alt_step,  // Alt held with an arrow, Page Up or Page Down
  other,
};

enum class key_route_t {
  window,   // the window's keys see it first: a menu key acts
  control,  // the focused control takes it; no menu key and no menu bar acts
  nobody,   // dropped: neither the focused control nor the window acts
};

key_route_t route_key(focus_kind_t focus, key_kind_t key);
