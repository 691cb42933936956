// An instrument over panels that paint nothing but one plain colour (and a
// framed panel's edge) under it paints that itself and repaints alone;
// anything else under it keeps it see-through, and either way the screen
// shows the same (a bar on a plain colour drawn from its kept pictures within
// the step or two that drawing it at another place on the screen changes,
// one on a gradient or a styled panel pixel for pixel).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "tests/widgets/image_difference.h"
#include "tests/widgets/paint_counter.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"
#include "widgets/backdrop.h"
#include "widgets/edit.h"

namespace {

const QColor panel_colour(0xd9, 0xde, 0xe3);

// A window filled with the panel colour, a framed panel in it and a bar on
// the panel; `before` runs before the bar is made (what lies under it),
// `after` once it is there.
struct scene_t {
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  QWidget* panel = nullptr;
  TAbBar* bar = nullptr;

  explicit scene_t(QRect bar_at, const std::function<void(scene_t&)>& before = {},
                   const std::function<void(scene_t&)>& after = {}, QWidget* panel_widget = nullptr) {
    host->resize(240, 140);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, panel_colour);
    host->setPalette(pal);
    host->setAutoFillBackground(true);
    if (panel_widget) {
      panel = panel_widget;
      panel->setParent(host.get());
    } else {
      auto* frame = new QFrame(host.get());
      frame->setFrameShape(QFrame::StyledPanel);
      frame->setFrameShadow(QFrame::Sunken);
      panel = frame;
    }
    panel->setGeometry(10, 10, 220, 120);
    if (before) before(*this);
    bar = new TAbBar(panel);
    bar->setGeometry(bar_at);
    bar->setRange(0, 10);
    bar->setFormat("#0.00");
    bar->setBarColor(QColor(30, 150, 60));
    if (after) after(*this);
  }
};

// Both scenes on screen, `b` beside `a`: a window's pixels are read from
// the screen, where neither may cover the other.
void show_side_by_side(scene_t& a, scene_t& b) {
  b.host->move(a.host->x() + a.host->width() + 40, a.host->y());
  for (scene_t* s : {&a, &b}) {
    s->host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s->host.get(), 60000));
  }
}

QLabel* label_at(QWidget* parent, QRect r) {
  auto* l = new QLabel("under", parent);
  l->setGeometry(r);
  return l;
}

// A gradient control filling `panel` inside its frame, stacked under all
// that is made after it.
TAbGradient* gradient_in(QWidget* panel, TAbGradient::style_t style = TAbGradient::style_t::vertical) {
  auto* g = new TAbGradient(panel);
  g->setGradientStyle(style);
  g->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
  g->setColorTo(QColor(0xC9, 0xD3, 0xDD));
  g->setGeometry(QRect(QPoint(0, 0), panel->size()).adjusted(2, 2, -2, -2));
  return g;
}

// A panel with a rounded edge and a gradient from a style sheet.
const char* const rounded_panel =
    "QFrame { border: 1px solid #7d8893; border-radius: 6px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f8, stop:1 #d8dde2); }";

