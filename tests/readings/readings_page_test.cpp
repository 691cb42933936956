// The readings page on its own, laid out by its layout table and fed live
// frames of the simulator's engine model: what going unconnected resets, the
// lambda types (none, and ones the tables do not know), the scope's legends
// and columns as selectors empty and the window narrows, and the scope drawn
// over its last frame.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMoveEvent>
#include <QRegion>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gui_app.h"
#include "layout/readings_tab_layout.h"
#include "link/blocks.h"
#include "link/params.h"
#include "readings/readings_page.h"
#include "tests/widgets/screen_compare.h"
#include "tools/ecu_sim/live_block.h"
#include "widgets/ab_controls.h"

namespace {

struct stub_part_t final : page_part_t {
  void init() override {}
  void update() override {}
  void tick() override {}
};

constexpr std::uint8_t lambda_type_byte = 0x8B;
constexpr int lambda_channel = 10;

class ReadingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    gui_app();
    saved_image = drv::param_image;
    saved_readings = drv::readings;
    drv::param_image[lambda_type_byte] = 1;
    tab = std::make_unique<QWidget>();
    tab->setObjectName("TabReadings");
    readings_page_hooks_t hooks;
    hooks.no_lambda_refusal = [this] { ++lambda_refusals; };
    page = std::make_unique<readings_page_t>(tab.get(), part, hooks);
    page->init();
    root[tab.get()].own_client_size = 1;
    init_layout_tab_readings(root, tab.get());
    root.close();
    relayout(730, 579);
    broadcast(change_bit::language_changed | change_bit::go_unconnected);
    broadcast(change_bit::connected);
  }
  void TearDown() override {
    page.reset();
    tab.reset();
    drv::param_image = saved_image;
    drv::readings = saved_readings;
  }
  void relayout(int w, int h) {
    tab->resize(w, h);
    tab->show();
    // The scope takes its columns from its first paint, which comes only
    // once the display shows the window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get(), 60000));
    root.compute();
    root.apply();
    page->set_scope_geometry();
    QCoreApplication::processEvents();
  }
  void broadcast(std::uint32_t bits) {
    part.change_mask |= bits;
    page->update();
  }
  void choose(int selector, int item) {
    QComboBox* box = page->ComboBoxOsc[static_cast<std::size_t>(selector)];
    box->setCurrentIndex(item);
    page->ComboBoxOscChange(box);
  }
  void set_lambda_type(std::uint8_t type) {
    drv::param_image[lambda_type_byte] = type;
    part.dirty |= readings_dirty::lambda;
    page->update();
  }
  // Live frames of a running engine on gas: every reading moves.
  void live_frames(int n) {
    ecu_sim::live_inputs in;
    in.fuel = ecu_sim::fuel_mode::gas;
    for (int i = 0; i < n; ++i) {
      drv::readings = engine.step(in);
      ts.frame_bits = frame_bit::live;
      ++ts.tick_count;
      page->tick(ts);
    }
  }
  // The scope's own pixels in the window: not those of the selectors
  // standing over it.
  QRegion scope_in_window() const {
    QWidget* box = page->PaintBoxScope;
    QRegion scope(QRect(box->mapTo(tab.get(), QPoint(0, 0)), box->size()));
    for (QComboBox* c : page->ComboBoxOsc) scope -= QRect(c->mapTo(tab.get(), QPoint(0, 0)), c->size());
    return scope;
  }
  // What the window shows of the scope against what it shows once the scope
  // is drawn whole, from nothing, the same way: the box told it moved keeps
  // nothing of its last frames. (A grab draws the scope apart, on a picture
  // of another format.)
  std::string scope_differs_from_whole_repaint() {
    QWidget* box = page->PaintBoxScope;
    const QImage shown = shown_by(*tab);
    QMoveEvent moved(box->pos(), box->pos());
    QCoreApplication::sendEvent(box, &moved);
    box->update();
    QCoreApplication::sendPostedEvents();
    const QImage whole = shown_by(*tab);
    if (shown.isNull() || shown.size() != whole.size()) return "no backing store to read";
    for (const QRect& r : scope_in_window())
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          if ((whole.pixel(x, y) | 0xFF000000u) != (shown.pixel(x, y) | 0xFF000000u))
            return "at " + std::to_string(x) + "," + std::to_string(y);
    return {};
  }
  std::vector<QString> legends() const {
    return {page->LabelOscLegend2->text(), page->LabelOscLegend1->text(), page->LabelOscLegend3->text(),
            page->LabelOscLegend4->text()};
  }
  std::vector<double> instruments() const {
    return {page->AbThermometer1->value(), page->AbThermometer2->value(), page->AbBarOdTR->value(),
            page->AbBarOdTg->value(),      page->Ab270MeterRPM->value(),  page->AbBarOdRez->value(),
            page->Ab180MeterDIFP->value(), page->AbHBarInjBenz->value(),  page->AbHBarInjGaz->value(),
            page->AbBarLambda->value()};
  }

  drv::param_image_t saved_image{};
  std::array<std::uint8_t, drv::readings_size> saved_readings{};
  stub_part_t part;
  tick_status_t ts;
  ecu_sim::live_block engine{7};
  int lambda_refusals = 0;
  std::unique_ptr<QWidget> tab;
  std::unique_ptr<readings_page_t> page;
  hierarhic_control_resizer_t root;
};

