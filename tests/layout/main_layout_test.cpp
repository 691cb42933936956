/*
 * Runs the main layout on real Qt widgets and reads their geometry back. The fixture builds a
 * small window with the frame's panels and pages, hands it to init_frame and closes the layout;
 * tests then switch screens, resize or tick, and call apply, which moves the widgets. Tables of
 * page children are entered between init_frame and close, or later with a further close and
 * compute.
 */
#include "layout/main_layout.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <array>
#include <memory>

#include "tests/widgets/test_app.h"

namespace {

using screen_t = main_layout_t::screen_t;

// A plain window with the main window's frame panels and pages.
struct stand_in_t {
  QApplication& app = widgets_test_app();  // before any widget
  // Owns the whole tree through Qt's parent links. layout is declared after it and so is destroyed
  // first, while the widgets still exist.
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QWidget* all = new QWidget(form.get());
  QWidget* left = new QWidget(all);
  QWidget* tabs = new QWidget(all);
  QWidget* down = new QWidget(all);
  std::array<QWidget*, 7> pages{};
  main_layout_t layout;
  std::uint32_t poll_count = 0;

  // Without `close_now` the caller adds its tables and closes.
  explicit stand_in_t(bool close_now = true) {
    for (auto& p : pages) p = new QWidget(tabs);
    main_frame_widgets_t w;
    w.form = form.get();
    w.PanelAll = all;
    w.PanelLeft = left;
    w.PanelDown = down;
    w.PanelAllTabs = tabs;
    // The tests pick pages by index: 0 is TabReadings and 1 is TabParameters, whatever the order
    // of the panels on screen.
    w.TabReadings = pages[0];
    w.TabParameters = pages[1];
    w.TabAdjustment = pages[2];
    w.TabDiagnostic = pages[3];
    w.TabAdaptation = pages[4];
    w.TabWelcome = pages[5];
    w.TabAdvanced = pages[6];
    layout.init_frame(w);
    if (close_now) layout.close();
  }
  // What the window does on a size change.
  void resize(int w, int h) {
    form->resize(w, h);
    // Qt holds back the resize event of a hidden widget until it is shown, so the report is made
    // by hand. The poll count passed here is what the deferred relayout counts its three ticks
    // from.
    layout.resized(poll_count);
    layout.apply();
  }
};

struct frame_case_t {
  const char* what;
  screen_t screen;
  int width, height;
  QRect all, left, down, tabs, page;
};

TEST(MainLayout, AppliedFrameAtTheDesignAndAtLargerSizes) {
  // Heights scale by 768 / 695: 580 becomes 640.92 and 579 becomes 639.83. Both are truncated, so
  // the left panel is 639 high, the lower panel starts at 640, and one row stays free between
  // them, as in the design.
  const frame_case_t cases[] = {
      {"design, normal", screen_t::normal, 805, 695,
       {0, 0, 805, 695}, {0, 0, 74, 579}, {0, 580, 805, 115}, {75, 0, 730, 579}, {0, 0, 730, 579}},
      {"design, welcome", screen_t::welcome, 805, 695,
       {0, 0, 805, 695}, {-74, 0, 74, 579}, {0, 580, 805, 115}, {0, 0, 805, 579}, {0, 0, 805, 579}},
      {"1000 x 768, normal", screen_t::normal, 1000, 768,
       {0, 0, 1000, 768}, {0, 0, 91, 639}, {0, 640, 1000, 127}, {93, 0, 906, 639}, {0, 0, 906, 639}},
      {"1000 x 768, welcome", screen_t::welcome, 1000, 768,
       {0, 0, 1000, 768}, {-91, 0, 91, 639}, {0, 640, 1000, 127}, {0, 0, 1000, 639}, {0, 0, 1000, 639}},
  };
  for (const auto& c : cases) {
    stand_in_t s;
    s.layout.switch_screen(c.screen);
    s.resize(c.width, c.height);
    EXPECT_EQ(s.all->geometry(), c.all) << c.what;
    EXPECT_EQ(s.left->geometry(), c.left) << c.what;
    EXPECT_EQ(s.down->geometry(), c.down) << c.what;
    EXPECT_EQ(s.tabs->geometry(), c.tabs) << c.what;
    for (QWidget* p : s.pages) EXPECT_EQ(p->geometry(), c.page) << c.what;
    EXPECT_EQ(s.layout.screen(), c.screen);
  }
}

TEST(MainLayout, SwitchingScreensAndBack) {
  stand_in_t s;
  s.resize(1000, 768);
  EXPECT_EQ(s.layout.screen(), screen_t::welcome);
  EXPECT_EQ(s.left->geometry(), QRect(-91, 0, 91, 639));
  s.layout.switch_screen(screen_t::normal);
  // There is no resize before this apply: switch_screen has to compute the new bounds from the
  // size already known.
  s.layout.apply();
  EXPECT_EQ(s.left->geometry(), QRect(0, 0, 91, 639));
  EXPECT_EQ(s.tabs->geometry(), QRect(93, 0, 906, 639));
  s.layout.switch_screen(screen_t::welcome);
  s.layout.switch_screen(screen_t::welcome);
  s.layout.apply();
  EXPECT_EQ(s.left->geometry(), QRect(-91, 0, 91, 639));
  EXPECT_EQ(s.tabs->geometry(), QRect(0, 0, 1000, 639));
}

TEST(MainLayout, FontsOfThePanelsStayAlone) {
  stand_in_t s;
  QFont f("Arial");
  f.setPixelSize(13);
  s.form->setFont(f);
  s.layout.switch_screen(screen_t::normal);
  s.resize(1400, 1000);
  for (QWidget* w : {s.all, s.left, s.down, s.tabs, s.pages[0], s.pages[6]}) {
    // The children inherit the form's 13 pixels. The enlarged window must neither scale that nor
    // give a panel a font height of its own.
    EXPECT_EQ(w->font().pixelSize(), 13);
    EXPECT_EQ(font_height(w), 0);
  }
}

TEST(MainLayout, DeferredRelayoutFollowsThreePollTicksLater) {
  stand_in_t s;
  // Resizing at poll 40 sets the relayout for 43. Until then the lower panel keeps its place for
  // 805 x 695, although the form is already larger.
  s.poll_count = 40;
  s.resize(805, 695);
  // The size changes again, without a resize report reaching the layout.
  s.form->resize(1000, 768);
  for (std::uint32_t poll = 41; poll <= 42; ++poll) EXPECT_FALSE(s.layout.tick(true, poll, false));
  EXPECT_FALSE(s.layout.tick(false, 43, false));
  EXPECT_FALSE(s.layout.tick(true, 43, true));  // dropped while sizing
  EXPECT_EQ(s.down->geometry(), QRect(0, 580, 805, 115));
  ASSERT_TRUE(s.layout.tick(true, 43, false));
  s.layout.apply();
  EXPECT_EQ(s.down->geometry(), QRect(0, 640, 1000, 127));
  EXPECT_FALSE(s.layout.tick(true, 44, false));
  // Still 43: the relayout done by tick is not taken as a new size change, which would have moved
  // the target to 46.
  EXPECT_EQ(s.layout.deferred().relayout_at, 43u);
}

TEST(MainLayout, MinimumSizeKeepsTheWholeWindowAt640By480) {
  struct min_case_t {
    QSize frame_extra, client;
  };
  // The client minimum is 640 x 480 less the window frame: 640 - 16 = 624 and 480 - 39 = 441. A
  // frame larger than that gives 0 and not a negative size.
  const min_case_t cases[] = {
      {{0, 0}, {640, 480}},
      {{16, 39}, {624, 441}},
      {{700, 500}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(main_layout_t::minimum_client_size(c.frame_extra), c.client);

  stand_in_t s;
  // Shown first, because Qt knows the window frame's margins only once the window is on screen.
  s.form->show();
  main_layout_t::keep_minimum_size(s.form.get());
  const QRect outer = s.form->frameGeometry();
  EXPECT_EQ(s.form->minimumWidth() + outer.width() - s.form->width(), 640);
  EXPECT_EQ(s.form->minimumHeight() + outer.height() - s.form->height(), 480);
}

TEST(MainLayout, PageChildrenAreLaidOutInsideTheirPage) {
  stand_in_t s(false);
  auto* label = new QLabel(s.pages[0]);
  auto& a = s.layout[s.pages[0]][label];
  a.streams().h().add(730, 0, 588, 16);
  a.streams().v().add(579, 10, 20, 16);
  s.layout.close();
  // The label's table is based on a page 730 wide, as on the normal screen. On the welcome screen
  // the page would be 1000 wide here and the label 805.
  s.layout.switch_screen(screen_t::normal);
  s.resize(1000, 695);
  // 588 of a page 906.83 wide: 730.45.
  EXPECT_EQ(label->geometry(), QRect(0, 10, 730, 20));
  // Only the width has grown, by 1.242, and the font stays at 16; scaled with the width it would
  // be 19.88.
  EXPECT_EQ(font_height(label), 16);
}

// A page built when first shown enters its table into a layout closed and
// applied long before: it is laid out as one entered with the window, and
// the frame entered before keeps its place.
TEST(MainLayout, ATableEnteredAfterCloseIsLaidOutAsOneEnteredBefore) {
  const auto enter = [](stand_in_t& s) {
    auto* label = new QLabel(s.pages[1]);
    auto& a = s.layout[s.pages[1]][label];
    a.streams().h().add(730, 0, 588, 16);
    a.streams().v().add(579, 10, 20, 16);
    return label;
  };
  stand_in_t early(false);
  QLabel* before = enter(early);
  early.layout.close();
  early.layout.switch_screen(screen_t::normal);
  early.resize(1000, 695);

  stand_in_t late(false);
  late.layout.close();
  late.layout.switch_screen(screen_t::normal);
  late.resize(1000, 695);
  QLabel* after = enter(late);
  // The second close takes in the new table. No resize follows it, so compute has to be called
  // before apply can place the label.
  late.layout.close();
  late.layout.compute();
  late.layout.apply();

  EXPECT_EQ(after->geometry(), before->geometry());
  EXPECT_EQ(font_height(after), font_height(before));
  for (std::size_t i = 0; i < late.pages.size(); ++i) EXPECT_EQ(late.pages[i]->geometry(), early.pages[i]->geometry());
  // One width below the design's 805 and one above, to show that later resizes reach the late
  // table too.
  for (const int width : {700, 1300}) {
    early.resize(width, 695);
    late.resize(width, 695);
    EXPECT_EQ(after->geometry(), before->geometry()) << width;
    EXPECT_EQ(late.tabs->geometry(), early.tabs->geometry()) << width;
  }
}

}  // namespace