QImage on_screen(QWidget& w) {
  return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(Backdrop, OnlyPanelsPaintingOnePlainColourUnderAnInstrumentMakeItOpaque) {
  widgets_test_app();
  const QRect inside(20, 20, 120, 30);
  struct case_t {
    const char* what;
    QRect bar_at;
    std::function<void(scene_t&)> before, after;
    std::function<QWidget*()> panel;
    bool opaque;
    bool ground = false;  // a gradient painted under it instead of the colour
    bool styled = false;  // the panel's style-sheet ground painted under it instead
  };
  const case_t cases[] = {
      {"a plain framed panel", inside, {}, {}, {}, true},
      {"over the panel's frame", QRect(0, 0, 120, 30), {}, {}, {}, true},
      {"over the panel's frame and a label", QRect(0, 0, 120, 30),
       [](scene_t& s) { label_at(s.panel, QRect(100, 20, 60, 20)); }, {}, {}, false},
      {"a label under it", inside, [](scene_t& s) { label_at(s.panel, QRect(100, 30, 60, 20)); }, {}, {}, false},
      {"a hidden label under it", inside,
       [](scene_t& s) { label_at(s.panel, QRect(100, 30, 60, 20))->hide(); }, {}, {}, true},
      {"a label clear of it", inside, [](scene_t& s) { label_at(s.panel, QRect(20, 60, 60, 20)); }, {}, {}, true},
      {"a label above it", inside, {}, [](scene_t& s) { label_at(s.panel, QRect(100, 30, 60, 20)); }, {}, true},
      {"a style sheet's plain background on the panel", inside,
       [](scene_t& s) { s.panel->setStyleSheet("QFrame { background: #ffe0e0; }"); }, {}, {}, true, false, true},
      {"a style sheet's see-through background on the panel", inside,
       [](scene_t& s) { s.panel->setStyleSheet("QFrame { background: rgba(255, 224, 224, 128); }"); }, {}, {}, false},
      {"a style sheet's rounded gradient panel", inside, [](scene_t& s) { s.panel->setStyleSheet(rounded_panel); }, {},
       {}, true, false, true},
      {"over the rounded corner of a style sheet's panel", QRect(0, 0, 120, 30),
       [](scene_t& s) { s.panel->setStyleSheet(rounded_panel); }, {}, {}, false},
      {"a style sheet's panel with a label under it", inside,
       [](scene_t& s) {
         s.panel->setStyleSheet(rounded_panel);
         label_at(s.panel, QRect(100, 30, 60, 20));
       },
       {}, {}, false},
      {"a gradient filling the window", inside,
       [](scene_t& s) {
         QPalette pal = s.host->palette();
         QLinearGradient g(0, 0, 0, 140);
         g.setColorAt(0, Qt::white);
         g.setColorAt(1, panel_colour);
         pal.setBrush(QPalette::Window, g);
         s.host->setPalette(pal);
       },
       {}, {}, false},
      {"nothing filling the window", inside, [](scene_t& s) { s.host->setAutoFillBackground(false); }, {}, {},
       false},
      {"a group box as the panel", inside, {}, {}, [] { return static_cast<QWidget*>(new QGroupBox("box")); }, false},
      {"a gradient under all of it", inside, [](scene_t& s) { gradient_in(s.panel); }, {}, {}, true, true},
      {"a gradient under it in a panel of its own", inside,
       [](scene_t& s) {
         gradient_in(s.panel);
         (new QFrame(s.panel))->setGeometry(QRect(10, 10, 180, 60));
       },
       [](scene_t& s) {
         QWidget* inner = s.panel->findChildren<QFrame*>().back();
         s.bar->setParent(inner);
         s.bar->setGeometry(QRect(10, 10, 120, 30));
         s.bar->show();
       },
       {}, true, true},
      {"a gradient under part of it", inside,
       [](scene_t& s) { gradient_in(s.panel)->setGeometry(QRect(60, 2, 150, 100)); }, {}, {}, false},
      {"a gradient over its frame's edge", QRect(0, 0, 120, 30), [](scene_t& s) { gradient_in(s.panel); }, {}, {},
       false},
      {"a see-through gradient under it", inside,
       [](scene_t& s) { gradient_in(s.panel)->setColorTo(QColor(0xC9, 0xD3, 0xDD, 128)); }, {}, {}, false},
      {"a label on the gradient under it", inside,
       [](scene_t& s) {
         gradient_in(s.panel);
         label_at(s.panel, QRect(100, 30, 60, 20));
       },
       {}, {}, false},
      {"a label under the gradient under it", inside,
       [](scene_t& s) {
         label_at(s.panel, QRect(100, 30, 60, 20));
         gradient_in(s.panel);
       },
       {}, {}, true, true},
  };
  for (const case_t& c : cases) {
    scene_t s(c.bar_at, c.before, c.after, c.panel ? c.panel() : nullptr);
    s.host->show();
    const std::optional<widgets::backdrop_look_t> look = widgets::plain_backdrop(*s.bar);
    EXPECT_EQ(look.has_value(), c.opaque) << c.what;
    if (look) {
      EXPECT_EQ(look->ground.has_value(), c.ground) << c.what;
      EXPECT_EQ(look->styled.has_value(), c.styled) << c.what;
      if (!c.ground && !c.styled) {
        EXPECT_EQ(look->colour, panel_colour) << c.what;
      }
      // The frame's edge is painted under the bar only where it reaches in.
      EXPECT_EQ(look->frames.size(), c.bar_at.topLeft() == QPoint(0, 0) ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(s.bar->testAttribute(Qt::WA_OpaquePaintEvent), c.opaque) << c.what;
  }
}

TEST(Backdrop, AnOpaqueInstrumentShowsWhatASeeThroughOneShows) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  // Inside the framed panel, and over its frame's edge.
  for (const QRect at : {QRect(20, 20, 150, 40), QRect(0, 0, 150, 40)}) {
    scene_t opaque(at);
    // The same scene with an empty widget under the bar's middle, which paints
    // nothing but keeps the bar see-through.
    scene_t see_through(at, [&](scene_t& s) { (new QWidget(s.panel))->setGeometry(at.center().x(), at.center().y(), 1, 1); });
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_NO_FATAL_FAILURE(show_side_by_side(opaque, see_through));
    for (const double v : {0.0, 3.21, 7.5, 9.99, 10.0, 2.05}) {
      // The panel's edge drawn another way from here on.
      if (v == 10.0)
        for (scene_t* s : {&opaque, &see_through}) static_cast<QFrame*>(s->panel)->setFrameShape(QFrame::Box);
      opaque.bar->setValue(v);
      see_through.bar->setValue(v);
      ASSERT_TRUE(settled(counter));
      ASSERT_TRUE(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent));
      ASSERT_FALSE(see_through.bar->testAttribute(Qt::WA_OpaquePaintEvent));
      const QImage a = on_screen(*opaque.host);
      const QImage b = on_screen(*see_through.host);
      ASSERT_EQ(a.size(), b.size());
      const image_difference_t d = image_difference(a, b);
      EXPECT_LE(d.most, 2) << "value " << v;
      EXPECT_LE(d.pixels, at.width() * at.height() / 4) << "value " << v;
      EXPECT_TRUE(a == opaque.host->grab().toImage().convertToFormat(QImage::Format_RGB32)) << "value " << v;
      EXPECT_TRUE(b == see_through.host->grab().toImage().convertToFormat(QImage::Format_RGB32)) << "value " << v;
    }
    qApp->removeEventFilter(&counter);
  }
}

// The look under an instrument is kept between paints: each change of what
// it is taken from still shows, as it shows under a see-through bar.
TEST(Backdrop, AKeptLookFollowsEachChangeOfWhatLiesUnderTheInstrument) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  struct change_t {
    const char* what;
    std::function<void(scene_t&)> make;
  };
  const std::array<change_t, 9> changes{{
      {"the bar resized", [](scene_t& s) { s.bar->resize(120, 30); }},
      {"the panel resized so that its edge runs under the bar", [](scene_t& s) { s.panel->resize(100, 120); }},
      {"a label put under the bar",
       [](scene_t& s) {
         QLabel* l = label_at(s.panel, QRect(10, 30, 150, 20));
         l->lower();
         l->show();
       }},
      {"the bar moved onto the frame's edge", [](scene_t& s) { s.bar->move(0, 0); }},
      {"the panel moved", [](scene_t& s) { s.panel->move(4, 6); }},
      {"the window's ground another colour",
       [](scene_t& s) {
         QPalette pal = s.host->palette();
         pal.setColor(QPalette::Window, QColor(0xc0, 0xe0, 0xc8));
         s.host->setPalette(pal);
       }},
      {"the panel fills its own ground",
       [](scene_t& s) {
         QPalette pal = s.panel->palette();
         pal.setColor(QPalette::Window, QColor(0xf0, 0xe0, 0xb0));
         s.panel->setPalette(pal);
         s.panel->setAutoFillBackground(true);
       }},
      {"the panel's edge drawn another way", [](scene_t& s) { static_cast<QFrame*>(s.panel)->setFrameShadow(QFrame::Raised); }},
      {"the panel styled", [](scene_t& s) { s.panel->setStyleSheet(rounded_panel); }},
  }};
  for (const change_t& c : changes) {
    const QRect at(20, 20, 150, 40);
    scene_t opaque(at);
    // An empty widget under all the panel paints nothing but keeps the bar
    // see-through wherever it goes.
    scene_t see_through(at, [](scene_t& s) { (new QWidget(s.panel))->setGeometry(0, 0, 220, 120); });
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_NO_FATAL_FAILURE(show_side_by_side(opaque, see_through));
    for (scene_t* s : {&opaque, &see_through}) s->bar->setValue(3.21);
    ASSERT_TRUE(settled(counter));
    ASSERT_TRUE(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent)) << c.what;
    for (scene_t* s : {&opaque, &see_through}) {
      c.make(*s);
      s->bar->setValue(7.5);
    }
    ASSERT_TRUE(settled(counter));
    EXPECT_EQ(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent), widgets::plain_backdrop(*opaque.bar).has_value())
        << c.what;
    EXPECT_FALSE(see_through.bar->testAttribute(Qt::WA_OpaquePaintEvent)) << c.what;
    const QImage a = on_screen(*opaque.host);
    const QImage b = on_screen(*see_through.host);
    ASSERT_EQ(a.size(), b.size());
    const image_difference_t d = image_difference(a, b);
    EXPECT_LE(d.most, 2) << c.what;
    EXPECT_LE(d.pixels, at.width() * at.height() / 4) << c.what;
    qApp->removeEventFilter(&counter);
  }
}