TEST_F(ReadingsPage, LosingTheSourceResetsTheControlsAndKeepsTheChoices) {
  const std::uint32_t source_lost[] = {change_bit::go_unconnected, change_bit::closing,
                                       change_bit::recording_ejected};
  const int items[4] = {3, 1, 8, lambda_channel};
  for (int n = 0; n < 4; ++n) choose(n, items[n]);
  for (const std::uint32_t bit : source_lost) {
    live_frames(60);
    int moved = 0;
    for (const double v : instruments()) moved += v != 0;
    ASSERT_GE(moved, 8) << bit;
    for (const int id : items) ASSERT_GT(page->trace(id).window_count, 0) << bit << " " << id;

    broadcast(bit);
    for (const double v : instruments()) EXPECT_EQ(v, 0) << bit;
    for (const TAbLED* led : page->AbLEDOdPoz) EXPECT_FALSE(led->isLit()) << bit;
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(page->ComboBoxOsc[static_cast<std::size_t>(n)]->currentIndex(), items[n]) << bit;
      EXPECT_EQ(page->shown_channels()[static_cast<std::size_t>(n)], items[n]) << bit;
      EXPECT_EQ(page->trace(items[n]).window_count, 0) << bit;
      EXPECT_TRUE(page->trace(items[n]).raw.empty()) << bit;
    }
    EXPECT_FALSE(page->AbBarLambda->isHidden()) << bit;  // the lambda type stands
    broadcast(change_bit::connected);
  }
}

TEST_F(ReadingsPage, LambdaTypes) {
  struct lambda_case_t {
    std::uint8_t type;
    bool present;
  };
  // Types past the tables' end (a controller or a file may hold any byte)
  // read the full input range.
  const lambda_case_t cases[] = {{1, true}, {0, false}, {4, true}, {5, true}, {255, true}, {0, false}};
  for (const lambda_case_t& c : cases) {
    set_lambda_type(1);
    choose(3, lambda_channel);
    ASSERT_EQ(page->shown_channels()[3], lambda_channel);
    live_frames(5);
    set_lambda_type(c.type);
    EXPECT_EQ(page->AbBarLambda->isHidden(), !c.present) << int{c.type};
    EXPECT_EQ(page->LabelOdLambda->isHidden(), !c.present) << int{c.type};
    EXPECT_TRUE(std::isfinite(page->AbBarLambda->valueFrom())) << int{c.type};
    EXPECT_EQ(page->AbBarLambda->valueFrom(), static_cast<double>(drv::lambda_min_voltage()));
    EXPECT_EQ(page->AbBarLambda->valueTo(), static_cast<double>(drv::lambda_max_voltage()));
    EXPECT_LT(page->AbBarLambda->valueFrom(), page->AbBarLambda->valueTo()) << int{c.type};
    // Without a sensor the lambda trace goes quietly; with one it starts anew.
    EXPECT_EQ(page->ComboBoxOsc[3]->currentIndex(), c.present ? lambda_channel : 0) << int{c.type};
    EXPECT_EQ(page->shown_channels()[3], c.present ? lambda_channel : 0) << int{c.type};
    EXPECT_EQ(page->trace(lambda_channel).is_shown(), c.present) << int{c.type};
    EXPECT_EQ(page->trace(lambda_channel).window_count, 0) << int{c.type};
    EXPECT_EQ(legends()[0], c.present ? "lambda [V]" : "") << int{c.type};
    // Choosing the lambda reading again: refused exactly without a sensor.
    const int refusals = lambda_refusals;
    choose(2, lambda_channel);
    EXPECT_EQ(lambda_refusals - refusals, c.present ? 0 : 1) << int{c.type};
    EXPECT_EQ(page->ComboBoxOsc[2]->currentIndex(), 0) << int{c.type};
    live_frames(3);
    choose(3, 0);
  }
}

