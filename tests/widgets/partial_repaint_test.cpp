// A live value repaints only part of some controls: what the window holds
// after such repaints must be what a whole repaint of the control draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"

TEST(PartialRepaint, DialsAndThermometersMovedByLiveValuesLookAsIfPaintedWhole) {
  widgets_test_app();
  QWidget host;
  host.resize(700, 270);
  auto* m270 = new TAb270Meter(&host);
  m270->setGeometry(5, 5, 250, 250);
  m270->setRange(0, 8);
  m270->setFormat("0.00");
  m270->setUnit("x1000 rpm");
  m270->setSectors({{750, 1000, QColor(220, 40, 30)}});
  auto* m180 = new TAb180Meter(&host);
  m180->setGeometry(262, 5, 270, 160);
  m180->setRange(0, 2);
  m180->setFormat("#0.000");
  auto* small = new TAb270Meter(&host);
  small->setGeometry(262, 170, 90, 90);
  small->setRange(-10, 10);
  small->setFormat("#0");
  auto* thermo = new TAbThermometer(&host);
  thermo->setGeometry(540, 5, 70, 255);
  thermo->setRange(-40, 120);
  thermo->setFormat("#0.0");
  thermo->setUnit("°C");
  auto* thermo_short = new TAbThermometer(&host);
  thermo_short->setGeometry(615, 5, 50, 120);
  thermo_short->setRange(0, 100);
  thermo_short->setFormat("#0");
  thermo_short->setColumnColor(QColor(30, 90, 220));
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> d(-1, 9);
  for (int i = 0; i < 60; ++i) {
    // Jumps across the scale and beyond its ends, and small steps that
    // change the reading's width (9.99 -> 10.00).
    double v = m270->value() + (d(rng) - 4) * 0.03;
    if (i % 6 == 0) v = d(rng);
    if (i % 6 == 3) v = i % 12 == 3 ? 10.0 : 9.99;
    m270->setValue(v);
    m180->setValue(v / 4);
    small->setValue(v * 2.5 - 10);
    thermo->setValue(v * 17 - 40);
    thermo_short->setValue(v * 12);
    ASSERT_TRUE(settled(counter));
    ab_dial_base_t::keep_needles = false;  // the whole repaint draws them anew
    const std::string diff = first_difference(host);
    ab_dial_base_t::keep_needles = true;
    EXPECT_EQ(diff, "") << "value " << v;
    if (!diff.empty()) break;
  }
  qApp->removeEventFilter(&counter);
}

// A dial keeps its needle, as drawn over its face, for the angles it showed
// of late. What the window shows after a series of readings, with values met
// again, the scale's ends and beyond, a new size, a new look and a new place
// in the window, must be what a whole repaint draws.
// A round and a half-round dial side by side in a window of their own,
// with the paints counted until the fixture ends.
struct two_dials_t {
  QWidget host;
  TAb270Meter* round = new TAb270Meter(&host);
  TAb180Meter* half = new TAb180Meter(&host);
  std::vector<ab_dial_base_t*> dials{round, half};
  paint_counter_t counter;
  two_dials_t() {
    widgets_test_app();
    host.resize(620, 300);
    round->setGeometry(5, 5, 250, 250);
    round->setRange(0, 8);
    round->setFormat("0.00");
    round->setUnit("x1000 rpm");
    half->setGeometry(262, 5, 300, 170);
    half->setRange(0, 2000);
    half->setFormat("#0");
    qApp->installEventFilter(&counter);
    host.show();
  }
  ~two_dials_t() { qApp->removeEventFilter(&counter); }
  two_dials_t(const two_dials_t&) = delete;
  two_dials_t& operator=(const two_dials_t&) = delete;
  bool shown() { return QTest::qWaitForWindowExposed(&host, 60000) && settled(counter); }
};