// A dial or a thermometer paints its backdrop through its own painter: on a
// plain panel and over a panel's edge it shows, reading after reading, what
// the same instrument kept see-through shows over the panels' own paint.
TEST(Backdrop, AnOpaqueDialShowsWhatASeeThroughOneShows) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  struct kind_t {
    const char* what;
    std::function<ab_dial_base_t*(QWidget*)> make;
    QRect at;
  };
  const kind_t kinds[] = {
      {"round dial inside", [](QWidget* p) { return new TAb270Meter(p); }, QRect(20, 10, 90, 90)},
      {"round dial on the edge", [](QWidget* p) { return new TAb270Meter(p); }, QRect(0, 0, 90, 90)},
      {"half dial on the edge", [](QWidget* p) { return new TAb180Meter(p); }, QRect(0, 0, 150, 95)},
      {"thermometer inside", [](QWidget* p) { return new TAbThermometer(p); }, QRect(30, 8, 50, 105)},
  };
  for (const kind_t& k : kinds) {
    std::array<ab_dial_base_t*, 2> dial{};
    scene_t opaque(QRect(200, 0, 1, 1), {}, [&](scene_t& s) {
      dial[0] = k.make(s.panel);
      dial[0]->setGeometry(k.at);
    });
    scene_t see_through(QRect(200, 0, 1, 1), {}, [&](scene_t& s) {
      dial[1] = k.make(s.panel);
      dial[1]->setGeometry(k.at);
      // An empty widget under the dial's middle keeps it see-through.
      auto* under = new QWidget(s.panel);
      under->setGeometry(k.at.center().x(), k.at.center().y(), 1, 1);
      under->lower();
    });
    for (ab_dial_base_t* d : dial) {
      d->setRange(0, 10);
      d->setFormat("#0.0");
    }
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_NO_FATAL_FAILURE(show_side_by_side(opaque, see_through));
    for (const double v : {0.0, 3.2, 7.5, 9.9, 10.0, 2.1}) {
      for (ab_dial_base_t* d : dial) d->setValue(v);
      ASSERT_TRUE(settled(counter));
      ASSERT_TRUE(dial[0]->testAttribute(Qt::WA_OpaquePaintEvent)) << k.what;
      ASSERT_FALSE(dial[1]->testAttribute(Qt::WA_OpaquePaintEvent)) << k.what;
      const QImage a = on_screen(*opaque.host);
      const QImage b = on_screen(*see_through.host);
      ASSERT_EQ(a.size(), b.size());
      const image_difference_t d = image_difference(a, b);
      EXPECT_EQ(d.pixels, 0) << k.what << ", value " << v;
    }
    qApp->removeEventFilter(&counter);
  }
}