TEST_F(ReadingsPage, LegendsShrinkAsSelectorsEmpty) {
  // Selector items, one group each: RPM, INJ, TMP, VDC.
  choose(0, 3);
  choose(1, 1);
  choose(2, 8);
  choose(3, 9);
  live_frames(10);
  struct step_t {
    int selector;
    std::vector<QString> legends;
  };
  const step_t steps[] = {
      {-1, {"inj. time [ms]", "revolutions [RPM]", "temperature [\xC2\xB0" "C]", "voltage [V]"}},
      {1, {"revolutions [RPM]", "temperature [\xC2\xB0" "C]", "voltage [V]", ""}},
      {3, {"revolutions [RPM]", "temperature [\xC2\xB0" "C]", "", ""}},
      {0, {"temperature [\xC2\xB0" "C]", "", "", ""}},
      {2, {"", "", "", ""}},
  };
  for (const step_t& s : steps) {
    if (s.selector >= 0) choose(s.selector, 0);
    const std::vector<QString> got = legends();
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(got[k], s.legends[k]) << s.selector << " " << k;
  }
}

TEST_F(ReadingsPage, ANarrowerWindowDrawsOnlyStoredSamples) {
  choose(0, 3);
  choose(1, 1);
  const int wide = page->PaintBoxScope->width();
  live_frames(2 * wide + 30);
  ASSERT_EQ(page->scope_columns(), wide);
  ASSERT_EQ(page->trace(3).window_count, wide);
  // The window narrows: the next paint lowers the columns before any frame
  // trims the traces; it draws no more than the stored samples.
  relayout(300, 579);
  const int narrow = page->PaintBoxScope->width();
  ASSERT_LT(narrow, wide / 2);
  const QImage shot = page->PaintBoxScope->grab().toImage();
  EXPECT_EQ(page->scope_columns(), narrow);
  EXPECT_EQ(page->trace(3).shown_count(), narrow);
  EXPECT_LE(page->trace(3).shown_count(), page->trace(3).window_count);
  int traced = 0;
  const QRgb green = QColor(0, 128, 0).rgb();  // the first selector's trace
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) traced += (shot.pixel(x, y) | 0xFF000000u) == green;
  EXPECT_GT(traced, narrow / 2);
  live_frames(1);
  EXPECT_EQ(page->trace(3).window_count, narrow);
  EXPECT_EQ(page->trace(1).window_count, narrow);
}

