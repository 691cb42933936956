// Event rules of the instrument controls: what the user's input raises and
// what a change from code does not.
#include "widgets/ab_controls.h"

#include "tests/widgets/test_app.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <vector>

namespace {

class Instruments : public ::testing::Test {
 protected:
  void SetUp() override { widgets_test_app(); }
};

// Runs the event loop until `done` holds or `limit_ms` passed. The default
// only gives up on what never comes: a busy machine makes timers late.
bool spin_until(const std::function<bool()>& done, int limit_ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limit_ms) {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

struct spin_counts_t {
  int value_changed = 0;
  int changed = 0;
  int exited = 0;
  double last = 0;
};

void count(TAbNumSpin& spin, spin_counts_t& n) {
  QObject::connect(&spin, &TAbNumSpin::valueChanged, [&n](double v) {
    ++n.value_changed;
    n.last = v;
  });
  QObject::connect(&spin, &TAbNumSpin::changed, [&n] { ++n.changed; });
  QObject::connect(&spin, &TAbNumSpin::exited, [&n] { ++n.exited; });
}

// Arrow buttons sit at the right edge, up above down.
QPointF up_arrow(const TAbNumSpin& s) { return {s.width() - 8.0, s.height() * 0.3}; }
QPointF down_arrow(const TAbNumSpin& s) { return {s.width() - 8.0, s.height() * 0.75}; }

}  // namespace

TEST_F(Instruments, NumSpinRaisesValueChangedAndChangeByTheRules) {
  TAbNumSpin spin;
  spin.resize(90, 26);
  spin.setLimits(-2, 4);
  spin.setIncrement(0.05001);
  spin.setFormat("#0.0#");
  spin_counts_t n;
  count(spin, n);

  spin.setValue(0.8);  // from code: value-changed only
  EXPECT_EQ(n.value_changed, 1);
  EXPECT_EQ(n.changed, 0);
  EXPECT_EQ(spin.text(), "0.8");
  spin.setValue(0.801);  // same text: nothing
  EXPECT_EQ(n.value_changed, 1);

  click_at(&spin, up_arrow(spin));  // arrow button: both
  EXPECT_EQ(n.value_changed, 2);
  EXPECT_EQ(n.changed, 1);
  EXPECT_EQ(spin.text(), "0.85");

  send_key(spin.editor(), Qt::Key_Down);  // arrow key: both
  EXPECT_EQ(n.value_changed, 3);
  EXPECT_EQ(n.changed, 2);
  EXPECT_EQ(spin.text(), "0.8");

  spin.editor()->setText("9");  // typed beyond the limit, then Enter
  send_key(spin.editor(), Qt::Key_Return);
  EXPECT_EQ(n.value_changed, 4);
  EXPECT_EQ(n.changed, 2);
  EXPECT_DOUBLE_EQ(spin.value(), 4);
  EXPECT_EQ(spin.editText(), "4.0");

  spin.editor()->setText("3");  // Escape throws the entry away: change only
  send_key(spin.editor(), Qt::Key_Escape);
  EXPECT_EQ(n.value_changed, 4);
  EXPECT_EQ(n.changed, 3);
  EXPECT_EQ(spin.editText(), "4.0");
  EXPECT_DOUBLE_EQ(spin.value(), 4);

  spin.editor()->setText("1");  // leaving the box takes the entry, then exit
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(spin.editor(), &out);
  EXPECT_EQ(n.value_changed, 5);
  EXPECT_EQ(n.exited, 1);
  EXPECT_DOUBLE_EQ(n.last, 1);

  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);  // another window
  QApplication::sendEvent(spin.editor(), &away);
  EXPECT_EQ(n.exited, 1);