TEST(PartialRepaint, KeptNeedlesLookAsNeedlesDrawnAnew) {
  two_dials_t fixture;
  ASSERT_TRUE(fixture.shown());
  QWidget& host = fixture.host;
  const std::vector<ab_dial_base_t*>& dials = fixture.dials;
  paint_counter_t& counter = fixture.counter;
  struct step_t {
    double fraction;  // of each dial's range
    std::function<void(ab_dial_base_t&)> change;  // besides the value
  };
  const auto jitter = [](double f) {
    return std::vector<double>{f, f + 0.003, f - 0.002, f, f + 0.003, f, f - 0.002, f + 0.003};
  };
  std::vector<step_t> steps;
  const auto add = [&](const std::vector<double>& fractions, std::function<void(ab_dial_base_t&)> change = {}) {
    for (std::size_t i = 0; i < fractions.size(); ++i) steps.push_back({fractions[i], i == 0 ? change : nullptr});
  };
  add(jitter(0.31));
  add({0.0, 0.0, 1.0, 1.0, -0.2, 0.0, 1.3, 1.0, 0.0});  // the ends and beyond
  // The needles met before, over a new look, at a new size, at a new place.
  add(jitter(0.31), [](ab_dial_base_t& d) { d.setSectors({{0, 1000, QColor(220, 40, 30)}}); });
  add(jitter(0.31), [](ab_dial_base_t& d) { d.resize(d.width() - 37, d.height() - 23); });
  add(jitter(0.31), [](ab_dial_base_t& d) { d.move(d.x() + 11, d.y() + 7); });
  add(jitter(0.05), [](ab_dial_base_t& d) { d.setUnit("bar"); });
  std::vector<int> reused_before;
  for (const ab_dial_base_t* d : dials) reused_before.push_back(d->needles_reused());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (ab_dial_base_t* d : dials) {
      if (steps[i].change) steps[i].change(*d);
      d->setValue(d->valueFrom() + steps[i].fraction * (d->valueTo() - d->valueFrom()));
    }
    // A new size shows the face stretched for a moment, then drawn sharp;
    // the paint the sharp drawing asks for may stretch once more when the
    // last sharp picture is recent, so the wait is over only when the window
    // has settled with no redraw pending.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settled(counter) && ab_layer_t::redraws_pending() == 0; }, 60000));
    const std::string diff = first_difference(host);
    EXPECT_EQ(diff, "") << "step " << i;
    if (!diff.empty()) break;
  }
  // The kept needles were drawn: the comparison above judged them.
  for (std::size_t n = 0; n < dials.size(); ++n)
    EXPECT_GT(dials[n]->needles_reused(), reused_before[n] + 10) << dials[n]->metaObject()->className();
}

// A running engine's reading wanders among a few dozen values: a dial
// keeps the needles of as many, and the needles it draws from them look as
// needles drawn anew.
TEST(PartialRepaint, ADialKeepsTheNeedlesOfAFewDozenReadings) {
  two_dials_t fixture;
  ASSERT_TRUE(fixture.shown());
  QWidget& host = fixture.host;
  const std::vector<ab_dial_base_t*>& dials = fixture.dials;
  paint_counter_t& counter = fixture.counter;
  // 48 readings about a mean, in a shuffled order, twice: the second round
  // finds every needle kept.
  std::vector<double> fractions;
  for (int i = 0; i < 48; ++i) fractions.push_back(0.4 + 0.001 * i);
  std::shuffle(fractions.begin(), fractions.end(), std::mt19937(5));
  for (int round_no = 0; round_no < 2; ++round_no) {
    std::vector<int> reused_before;
    for (const ab_dial_base_t* d : dials) reused_before.push_back(d->needles_reused());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
      for (ab_dial_base_t* d : dials) d->setValue(d->valueFrom() + fractions[i] * (d->valueTo() - d->valueFrom()));
      ASSERT_TRUE(settled(counter));
      if (round_no == 0 && i % 8 != 0) continue;
      ab_dial_base_t::keep_needles = false;  // the whole repaint draws them anew
      const std::string diff = first_difference(host);
      ab_dial_base_t::keep_needles = true;
      EXPECT_EQ(diff, "") << "round " << round_no << " step " << i;
      if (!diff.empty()) break;
    }
    if (round_no == 1) {
      for (std::size_t n = 0; n < dials.size(); ++n)
        EXPECT_GE(dials[n]->needles_reused(), reused_before[n] + static_cast<int>(fractions.size()))
            << dials[n]->metaObject()->className();
    }
  }
}

// A blinking lamp on a panel repaints its lamp alone, eight times a second:
// not its caption, not the panel under it; and the screen holds what a whole
// repaint of the panel draws, lit and dark.
TEST(PartialRepaint, ABlinkingLampRepaintsOnlyTheLamp) {
  widgets_test_app();
  QWidget host;
  host.resize(300, 60);
  auto* panel = new QWidget(&host);
  panel->setGeometry(0, 0, 300, 60);
  panel->setAutoFillBackground(true);
  auto* lamp = new TAbLED(panel);
  lamp->setGeometry(10, 10, 260, 24);
  lamp->setCaption("No connection with the controller");
  lamp->setColorOn(QColor(0xff, 0x20, 0x20));
  lamp->setLit(true);
  struct seen_t : QObject {
    QWidget* lamp = nullptr;
    int other_paints = 0;
    QRect lamp_painted;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() != QEvent::Paint) return false;
      if (o == lamp) lamp_painted |= static_cast<QPaintEvent*>(e)->region().boundingRect();
      else ++other_paints;
      return false;
    }
  } seen;
  seen.lamp = lamp;
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  lamp->setFlashing(true);
  ASSERT_TRUE(settled(counter));
  for (int blink = 0; blink < 4; ++blink) {
    const bool was = lamp->showsLit();
    qApp->installEventFilter(&seen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lamp->showsLit() != was; }, 30000));
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&seen);  // the whole repaint below is the test's own
    EXPECT_EQ(first_difference(host), "") << "blink " << blink;
  }
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(seen.other_paints, 0);
  EXPECT_FALSE(seen.lamp_painted.isEmpty());
  // The lamp and its glow lie at the caption's left: the text is not painted.
  EXPECT_LT(seen.lamp_painted.right(), lamp->height() * 2) << seen.lamp_painted.right();
}