// A live frame is shown in one update of the window: the scope is painted
// with the instruments, none of it drawn and flushed at once apart from them.
TEST_F(ReadingsPage, ALiveFrameIsShownInOneUpdateOfTheWindow) {
  choose(0, 3);
  choose(1, 1);
  live_frames(3);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  struct flushes_t : QObject {
    QWidget* window = nullptr;
    QWidget* scope = nullptr;
    bool inside = false;
    int updates = 0, at_once = 0, scope_paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o == scope) ++scope_paints;
      if (inside) return false;
      if (e->type() == QEvent::UpdateRequest && o == window) {
        ++updates;
        inside = true;
        QCoreApplication::sendEvent(o, e);
        inside = false;
        return true;
      }
      if (e->type() == QEvent::Paint) ++at_once;
      return false;
    }
  } seen;
  seen.window = tab.get();
  seen.scope = page->PaintBoxScope;
  qApp->installEventFilter(&seen);
  constexpr int frames = 20;
  for (int i = 0; i < frames; ++i) {
    live_frames(1);
    QCoreApplication::sendPostedEvents();
  }
  qApp->removeEventFilter(&seen);
  EXPECT_EQ(seen.at_once, 0);
  EXPECT_EQ(seen.updates, frames);
  EXPECT_EQ(seen.scope_paints, frames);
}

// The scope without a trace shows the same empty grid at every frame: live
// frames leave it alone, but the frame after its last trace went paints it
// once, to clear that trace away.
TEST_F(ReadingsPage, AScopeWithNoTraceIsPaintedOnlyToClearTheLastTraceAway) {
  struct scope_paints_t : QObject {
    QWidget* scope = nullptr;
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o == scope) ++paints;
      return false;
    }
  } seen;
  seen.scope = page->PaintBoxScope;
  // The scope's paints in each of `n` frames, each shown as the window shows it.
  const auto painted_per_frame = [&](int n) {
    std::vector<int> per_frame;
    for (int i = 0; i < n; ++i) {
      seen.paints = 0;
      qApp->installEventFilter(&seen);
      live_frames(1);
      QCoreApplication::sendPostedEvents();
      qApp->removeEventFilter(&seen);
      per_frame.push_back(seen.paints);
    }
    return per_frame;
  };
  live_frames(1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(painted_per_frame(4), std::vector<int>(4, 0)) << "no trace chosen yet";
  choose(0, 3);
  choose(1, 1);
  EXPECT_EQ(painted_per_frame(3), std::vector<int>(3, 1)) << "two traces";
  choose(0, 0);
  EXPECT_EQ(painted_per_frame(3), std::vector<int>(3, 1)) << "one trace left";
  choose(1, 0);
  EXPECT_EQ(painted_per_frame(4), (std::vector<int>{1, 0, 0, 0})) << "the last trace gone";
}

// A frame clears only the cells of the scope that the last frames drew in
// and draws the new traces, markers and labels over the rest as it stands;
// what the window shows is still what a whole repaint draws: with four
// traces, a bold one, one trace taken away and the last ones gone.
TEST_F(ReadingsPage, TheScopeDrawnOverItsLastFrameShowsWhatAWholeRepaintDraws) {
  // The size the program opens at: the scope's box lies inside the window,
  // where it is drawn straight into the window's pixels.
  relayout(1000, 768);
  tab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get(), 60000));
  struct step_t {
    const char* what;
    std::vector<std::pair<int, int>> choices;  // (selector, item) chosen before the frames
    int focused;                                // the selector given the focus (-1 none)
    int frames;
  };
  const int wide = page->PaintBoxScope->width();
  const std::vector<step_t> steps = {
      {"four traces", {{0, 3}, {1, 1}, {2, 8}, {3, 9}}, -1, 3},
      {"four traces filling the box", {}, -1, 2 * wide},
      {"the second trace bold", {}, 1, 40},
      {"the first trace taken away", {{0, 0}}, 1, 30},
      {"back to plain traces", {}, -1, 20},
      {"the last traces gone", {{1, 0}, {2, 0}, {3, 0}}, -1, 3},
  };
  for (const step_t& s : steps) {
    for (const auto& [selector, item] : s.choices) choose(selector, item);
    if (s.focused >= 0) {
      page->ComboBoxOsc[static_cast<std::size_t>(s.focused)]->setFocus();
      EXPECT_TRUE(QTest::qWaitFor([&] { return page->ComboBoxOsc[static_cast<std::size_t>(s.focused)]->hasFocus(); }));
    } else if (QApplication::focusWidget()) {
      QApplication::focusWidget()->clearFocus();
    }
    // Each frame shown as the window shows it; the screen checked as the
    // traces grow, scroll and move. Not at the first frames after a change
    // of the bold trace: the canvas keeps the last label's font style from
    // one paint to the next, so a paint after one of another style may
    // place the labels otherwise.
    for (int i = 0; i < s.frames; ++i) {
      live_frames(1);
      QCoreApplication::sendPostedEvents();
      if (i % 29 == 2 || i + 1 == s.frames) {
        ASSERT_EQ(scope_differs_from_whole_repaint(), "") << s.what << ", frame " << i;
      }
    }
  }
}