  spin.setLimits(-1, 0.5);  // limits that cannot hold the value mark it
  EXPECT_EQ(n.value_changed, 5);
  EXPECT_DOUBLE_EQ(spin.value(), 1);
  EXPECT_TRUE(spin.outOfRange());
  spin.setFormat("#0.00");
  spin.setIncrement(0.1);
  EXPECT_EQ(n.value_changed, 5);
  EXPECT_EQ(spin.text(), "1.00");
  EXPECT_EQ(n.changed, 3);
}

TEST_F(Instruments, NumSpinStepsAtTheLimitStillRaiseChange) {
  TAbNumSpin spin;
  spin.resize(90, 26);
  spin.setLimits(0, 5);
  spin.setIncrement(0.5);
  spin.setFormat("#0.0#");
  spin.setValue(5);
  spin_counts_t n;
  count(spin, n);
  click_at(&spin, up_arrow(spin));
  EXPECT_EQ(n.value_changed, 0);
  EXPECT_EQ(n.changed, 1);
  EXPECT_DOUBLE_EQ(spin.value(), 5);
}

// edited() is the user's change of the shown value and nothing else: what
// the pages write to the controller on.
TEST_F(Instruments, NumSpinRaisesEditedOnlyForTheUsersChange) {
  TAbNumSpin spin;
  spin.resize(90, 26);
  spin.setLimits(0, 5);
  spin.setIncrement(0.5);
  spin.setFormat("#0.0#");
  std::vector<double> edits;
  QObject::connect(&spin, &TAbNumSpin::edited, [&edits](double v) { edits.push_back(v); });
  const auto enter = [&spin](const QString& text) {
    spin.editor()->setText(text);
    send_key(spin.editor(), Qt::Key_Return);
  };
  const auto leave = [&spin] {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin.editor(), &out);
  };
  struct step_t {
    const char* what;
    std::function<void()> act;
    std::vector<double> edits_after;
  };
  const step_t steps[] = {
      {"set from code", [&] { spin.setValue(4); }, {}},
      {"new limits", [&] { spin.setLimits(0, 4); }, {}},
      {"Enter on the shown text", [&] { send_key(spin.editor(), Qt::Key_Return); }, {}},
      {"the shown value typed again", [&] { enter("4.00"); }, {}},
      {"beyond the limit it stands at", [&] { enter("9"); }, {}},
      {"left unchanged", leave, {}},
      {"arrow at the limit", [&] { click_at(&spin, up_arrow(spin)); }, {}},
      {"Escape", [&] { spin.editor()->setText("2"); send_key(spin.editor(), Qt::Key_Escape); }, {}},
      {"arrow down", [&] { click_at(&spin, down_arrow(spin)); }, {3.5}},
      {"typed and entered", [&] { enter("1.5"); }, {3.5, 1.5}},
      {"typed and left", [&] { spin.editor()->setText("2"); leave(); }, {3.5, 1.5, 2}},
      {"arrow key", [&] { send_key(spin.editor(), Qt::Key_Up); }, {3.5, 1.5, 2, 2.5}},
  };
  for (const step_t& st : steps) {
    st.act();
    EXPECT_EQ(edits, st.edits_after) << st.what;
  }
}