TEST(Backdrop, SomethingMovedUnderAnOpaqueInstrumentShowsThroughAgain) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  const QRect at(20, 20, 150, 40);
  QLabel* label = nullptr;
  // The label is made before the bar, so it lies under it once moved there;
  // the bar keeps its value, so only the move can tell it.
  scene_t s(at, [&](scene_t& sc) { label = label_at(sc.panel, QRect(20, 80, 60, 20)); });
  s.bar->setValue(6.0);
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  s.host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(s.host.get(), 60000));
  ASSERT_TRUE(settled(counter));
  ASSERT_TRUE(s.bar->testAttribute(Qt::WA_OpaquePaintEvent));
  label->setText("under the bar's corner");
  label->setGeometry(at.left() - 10, at.top() - 8, 150, 20);
  ASSERT_TRUE(settled(counter));
  EXPECT_FALSE(s.bar->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(on_screen(*s.host) == s.host->grab().toImage().convertToFormat(QImage::Format_RGB32));
  label->move(20, 80);  // clear again
  ASSERT_TRUE(settled(counter));
  EXPECT_TRUE(s.bar->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_TRUE(on_screen(*s.host) == s.host->grab().toImage().convertToFormat(QImage::Format_RGB32));
  qApp->removeEventFilter(&counter);
}

// A read-only line edit set at every poll, kept on its backdrop: it repaints
// alone, not the panels under it, and the screen shows what it shows when
// the panels paint under it.
TEST(Backdrop, AnEditKeptOnItsBackdropRepaintsAloneAndLooksTheSame) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  // Inside the framed panel, and over its frame's edge.
  for (const QRect at : {QRect(20, 20, 90, 24), QRect(0, 30, 90, 24)}) {
    scene_t kept(QRect(20, 80, 150, 30));
    scene_t plain(QRect(20, 80, 150, 30));
    auto* kept_edit = new TEdit(kept.panel);
    auto* plain_edit = new TEdit(plain.panel);
    for (TEdit* e : {kept_edit, plain_edit}) {
      e->setReadOnly(true);
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      e->setFocusPolicy(Qt::NoFocus);
      e->setGeometry(at);
    }
    widgets::keep_backdrop(*kept_edit);
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_NO_FATAL_FAILURE(show_side_by_side(kept, plain));
    ASSERT_TRUE(settled(counter));
    EXPECT_TRUE(kept_edit->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(plain_edit->testAttribute(Qt::WA_OpaquePaintEvent));
    widget_paints_t kept_panel(kept.panel);
    qApp->installEventFilter(&kept_panel);
    for (const char* text : {"0.00", "-12.50", "3.91", "100.00", ""}) {
      kept_edit->setText(text);
      plain_edit->setText(text);
      ASSERT_TRUE(settled(counter));
      const QImage a = on_screen(*kept.host);
      const QImage b = on_screen(*plain.host);
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(image_difference(a, b).pixels, 0) << text << " at " << at.x() << "," << at.y();
    }
    EXPECT_EQ(kept_panel.paints, 0);
    qApp->removeEventFilter(&kept_panel);
    qApp->removeEventFilter(&counter);
  }
}

// A bar over a gradient control that covers it (the diagnostic page's
// injector rows) paints the gradient under itself: at each new value it
// repaints alone, and the screen shows exactly what it shows when the
// gradient and the panels paint under it.
TEST(Backdrop, AnInstrumentOverAGradientRepaintsAloneAndLooksTheSame) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  // Paints of the gradient and the panel of one scene.
  struct under_paints_t : QObject {
    QWidget* host = nullptr;
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && (qobject_cast<TAbGradient*>(o) || qobject_cast<QFrame*>(o)) &&
          static_cast<QWidget*>(o)->window() == host)
        ++paints;
      return false;
    }
  };
  using style_t = TAbGradient::style_t;
  for (const style_t style : {style_t::vertical, style_t::horizontal, style_t::rectangle, style_t::ellipse}) {
    const QRect at(20, 30, 150, 40);
    scene_t opaque(at, [&](scene_t& s) { gradient_in(s.panel, style); });
    // The same with an empty widget on the gradient under the bar's middle,
    // which paints nothing but keeps the bar see-through.
    scene_t see_through(at, [&](scene_t& s) {
      gradient_in(s.panel, style);
      (new QWidget(s.panel))->setGeometry(at.center().x(), at.center().y(), 1, 1);
    });
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    ASSERT_NO_FATAL_FAILURE(show_side_by_side(opaque, see_through));
    ASSERT_TRUE(settled(counter));
    ASSERT_TRUE(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent));
    ASSERT_FALSE(see_through.bar->testAttribute(Qt::WA_OpaquePaintEvent));
    under_paints_t under_opaque, under_see_through;
    under_opaque.host = opaque.host.get();
    under_see_through.host = see_through.host.get();
    qApp->installEventFilter(&under_opaque);
    qApp->installEventFilter(&under_see_through);
    for (const double v : {0.0, 3.21, 7.5, 9.99, 10.0, 2.05}) {
      opaque.bar->setValue(v);
      see_through.bar->setValue(v);
      ASSERT_TRUE(settled(counter));
      const QImage a = on_screen(*opaque.host);
      const QImage b = on_screen(*see_through.host);
      ASSERT_EQ(a.size(), b.size());
      EXPECT_EQ(image_difference(a, b).pixels, 0) << "style " << int(style) << " value " << v;
    }
    EXPECT_EQ(under_opaque.paints, 0) << "style " << int(style);
    EXPECT_GT(under_see_through.paints, 0) << "style " << int(style);
    qApp->removeEventFilter(&under_opaque);
    qApp->removeEventFilter(&under_see_through);
    // The panel with the gradient and the bar moved down the window: nothing
    // under the bar changed, but its rows of the window did.
    for (scene_t* s : {&opaque, &see_through}) {
      s->host->resize(240, 200);
      s->panel->move(10, 67);
      s->bar->setValue(4.44);
    }
    ASSERT_TRUE(settled(counter));
    EXPECT_EQ(image_difference(on_screen(*opaque.host), on_screen(*see_through.host)).pixels, 0)
        << "style " << int(style) << " moved";
    // The gradient resized under the bar: the bar shows it at once.
    for (scene_t* s : {&opaque, &see_through})
      s->panel->findChild<TAbGradient*>()->setGeometry(QRect(0, 0, 220, 100));
    ASSERT_TRUE(settled(counter));
    EXPECT_TRUE(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent));
    // Compared where the bar lies: a horizontal gradient repainted in pieces
    // may round a column a step apart from one painted whole, bar or none.
    const QRect bar_on_host(opaque.bar->mapTo(opaque.host.get(), QPoint(0, 0)), opaque.bar->size());
    EXPECT_EQ(image_difference(on_screen(*opaque.host).copy(bar_on_host), on_screen(*see_through.host).copy(bar_on_host))
                  .pixels,
              0)
        << "style " << int(style) << " resized";
    qApp->removeEventFilter(&counter);
  }
}

