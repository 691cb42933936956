// Who gets a key in the main window: the focused control or the menu keys.
#include <gtest/gtest.h>

#include "shell/key_routing.h"

namespace {

constexpr key_kind_t editing_keys[] = {key_kind_t::escape, key_kind_t::space,  key_kind_t::select_all,
                                       key_kind_t::copy,   key_kind_t::cut,    key_kind_t::paste,
                                       key_kind_t::undo,   key_kind_t::alt_alone};

TEST(KeyRouting, ABoxKeepsItsEditingKeysAndNothingElse) {
  for (key_kind_t k : editing_keys)
    EXPECT_EQ(route_key(focus_kind_t::editor, k), key_route_t::control) << static_cast<int>(k);
  // The page and fuel keys (F2, Ctrl+P ...) still act from a box.
  EXPECT_EQ(route_key(focus_kind_t::editor, key_kind_t::other), key_route_t::window);
}

TEST(KeyRouting, OutsideABoxTheMenuKeysAct) {
  // Space over a button or a check box is the fuel switch, Ctrl+A "to
  // automatic", Escape the welcome page.
  for (key_kind_t k : editing_keys)
    EXPECT_EQ(route_key(focus_kind_t::other, k), key_route_t::window) << static_cast<int>(k);
  EXPECT_EQ(route_key(focus_kind_t::other, key_kind_t::other), key_route_t::window);
}

TEST(KeyRouting, EscapeFirstLeavesAMenuBarWaitingForKeys) {
  EXPECT_EQ(route_key(focus_kind_t::menu_bar, key_kind_t::escape), key_route_t::control);
  // Every other key works from the menu bar as from anywhere else.
  for (key_kind_t k : editing_keys) {
    if (k == key_kind_t::escape) continue;
    EXPECT_EQ(route_key(focus_kind_t::menu_bar, k), key_route_t::window) << static_cast<int>(k);
  }
}

// Alt held with Down is the menu's on the desktop the program comes from: a
// spin box would step and write, a cell editor would move on and store.
// Outside a box it goes on as any other key (a drop-down list opens on it,
// the menu bar moves on it).
TEST(KeyRouting, AnArrowWithAltHeldNeverReachesABox) {
  EXPECT_EQ(route_key(focus_kind_t::editor, key_kind_t::alt_step), key_route_t::nobody);
  EXPECT_EQ(route_key(focus_kind_t::other, key_kind_t::alt_step), key_route_t::window);
  EXPECT_EQ(route_key(focus_kind_t::menu_bar, key_kind_t::alt_step), key_route_t::window);
  // Nothing else is dropped.
  for (focus_kind_t f : {focus_kind_t::editor, focus_kind_t::menu_bar, focus_kind_t::other})
    for (key_kind_t k : editing_keys) EXPECT_NE(route_key(f, k), key_route_t::nobody);
}

}  // namespace