// A decimal comma is taken as the point; letters are refused as typed.
TEST_F(Instruments, NumSpinTakesACommaAndRefusesLetters) {
  TAbNumSpin spin;
  spin.resize(90, 26);
  spin.setLimits(-10, 10);
  spin.setFormat("#0.0#");
  spin.setValue(1);
  struct case_t {
    const char* typed;
    const char* shown_while_typing;
    double value_after_enter;
  };
  const case_t cases[] = {
      {"2,5", "2.5", 2.5},
      {"3.25", "3.25", 3.25},
      {"4a", "4", 4},
      {"x1e2", "12", 10},      // letters refused; 12 held to the limit
      {"-1,5,5", "-1.55", -1.55},  // a second mark is refused
      {"5+", "5", 5},          // a sign only in front
  };
  for (const case_t& c : cases) {
    spin.editor()->selectAll();
    QTest::keyClicks(spin.editor(), c.typed);
    EXPECT_EQ(spin.editText(), c.shown_while_typing) << c.typed;
    QTest::keyClick(spin.editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(spin.value(), c.value_after_enter) << c.typed;
  }
  // Pasted text holding a letter is refused whole.
  spin.editor()->selectAll();
  spin.editor()->insert("7b");
  EXPECT_EQ(spin.editText(), "5.0");
}

TEST_F(Instruments, NumSpinArrowRepeatsWhileHeld) {
  TAbNumSpin spin;
  spin.resize(90, 26);
  spin.setLimits(0, 1000);
  spin.setIncrement(1);
  spin.setFormat("#0");
  spin.setValue(500);
  QElapsedTimer clock;
  std::vector<qint64> steps;
  QObject::connect(&spin, &TAbNumSpin::changed, [&] { steps.push_back(clock.elapsed()); });
  clock.start();
  send_mouse(&spin, QEvent::MouseButtonPress, down_arrow(spin));
  ASSERT_EQ(steps.size(), 1u);  // a step at once
  EXPECT_TRUE(spin_until([&] { return steps.size() >= 5; }));
  send_mouse(&spin, QEvent::MouseButtonRelease, down_arrow(spin));
  const std::size_t held = steps.size();
  EXPECT_DOUBLE_EQ(spin.value(), 500.0 - static_cast<double>(held));
  // Timers never fire early: the first repeat waits 500 ms, the next 100 ms each.
  ASSERT_GE(held, 3u);
  EXPECT_GE(steps[1] - steps[0], 495);
  EXPECT_GE(static_cast<double>(steps[held - 1] - steps[1]) / static_cast<double>(held - 2), 95.0);
  spin_until([] { return false; }, 250);
  EXPECT_EQ(steps.size(), held);  // released: no more steps
}

TEST_F(Instruments, ToggleSwitchTogglesBeforeItsClickAndIgnoresCode) {
  TAbToggleSwitch sw;
  sw.resize(80, 24);
  sw.setOffText("off");
  sw.setOnText("on");
  int clicks = 0;
  bool checked_at_click = false;
  QObject::connect(&sw, &TAbToggleSwitch::clicked, [&] {
    ++clicks;
    checked_at_click = sw.isChecked();
  });
  sw.setChecked(true);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(sw.shownText(), "on");
  click_at(&sw, {10, 12});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(checked_at_click);
  EXPECT_FALSE(sw.isChecked());
  EXPECT_EQ(sw.shownText(), "off");
  send_key(&sw, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(checked_at_click);
  sw.setChecked(false);
  EXPECT_EQ(clicks, 2);
}

// A toggle switch repaints with every page's repaint; no fill of its knob
// waits for Qt's painting threads (the window thread would give up the
// processor for them: a voluntary switch).
TEST_F(Instruments, NoPaintOfAToggleSwitchWaitsForPaintingThreads) {
  TAbToggleSwitch sw;
  sw.resize(110, 34);
  sw.setOnText("on");
  (void)sw.grab();  // fonts and the like made before counting
  const auto switches = [] {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
  };
  const long before = switches();
  for (int k = 0; k < 40; ++k) {
    sw.setChecked(k % 2 != 0);
    (void)sw.grab();
  }
  EXPECT_LE(switches() - before, 2);
}

TEST_F(Instruments, ColourButtonClickLeavesItsStateToTheProgram) {
  TAbColBitBtn b;
  b.resize(60, 26);
  b.setOffText("off");
  b.setOnText("on");
  int clicks = 0;
  QObject::connect(&b, &TAbColBitBtn::clicked, [&] { ++clicks; });
  b.setChecked(true);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b.shownText(), "on");
  click_at(&b, {30, 13});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(b.isChecked());
  send_key(&b, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  // A press dragged off the button is no click.
  send_mouse(&b, QEvent::MouseButtonPress, {30, 13});
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 13), b.mapToGlobal(QPointF(200, 13)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&b, &move);
  send_mouse(&b, QEvent::MouseButtonRelease, {200, 13});
  EXPECT_EQ(clicks, 2);

  // A button that has only its "on" caption shows it in both states.
  TAbColBitBtn log;
  log.setOnText("start logging");
  EXPECT_EQ(log.shownText(), "start logging");
}

TEST_F(Instruments, LedClicksAndFlashes) {
  TAbLED led;
  led.resize(100, 18);
  led.setLedSize(15, 15);
  led.setCaption("error COMx");
  int clicks = 0;
  QObject::connect(&led, &TAbLED::clicked, [&] { ++clicks; });
  led.setLit(true);
  led.setFlashing(true);
  led.setCaption("gas");
  EXPECT_EQ(clicks, 0);
  click_at(&led, {5, 9});
  EXPECT_EQ(clicks, 1);

  EXPECT_TRUE(ab_flash_clock_t::instance().running());
  bool seen_on = false;
  bool seen_off = false;
  EXPECT_TRUE(spin_until([&] {
    (led.showsLit() ? seen_on : seen_off) = true;
    return seen_on && seen_off;
  }));
  led.setLit(false);  // unlit while flashing: dark all the time
  EXPECT_TRUE(spin_until([&] { return !led.showsLit(); }));
  spin_until([&] { return led.showsLit(); }, 200);
  EXPECT_FALSE(led.showsLit());
  led.setFlashing(false);
  led.setLit(true);
  EXPECT_TRUE(led.showsLit());
  EXPECT_FALSE(ab_flash_clock_t::instance().running());
}

// Stepped from a window's poll, a flashing lamp turns at each step and at no
// other time, so that it repaints in the poll's own flush; when the steps
// stop, the clock flashes it on its own again.
TEST_F(Instruments, LedFlashFollowsThePollsStepsThenItsOwnClock) {
  TAbLED led;
  led.resize(40, 18);
  led.setLit(true);
  led.setFlashing(true);
  ab_flash_clock_t& clock = ab_flash_clock_t::instance();
  for (int i = 0; i < 6; ++i) {
    const bool before = led.showsLit();
    clock.step();
    QElapsedTimer since_step;
    since_step.start();
    const bool shown = led.showsLit();
    EXPECT_NE(shown, before) << "step " << i;
    const bool turned = spin_until([&] { return led.showsLit() != shown; }, 100);
    // Judged only while the steps still hold the clock.
    if (since_step.elapsed() < ab_flash_clock_t::stepped_lapse_ms) {
      EXPECT_FALSE(turned) << "step " << i;
    }
  }
  EXPECT_TRUE(clock.running());
  bool seen_on = false;
  bool seen_off = false;
  EXPECT_TRUE(spin_until([&] {
    (led.showsLit() ? seen_on : seen_off) = true;
    return seen_on && seen_off;
  }));
  led.setFlashing(false);
  EXPECT_FALSE(clock.running());
}

TEST_F(Instruments, SliderAnnouncesEveryValueChange) {
  TAbHSlider s;
  s.resize(300, 46);
  s.setRange(0, 1250);
  s.setSmallStep(1);
  int changes = 0;
  double last = -1;
  QObject::connect(&s, &TAbHSlider::valueChanged, [&](double v) {
    ++changes;
    last = v;
  });
  s.setValue(10);  // from code too
  EXPECT_EQ(changes, 1);
  s.setValue(10);
  EXPECT_EQ(changes, 1);
  send_key(&s, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(last, 11);
  send_key(&s, Qt::Key_PageUp);
  EXPECT_DOUBLE_EQ(last, 136);
  send_key(&s, Qt::Key_End);
  EXPECT_DOUBLE_EQ(last, 1250);
  send_key(&s, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(last, 0);
  EXPECT_EQ(changes, 5);
  s.setValue(5000);  // kept inside the scale
  EXPECT_DOUBLE_EQ(s.value(), 1250);
  s.setRange(0, 1);  // a shorter scale moves the value
  EXPECT_DOUBLE_EQ(s.value(), 1);
  EXPECT_EQ(changes, 7);
  // A click on the scale jumps there.
  s.setRange(0, 100);
  click_at(&s, {s.width() / 2.0, 15});
  EXPECT_NEAR(s.value(), 50, 2);
}

TEST_F(Instruments, BarReportsTheSectorOfItsValue) {
  TAbBar bar;
  bar.resize(200, 34);
  bar.setRange(-1.35f, 0.45f);
  bar.setFormat("##0.0");
  bar.setSectors({{0, 249, QColor(255, 102, 102)},
                  {250, 750, QColor(130, 255, 130)},
                  {751, 1000, QColor(255, 102, 102)}});
  struct case_t {
    float value;
    int sector;
  };
  const case_t cases[] = {{-1.2f, 1}, {-0.9f, 2}, {-0.5f, 2}, {0.2f, 3}, {0.6f, 0}, {-2.0f, 0}};
  for (const case_t& c : cases) {
    bar.setValue(c.value);
    EXPECT_EQ(bar.sectorOfValue(), c.sector) << c.value;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(bar.valueInSector(k), k == c.sector) << c.value;
  }
  bar.setValue(-0.5f);
  EXPECT_EQ(bar.valueText(), "-0.5");
  bar.setUnit("ms");
  EXPECT_EQ(bar.valueText(), "-0.5 ms");
  // The range set at run time moves the sectors with it.
  bar.setRange(-1.525f, 0.175f);
  bar.setValue(-1.2f);
  EXPECT_EQ(bar.sectorOfValue(), 1);
  bar.setValue(-0.3f);
  EXPECT_EQ(bar.sectorOfValue(), 2);
}

TEST_F(Instruments, DialNeedlesStopAtTheScaleEnds) {
  TAb270Meter rpm;
  rpm.setRange(0, 8);
  struct case_t {
    double value, angle270, angle180;
  };
  TAb180Meter difp;
  difp.setRange(0, 3);
  const case_t cases[] = {{0, 225, 180}, {4, 90, 0}, {2, 157.5, 60}, {9, -45, 0}, {-1, 225, 180}};
  for (const case_t& c : cases) {
    rpm.setValue(c.value);
    EXPECT_DOUBLE_EQ(rpm.needleAngle(), c.angle270) << c.value;
    EXPECT_DOUBLE_EQ(rpm.value(), c.value);  // the value itself is kept
    difp.setValue(c.value);
    EXPECT_DOUBLE_EQ(difp.needleAngle(), c.angle180) << c.value;
  }
  difp.setFormat("##0.00");
  difp.setValue(1.234);
  EXPECT_EQ(difp.valueText(), "1.23");
}

TEST_F(Instruments, FontHeightsFollowTheWindowConvention) {
  QFont base("Calibri");
  QFont fallback = base;
  fallback.setPointSize(9);
  const QFont line = ab_font_with_height(base, 20, fallback);
  EXPECT_NEAR(QFontMetrics(line).height(), 20, 1);
  EXPECT_EQ(ab_font_with_height(base, -11, fallback).pixelSize(), 11);
  EXPECT_EQ(ab_font_with_height(base, 0, fallback).pointSize(), 9);

  // The bar font keeps its family when the layout gives it a height.
  TAbHBar hbar;
  QFont bar_font("Calibri");
  bar_font.setBold(true);
  hbar.setBarFont(bar_font);
  hbar.setBarFontHeight(16);
  EXPECT_NEAR(QFontMetrics(hbar.barFont()).height(), 16, 1);
  EXPECT_TRUE(hbar.barFont().bold());
  EXPECT_EQ(hbar.barFont().family(), bar_font.family());
}