// Each live frame asks the window to show again about the pixels that
// changed in the scope, not its whole box: as the traces sweep across the
// box, once they fill it and scroll, with one trace bold, as a trace goes
// and as the last ones go; and the window then shows what a whole repaint
// draws.
TEST_F(ReadingsPage, ALiveFrameShowsAgainAboutThePixelsThatChangedInTheScope) {
  relayout(1000, 768);
  tab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get(), 60000));
  struct painted_t : QObject {
    QWidget* box = nullptr;
    QRegion region;  // the box's paints, in its own coordinates
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o == box) region += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } painted;
  painted.box = page->PaintBoxScope;
  const QRegion scope = scope_in_window();
  const QPoint box_at = page->PaintBoxScope->mapTo(tab.get(), QPoint(0, 0));
  const auto area = [](const QRegion& r) {
    long a = 0;
    for (const QRect& q : r) a += static_cast<long>(q.width()) * q.height();
    return a;
  };
  const int wide = page->PaintBoxScope->width();
  struct step_t {
    const char* what;
    std::vector<std::pair<int, int>> choices;  // (selector, item) chosen before the frames
    int focused;                                // the selector given the focus (-1 none)
    int frames;
  };
  const std::vector<step_t> steps = {
      {"four traces sweeping", {{0, 3}, {1, 1}, {2, 8}, {3, 9}}, -1, wide - 10},
      {"four traces scrolling", {}, -1, wide / 2},
      {"the second trace bold", {}, 1, 40},
      {"the first trace taken away", {{0, 0}}, 1, 30},
      {"the last traces gone", {{1, 0}, {2, 0}, {3, 0}}, -1, 3},
  };
  for (const step_t& s : steps) {
    for (const auto& [selector, item] : s.choices) choose(selector, item);
    if (s.focused >= 0) {
      page->ComboBoxOsc[static_cast<std::size_t>(s.focused)]->setFocus();
      EXPECT_TRUE(QTest::qWaitFor([&] { return page->ComboBoxOsc[static_cast<std::size_t>(s.focused)]->hasFocus(); }));
    } else if (QApplication::focusWidget()) {
      QApplication::focusWidget()->clearFocus();
    }
    long changed_sum = 0, asked_sum = 0;
    for (int i = 0; i < s.frames; ++i) {
      QImage before = shown_by(*tab);
      painted.region = QRegion();
      qApp->installEventFilter(&painted);
      live_frames(1);
      QCoreApplication::sendPostedEvents();
      qApp->removeEventFilter(&painted);
      const QImage now = shown_by(*tab);
      ASSERT_FALSE(now.isNull());
      long changed = 0;
      for (const QRect& r : scope)
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x)
            changed += (now.pixel(x, y) | 0xFF000000u) != (before.pixel(x, y) | 0xFF000000u);
      const long asked = area(painted.region.translated(box_at) & scope);
      // By pairs of rows, short gaps joined: a few lone pixels may ask for
      // more than twice theirs.
      EXPECT_LE(asked, 2 * changed + 16) << s.what << ", frame " << i;
      changed_sum += changed;
      asked_sum += asked;
      if (i % 7 == 3 || i + 1 == s.frames) {
        ASSERT_EQ(scope_differs_from_whole_repaint(), "") << s.what << ", frame " << i;
      }
    }
    EXPECT_GT(changed_sum, 0) << s.what;
    EXPECT_LE(asked_sum, 2 * changed_sum) << s.what;
  }
}

}  // namespace