// A page shown before it is laid out (a page built when first shown): its
// bar comes to lie on a plain backdrop only when the layout moves what lay
// under it away or gives the rows and the gradient their places, after the
// bar last looked at what lies under it. From its first paint on, the screen
// shows the bar as it stands once settled.
TEST(Backdrop, AnInstrumentPlacedBeforeThePanelsUnderItShowsItsSettledLookFromItsFirstPaint) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  struct case_t {
    const char* what;
    bool gradient;  // else a plain panel with a label under the bar till laid out
    int row_top;    // where the bar's row stands on the page
  };
  // The gradient's rows at the diagnostic page's injector rows.
  const case_t cases[] = {
      {"on a gradient, first row", true, 0},  {"on a gradient, third row", true, 21},
      {"on a gradient, fourth row", true, 73}, {"on a gradient, eighth row", true, 156},
      {"on a gradient, ninth row", true, 177}, {"on a plain panel", false, 40},
  };
  for (const case_t& c : cases) {
    QWidget host;
    host.resize(660, 240);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, panel_colour);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto* page = new QFrame(&host);
    page->setGeometry(10, 10, 640, 220);
    TAbGradient* ground = nullptr;
    if (c.gradient) {
      ground = new TAbGradient(page);
      ground->setGradientStyle(TAbGradient::style_t::vertical);
      ground->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
      ground->setColorTo(QColor(0xC9, 0xD3, 0xDD));
    }
    auto* row = new QFrame(page);
    QLabel* label = c.gradient ? nullptr : label_at(row, QRect(120, 30, 100, 19));
    auto* bar = new TAbBar(row);
    bar->setGeometry(133, 0, 60, 19);
    bar->setRange(0, 10);
    bar->setFormat("#0");
    bar->setValue(4);
    if (c.gradient) page->hide();
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
    ASSERT_TRUE(settled(counter));
    if (label) {
      // Shown once as it stands, then hidden with the label under it.
      row->setGeometry(1, c.row_top, 286, 60);
      ASSERT_TRUE(settled(counter));
      page->hide();
      label->move(120, 0);
      ASSERT_TRUE(settled(counter));
    }
    widget_paints_t first(bar);
    qApp->installEventFilter(&first);
    // Shown, then laid out, in one turn of the event loop.
    page->show();
    if (ground) ground->setGeometry(page->rect().adjusted(0, 0, 0, -15));
    if (label) label->move(120, 30);
    row->setGeometry(1, c.row_top, 286, 60);
    // The screen after every step of the loop from the bar's first paint on.
    std::vector<QImage> seen;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const int before = counter.paints;
      QCoreApplication::sendPostedEvents();
      if (first.paints > 0) seen.push_back(on_screen(host));
      QApplication::processEvents();
      return first.paints > 0 && counter.paints == before;
    }, 60000));
    EXPECT_TRUE(bar->testAttribute(Qt::WA_OpaquePaintEvent)) << c.what;
    const QImage settled_look = on_screen(host);
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(image_difference(seen[i], settled_look).pixels, 0) << c.what << ", step " << i;
    qApp->removeEventFilter(&first);
    qApp->removeEventFilter(&counter);
  }
}

