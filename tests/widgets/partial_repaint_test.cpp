// A live value repaints only part of some controls: what the window holds
// after such repaints must be what a whole repaint of the control draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include <random>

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
    const std::string diff = first_difference(host);
    EXPECT_EQ(diff, "") << "value " << v;
    if (!diff.empty()) break;
  }
  qApp->removeEventFilter(&counter);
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
