/*
 * Checks the frame's geometry without a window, on fake controls and a fake resizer. The fixture
 * enters the frame's tables and closes the root; a test then picks a screen, sets the form's
 * client size and computes, and reads whole-pixel bounds back. After a screen change the tests
 * compute again before they read. The last test steps the deferred relayout through poll counts
 * and needs no frame.
 */
#include "layout/main_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/layout/fake_control.h"

namespace {

using namespace main_frame;

// p points into controls of the same object, so a frame_t must stay where it was built; a copy
// would still point at the first one's controls.
struct frame_t {
  std::array<fake_control_t, panel_count> controls{};
  panels_t<fake_control_t> p{};
  fake_resizer_t root;

  frame_t() {
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = &controls[i];
    main_frame::fill(root, p);
    root.close();
  }
  void size(long double w, long double h) {
    controls[form].client_width = w;
    controls[form].client_height = h;
    root.compute();
  }
  fake_bounds_t at(panel_t c) const { return bounds_of(root, p[c]); }
};

constexpr panel_t pages[] = {TabAdaptation, TabAdjustment, TabDiagnostic, TabParameters,
                             TabReadings,   TabWelcome,    TabAdvanced};

struct frame_case_t {
  const char* what;
  screen_t screen;
  int width, height;
  fake_bounds_t all, left, down, tabs, page;
};

TEST(MainFrame, BoundsAtTheDesignAndAtLargerSizes) {
  // Position and extent are scaled and truncated separately. At 1000 wide, 75 becomes 93.17 and
  // 730 becomes 906.83, giving 93 and 906, so the tabs end at 999. The welcome left edge, -91.93,
  // is cut towards zero to -91.
  const frame_case_t cases[] = {
      {"design, normal", screen_t::normal, 805, 695,
       {0, 0, 805, 695}, {0, 0, 74, 579}, {0, 580, 805, 115}, {75, 0, 730, 579}, {0, 0, 730, 579}},
      {"design, welcome", screen_t::welcome, 805, 695,
       {0, 0, 805, 695}, {-74, 0, 74, 579}, {0, 580, 805, 115}, {0, 0, 805, 579}, {0, 0, 805, 579}},
      {"1000 x 768, normal", screen_t::normal, 1000, 768,
       {0, 0, 1000, 768}, {0, 0, 91, 639}, {0, 640, 1000, 127}, {93, 0, 906, 639}, {0, 0, 906, 639}},
      {"1000 x 768, welcome", screen_t::welcome, 1000, 768,
       {0, 0, 1000, 768}, {-91, 0, 91, 639}, {0, 640, 1000, 127}, {0, 0, 1000, 639}, {0, 0, 1000, 639}},
      {"smallest client, normal", screen_t::normal, 640, 480,
       {0, 0, 640, 480}, {0, 0, 58, 399}, {0, 400, 640, 79}, {59, 0, 580, 399}, {0, 0, 580, 399}},
  };
  for (const auto& c : cases) {
    frame_t f;
    show_screen(f.root, f.p, c.screen);
    f.size(c.width, c.height);
    EXPECT_EQ(f.at(PanelAll), c.all) << c.what;
    EXPECT_EQ(f.at(PanelLeft), c.left) << c.what;
    EXPECT_EQ(f.at(PanelDown), c.down) << c.what;
    EXPECT_EQ(f.at(PanelAllTabs), c.tabs) << c.what;
    // Page bounds are relative to PanelAllTabs, hence 0 on the left even where the tabs start at
    // 93.
    for (panel_t page : pages) EXPECT_EQ(f.at(page), c.page) << c.what << " page " << int(page);
  }
}

TEST(MainFrame, StartsOnTheWelcomeScreen) {
  frame_t f;
  f.size(805, 695);
  EXPECT_EQ(f.at(PanelLeft), (fake_bounds_t{-74, 0, 74, 579}));
  EXPECT_EQ(f.at(PanelAllTabs), (fake_bounds_t{0, 0, 805, 579}));
}

TEST(MainFrame, PagesShareOneAssociation) {
  frame_t f;
  const auto* body = f.root.body_of(f.p[TabAdaptation]);
  ASSERT_NE(body, nullptr);
  // The same pointer for each page means one set of streams serves all seven, so a change made
  // through one page reaches the others.
  for (panel_t page : pages) EXPECT_EQ(f.root.body_of(f.p[page]), body);
  EXPECT_EQ(body->controls.size(), 7u);
  EXPECT_EQ(f.root.index.size(), 11u);  // PanelAll, the three panels, seven pages
}

TEST(MainFrame, ChildOfAPageAtWidth1000) {
  // A page's child gets its page's extent with the fraction: 906.83 wide.
  std::array<fake_control_t, panel_count> controls{};
  // Built by hand because frame_t closes its root at once, and the child is to be entered before
  // close().
  panels_t<fake_control_t> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = &controls[i];
  fake_control_t child;
  fake_resizer_t root;
  main_frame::fill(root, p);
  auto& a = root[p[TabReadings]][&child];
  a.streams().h().add(730, 0, 588, 0);
  a.streams().v().add(579, 0, 579, 0);
  root.close();
  show_screen(root, p, screen_t::normal);
  controls[form].client_width = 1000;
  controls[form].client_height = 695;
  root.compute();
  const long double page_width = root.body_of(p[TabReadings])->streams.h().out()[1];
  EXPECT_NEAR(static_cast<double>(page_width), 906.83, 0.005);
  // 588 / 730 of 906.83 is 730.43, cut to 730. Taken from the whole-pixel width 906 it would be
  // 729.77 and give 729, so a lost fraction shows here.
  EXPECT_EQ(bounds_of(root, &child).width, 730);
}

TEST(MainFrame, TemplatesAreDisabledAndOnlyCopied) {
  frame_t f;
  f.size(1000, 768);
  auto& all = f.root[f.p[PanelAll]];
  for (const template_t& t : templates) {
    const auto& s = all.named(t.name);
    EXPECT_EQ(s.enabled(), 0) << t.name;
    EXPECT_EQ(s.channels(), 3u) << t.name;
    EXPECT_EQ(s.h().out(), (std::vector<long double>{0, 0, 0})) << t.name;
    EXPECT_EQ(t.h.values[2], 0) << t.name;
  }
  EXPECT_EQ(all.named_streams.size(), 4u);
}

TEST(MainFrame, NoFrameFontIsEverSet) {
  for (screen_t s : {screen_t::welcome, screen_t::normal}) {
    frame_t f;
    show_screen(f.root, f.p, s);
    f.size(1234, 987);
    // Channel 2 is the font height, and zero leaves a control's own font in place.
    for (const auto& e : f.root.index) EXPECT_EQ(e.priv->streams.h().out()[2], 0);
  }
}

TEST(MainFrame, SwitchingKeepsTheVerticalGeometry) {
  frame_t f;
  f.size(1000, 768);
  const auto left_v = f.root.body_of(f.p[PanelLeft])->streams.v().out();
  const fake_bounds_t welcome = f.at(PanelLeft);
  show_screen(f.root, f.p, screen_t::normal);
  f.size(1000, 768);
  EXPECT_EQ(f.root.body_of(f.p[PanelLeft])->streams.v().out(), left_v);
  EXPECT_EQ(f.at(PanelLeft), (fake_bounds_t{0, 0, 91, 639}));
  show_screen(f.root, f.p, screen_t::welcome);
  // The repeat must change nothing; a switch that merely toggled would end on the normal screen.
  show_screen(f.root, f.p, screen_t::welcome);
  f.size(1000, 768);
  EXPECT_EQ(f.at(PanelLeft), welcome);
  EXPECT_EQ(f.root.body_of(f.p[PanelLeft])->streams.v().out(), left_v);
}

TEST(MainFrame, TheWindowsEntryUsesItsClientArea) {
  frame_t f;
  EXPECT_EQ(f.root[f.p[form]].own_client_size, 1);
  for (panel_t p : {PanelAll, PanelAllTabs}) EXPECT_EQ(f.root[f.p[p]].own_client_size, 0);
  EXPECT_EQ(f.root.compute_order().front(), f.p[form]);
}

TEST(DeferredRelayout, RunsOnTheThirdPollTickAfterTheLastSizeChange) {
  deferred_relayout_t d;
  EXPECT_FALSE(d.due(true, deferred_relayout_t::none - 1, false));
  d.size_changed(10);
  struct tick_t {
    bool poll_tick;
    std::uint32_t poll_count;
    bool sizing;
    bool due;
  };
  // The change at 10 sets the relayout for 13. Polls 11 and 12 are too early, a tick at 13 that is
  // no poll tick does not count, and one during sizing is refused without using the relayout up.
  // The next tick at 13 runs it, once, so 14 finds nothing due.
  const tick_t ticks[] = {
      {true, 11, false, false}, {true, 12, false, false}, {false, 13, false, false},
      {true, 13, true, false},  {true, 13, false, true},  {true, 14, false, false},
  };
  for (const auto& t : ticks)
    EXPECT_EQ(d.due(t.poll_tick, t.poll_count, t.sizing), t.due) << t.poll_count << " " << t.sizing;
  // A later change moves it on.
  d.size_changed(12);
  // The target is now 12 + 3 = 15, so 13 no longer fires.
  EXPECT_FALSE(d.due(true, 13, false));
  EXPECT_TRUE(d.due(true, 15, false));
}

}  // namespace