// A bar on a panel whose ground and rounded edge come from a style sheet
// (the adaptation page's injector size) paints that ground under itself: at
// each new value it repaints alone, and the screen shows exactly what a
// whole repaint shows, also once the panel's style sheet or palette changes.
TEST(Backdrop, AnInstrumentOnAStyledPanelRepaintsAloneAndLooksTheSame) {
  widgets_test_app();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a display to read back";
  const QRect at(20, 30, 150, 40);
  const auto styled = [](scene_t& s) { s.panel->setStyleSheet(rounded_panel); };
  scene_t opaque(at, styled);
  // The same with an empty widget under the bar's middle, which paints
  // nothing but keeps the bar see-through.
  scene_t see_through(at, [&](scene_t& s) {
    styled(s);
    (new QWidget(s.panel))->setGeometry(at.center().x(), at.center().y(), 1, 1);
  });
  paint_counter_t counter;
  qApp->installEventFilter(&counter);
  ASSERT_NO_FATAL_FAILURE(show_side_by_side(opaque, see_through));
  ASSERT_TRUE(settled(counter));
  ASSERT_FALSE(see_through.bar->testAttribute(Qt::WA_OpaquePaintEvent));
  // Each step changes the panel's look, or not, then the value. The
  // gradients run down (a slanted one is stepped along each row from where
  // a paint starts: a piece of it repainted may round apart from it whole,
  // bar or none).
  const std::function<void(QWidget&)> looks[] = {
      {},
      [](QWidget& panel) {
        panel.setStyleSheet(
            "QFrame { border: 2px solid #40607a; border-radius: 9px;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff4e0, stop:0.5 #e0c8a0, stop:1 #806040); }");
      },
      {},
      [](QWidget& panel) {
        panel.setStyleSheet("QFrame { border: 1px solid palette(dark); background: palette(window); }");
      },
      [](QWidget& panel) {
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, QColor(0x30, 0x80, 0xc0));
        panel.setPalette(pal);
      },
      {},
  };
  const double values[] = {0.0, 3.21, 7.5, 9.99, 10.0, 2.05};
  for (std::size_t i = 0; i < std::size(looks); ++i) {
    if (looks[i])
      for (scene_t* s : {&opaque, &see_through}) looks[i](*s->panel);
    ASSERT_TRUE(settled(counter));
    widget_paints_t panel_paints(opaque.panel);
    qApp->installEventFilter(&panel_paints);
    opaque.bar->setValue(values[i]);
    see_through.bar->setValue(values[i]);
    ASSERT_TRUE(settled(counter));
    qApp->removeEventFilter(&panel_paints);
    EXPECT_TRUE(opaque.bar->testAttribute(Qt::WA_OpaquePaintEvent)) << "step " << i;
    EXPECT_EQ(panel_paints.paints, 0) << "step " << i;
    const QImage a = on_screen(*opaque.host);
    const QImage b = on_screen(*see_through.host);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(image_difference(a, b).pixels, 0) << "step " << i;
    EXPECT_EQ(image_difference(a, opaque.host->grab().toImage().convertToFormat(QImage::Format_RGB32)).pixels, 0)
        << "step " << i;
  }
  qApp->removeEventFilter(&counter);
}