// A thermometer's small step repaints the rows the liquid's top moved
// through and the reading below, not the tube and scale above.
TEST(PartialRepaint, AThermometerStepRepaintsTheLiquidsTopAndTheReading) {
  widgets_test_app();
  QWidget host;
  host.resize(100, 270);
  auto* thermo = new TAbThermometer(&host);
  thermo->setGeometry(5, 5, 70, 255);
  thermo->setRange(0, 100);
  thermo->setFormat("#0.0");
  thermo->setValue(50);
  struct seen_t : QObject {
    QWidget* thermo = nullptr;
    QRegion painted;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (o == thermo && e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } seen;
  seen.thermo = thermo;
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  qApp->installEventFilter(&seen);
  thermo->setValue(51.5);
  ASSERT_TRUE(settled(counter));
  qApp->removeEventFilter(&seen);
  qApp->removeEventFilter(&counter);
  ASSERT_FALSE(seen.painted.isEmpty());
  // Two rectangles: a band of rows round the liquid's top, and the reading.
  EXPECT_EQ(seen.painted.rectCount(), 2);
  for (const QRect& r : seen.painted) EXPECT_LT(r.height(), thermo->height() / 8) << r.y() << " " << r.height();
  EXPECT_EQ(first_difference(host), "");
}

// Bars on a plain panel put each new value together in a picture of their
// own and copy it into the window's store: after many values, with a panel
// between them and the window and a control lying over part of one, the
// window holds what a whole repaint draws, the control over it included.
TEST(PartialRepaint, BarsMovedByLiveValuesLookAsIfPaintedWhole) {
  widgets_test_app();
  QWidget host;
  host.resize(520, 200);
  host.setAutoFillBackground(true);
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, QColor(212, 208, 200));
  host.setPalette(pal);
  auto* panel = new QWidget(&host);
  panel->setGeometry(13, 7, 500, 185);
  auto* plain = new TAbBar(panel);
  plain->setGeometry(3, 4, 150, 22);
  plain->setRange(0, 35);
  plain->setFormat("##0.00");
  plain->setUnit("ms");
  plain->setScaleVisible(false);
  auto* named_bar = new TAbBar(panel);
  named_bar->setGeometry(160, 4, 230, 30);
  named_bar->setRange(-10, 90);
  named_bar->setFormat("#0.0");
  named_bar->setName("Tg");
  named_bar->setSectors({{0, 300, QColor(30, 90, 220)}, {800, 1000, QColor(220, 40, 30)}});
  auto* scaled = new TAbHBar(panel);
  scaled->setGeometry(5, 50, 300, 44);
  scaled->setRange(0, 8000);
  scaled->setFormat("#0");
  auto* covered = new TAbBar(panel);
  covered->setGeometry(5, 110, 260, 26);
  covered->setRange(0, 100);
  covered->setFormat("#0.0");
  covered->setUnit("%");
  // Opaque, stacked over the right half of the last bar: its paints leave
  // that part out.
  auto* over = new QWidget(panel);
  over->setAutoFillBackground(true);
  QPalette over_pal = over->palette();
  over_pal.setColor(QPalette::Window, QColor(40, 120, 200));
  over->setPalette(over_pal);
  over->setGeometry(135, 100, 80, 50);
  const std::vector<ab_bar_base_t*> bars{plain, named_bar, scaled, covered};
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
  ASSERT_TRUE(settled(counter));
  for (ab_bar_base_t* b : bars) ASSERT_TRUE(b->testAttribute(Qt::WA_OpaquePaintEvent)) << b->objectName().toStdString();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> d(-0.1, 1.1);
  for (int i = 0; i < 40; ++i) {
    // Across the range and past its ends; every few values the same one
    // again, and a jump to an end.
    const double f = i % 7 == 3 ? 1.0 : i % 7 == 5 ? 0.0 : d(rng);
    for (ab_bar_base_t* b : bars) b->setValue(b->valueFrom() + f * (b->valueTo() - b->valueFrom()));
    ASSERT_TRUE(settled(counter));
    const std::string diff = first_difference(host);
    EXPECT_EQ(diff, "") << "step " << i << " at " << f;
    if (!diff.empty()) break;
  }
  qApp->removeEventFilter(&counter);
}
