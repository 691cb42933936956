// The main window's frame: its outer panels, the seven page panels on one
// geometry, the welcome and normal screens as templates of the horizontal
// streams of PanelLeft and PanelAllTabs, the smallest window, and when the
// relayout after a size change runs.
#pragma once

#include <array>
#include <cstdint>

#include "layout/resizer.h"

namespace main_frame {

// The client area the rows are keyed by (PanelAll's design size).
inline constexpr std::int32_t design_width = 805;
inline constexpr std::int32_t design_height = 695;
// The whole window, frame included, is never smaller than this.
inline constexpr std::int32_t min_window_width = 640;
inline constexpr std::int32_t min_window_height = 480;

enum panel_t : std::uint8_t {
  form,  // the window itself: its client area
  PanelAll,
  PanelLeft,
  PanelDown,
  PanelAllTabs,
  TabAdaptation,
  TabAdjustment,
  TabDiagnostic,
  TabParameters,
  TabReadings,
  TabWelcome,
  TabAdvanced,
  panel_count
};

struct row_t {
  std::int32_t key;
  std::array<std::int32_t, 3> values;  // position, extent, font (0: leave it)
};

struct template_t {
  const char* name;
  row_t h;
};

// Templates under PanelAll, never computed, only copied over a panel's h
// stream.
inline constexpr template_t templates[] = {
    {"PanelLeftWelcomeScr", {805, {-74, 74, 0}}},      // just outside the left edge
    {"PanelLeftNormalScr", {805, {0, 74, 0}}},         // at the left edge
    {"PanelAllTabsWelcomeScr", {805, {0, 805, 0}}},    // the whole width
    {"PanelAllTabsNormalScr", {805, {75, 730, 0}}},    // right of the menu, 1 px apart
};

struct frame_row_t {
  panel_t parent;
  panel_t child;
  const char* h_template;  // h is a copy of this template; null: the h row
  row_t h;
  row_t v;
};

// The window starts on the welcome screen.
inline constexpr frame_row_t rows[] = {
    {form, PanelAll, nullptr, {805, {0, 805, 0}}, {695, {0, 695, 0}}},
    {PanelAll, PanelLeft, "PanelLeftWelcomeScr", {}, {695, {0, 579, 0}}},
    {PanelAll, PanelDown, nullptr, {805, {0, 805, 0}}, {695, {580, 115, 0}}},
    {PanelAll, PanelAllTabs, "PanelAllTabsWelcomeScr", {}, {695, {0, 579, 0}}},
    {PanelAllTabs, TabAdaptation, nullptr, {730, {0, 730, 0}}, {579, {0, 579, 0}}},
};

// These join TabAdaptation's association: every page fills PanelAllTabs.
inline constexpr panel_t shared_pages[] = {TabAdjustment, TabDiagnostic, TabParameters,
                                           TabReadings,   TabWelcome,    TabAdvanced};

enum class screen_t : std::uint8_t { welcome, normal };

struct screen_templates_t {
  const char* left;
  const char* tabs;
};

inline constexpr screen_templates_t screen_templates(screen_t s) {
  return s == screen_t::welcome ? screen_templates_t{"PanelLeftWelcomeScr", "PanelAllTabsWelcomeScr"}
                                : screen_templates_t{"PanelLeftNormalScr", "PanelAllTabsNormalScr"};
}

template <class Control>
using panels_t = std::array<Control*, panel_count>;

// The frame's rows, written into a window's layout root.
template <class Control, class Traits>
void fill(basic_hierarhic_control_resizer_t<Control, Traits>& root, const panels_t<Control>& p) {
  root[p[form]].own_client_size = 1;
  auto& all = root[p[PanelAll]];
  for (const template_t& t : templates) {
    all.get_named(t.name, 3, 0);
    all.named(t.name).h().add(t.h.key, t.h.values[0], t.h.values[1], t.h.values[2]);
  }
  for (const frame_row_t& r : rows) {
    size_stream_pair_t& s = root[p[r.parent]][p[r.child]].streams();
    if (r.h_template) {
      s.h() = root[p[PanelAll]].named(r.h_template).h();
    } else {
      s.h().add(r.h.key, r.h.values[0], r.h.values[1], r.h.values[2]);
    }
    s.v().add(r.v.key, r.v.values[0], r.v.values[1], r.v.values[2]);
  }
  auto& pages = root[p[PanelAllTabs]][p[TabAdaptation]];
  for (panel_t page : shared_pages) pages.add(p[page]);
}

// Puts the screen's templates over the h streams of PanelLeft and
// PanelAllTabs; the next compute and apply show it.
template <class Control, class Traits>
void show_screen(basic_hierarhic_control_resizer_t<Control, Traits>& root, const panels_t<Control>& p,
                 screen_t screen) {
  auto& all = root[p[PanelAll]];
  const screen_templates_t t = screen_templates(screen);
  all[p[PanelLeft]].streams().h() = all.named(t.left).h();
  all[p[PanelAllTabs]].streams().h() = all.named(t.tabs).h();
  root.invalidate();
}

// The relayout three poll ticks after the latest size change. A window system
// without a size-move loop reports every resize as a finished one.
struct deferred_relayout_t {
  static constexpr std::uint32_t none = 0xFFFFFFFFu;
  static constexpr std::uint32_t delay_polls = 3;
  std::uint32_t relayout_at = none;

  void size_changed(std::uint32_t poll_count) { relayout_at = poll_count + delay_polls; }
  // Each size change gives at most one relayout: the poll count only grows.
  bool due(bool poll_tick, std::uint32_t poll_count, bool sizing) const {
    return !sizing && poll_tick && relayout_at == poll_count;
  }
};

}  // namespace main_frame
