// A live value asks the window to repaint, and so to send to the display,
// about the pixels it changes and not the whole control; and what the
// window shows after such repaints is what a whole repaint draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QPaintEvent>
#include <QRegion>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/widgets/paint_counter.h"
#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"
#include "widgets/ab_controls.h"
#include "widgets/edit_panel_picture.h"
#include "widgets/paint_box.h"
#include "widgets/shown_picture.h"
#include "widgets/reading_edit.h"

namespace {

// The region of every paint one widget received, in its coordinates.
struct painted_region_t : QObject {
  explicit painted_region_t(const QWidget* w) : widget(w) {}
  const QWidget* widget;
  QRegion region;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget && e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

long long area(const QRegion& r) {
  long long n = 0;
  for (const QRect& rect : r) n += static_cast<long long>(rect.width()) * rect.height();
  return n;
}

// Pixels of `at` in which two pictures of the window differ.
long long changed_pixels(const QImage& a, const QImage& b, const QRect& at) {
  long long n = 0;
  for (int y = at.top(); y <= at.bottom(); ++y)
    for (int x = at.left(); x <= at.right(); ++x) n += (a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u);
  return n;
}

// One kind of control in a window of its own, as a page sets it up, and
// how a new reading is given to it.
struct kind_t {
  const char* what;
  std::function<QWidget*(QWidget& host)> make;
  std::function<void(QWidget&, int step)> set;
  // Steps before the measured ones: a control is first painted whole, its
  // layers drawn; a reading edit shows from its kept pictures the texts it
  // showed before.
  int warm_steps = 1;
  // The pixels asked for at most this many times those changed: a dial's
  // needle is repainted in stretches along it, each holding a slanted
  // stretch's corners besides.
  double most = 2;
};

// A panel in the status panel's colour, or, as the diagnostic page's
// panels lie, a plain panel over a gradient beneath it.
QWidget* panel_on(QWidget& host, bool gradient) {
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, QColor(0xd9, 0xde, 0xe3));
  host.setPalette(pal);
  host.setAutoFillBackground(true);
  if (gradient) {
    auto* g = new TAbGradient(&host);
    g->setGradientStyle(TAbGradient::style_t::vertical);
    g->setColorFrom(QColor(0xEE, 0xF2, 0xF6));
    g->setColorTo(QColor(0xC9, 0xD3, 0xDD));
    g->setGeometry(0, 0, host.width(), host.height());
  }
  auto* panel = new QWidget(&host);
  panel->setGeometry(0, 0, host.width(), host.height());
  return panel;
}

// A reading wandering as a running engine's does: small steps, now and
// then a jump, and back over values it showed.
double wander(int step, double from, double to) {
  static const double walk[] = {0.31, 0.32, 0.315, 0.33, 0.35, 0.34, 0.6, 0.61, 0.59, 0.58, 0.2, 0.21, 0.205, 0.9, 1.2, 0.0};
  return from + walk[step % std::size(walk)] * (to - from);
}

// A graph a page draws into a picture of its own and copies onto its box:
// a marker that moves and a scale line that follows it. A new value asks
// for the part its drawing touched, narrowed to the pixels that changed.
struct graph_box_t {
  TPaintBox* box;
  QImage picture;
  widgets::shown_picture_t shown;
  explicit graph_box_t(QWidget* parent) : box(new TPaintBox(parent)) {
    box->setGeometry(5, 5, 240, 60);
    box->setAttribute(Qt::WA_OpaquePaintEvent);
    draw(0);
    box->on_paint = [this](TPaintBox& b) {
      QPainter p(&b);
      p.drawImage(0, 0, picture);
      shown.painted(b, b.painting_to_window(), picture, b.repainted());
    };
  }
  void draw(double v) {
    picture = QImage(box->size(), QImage::Format_RGB32);
    picture.fill(QColor(250, 250, 246));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 200), 1, Qt::DotLine));
    const int y = 10 + static_cast<int>(v * 40);
    p.drawLine(0, y, box->width(), y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 40));
    p.drawEllipse(QPointF(20 + v * 200, 30), 6, 6);
  }
  void set(double v) {
    draw(v);
    const QRegion changed = shown.narrow(*box, picture, QRegion(box->rect()));
    if (!changed.isEmpty()) box->update(changed);
  }
};

std::vector<kind_t> kinds() {
  return {
      {"a status panel's bar",
       [](QWidget& host) {
         auto* b = new TAbBar(panel_on(host, false));
         b->setGeometry(10, 10, 70, 22);
         b->setRange(0, 20);
         b->setFormat("#0.00");
         b->setScaleVisible(false);
         b->setBarFontHeight(-16);
         return b;
       },
       [](QWidget& w, int step) { static_cast<TAbBar&>(w).setValue(wander(step, 0, 20)); }},
      {"a readings page's bar with its unit and scale",
       [](QWidget& host) {
         auto* b = new TAbBar(panel_on(host, false));
         b->setGeometry(10, 10, 236, 50);
         b->setRange(-40, 150);
         b->setFormat("#0");
         b->setUnit(QString::fromUtf8("\xC2\xB0" "C"));
         b->setName("gas temp.");
         b->setBarMinHeight(30);
         return b;
       },
       [](QWidget& w, int step) { static_cast<TAbBar&>(w).setValue(wander(step, -40, 150)); }},
      {"a bar on a gradient",
       [](QWidget& host) {
         auto* b = new TAbBar(panel_on(host, true));
         b->setGeometry(10, 10, 90, 26);
         b->setRange(0, 25);
         b->setFormat("#0.00");
         b->setScaleVisible(false);
         b->setSectors({{800, 1000, QColor(220, 40, 30)}});
         return b;
       },
       [](QWidget& w, int step) { static_cast<TAbBar&>(w).setValue(wander(step, 0, 25)); }},
      {"an injection time's bar with its scale beneath",
       [](QWidget& host) {
         auto* b = new TAbHBar(panel_on(host, false));
         b->setGeometry(10, 10, 211, 41);
         b->setRange(0, 25);
         b->setFormat("#0.00");
         b->setUnit("ms");
         b->setBarColor(QColor(30, 150, 60));
         return b;
       },
       [](QWidget& w, int step) { static_cast<TAbHBar&>(w).setValue(wander(step, 0, 25)); }},
      {"a trim's reading edit",
       [](QWidget& host) {
         auto* e = new TReadingEdit(panel_on(host, false));
         e->setReadOnly(true);
         e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
         e->setFocusPolicy(Qt::NoFocus);
         e->setGeometry(28, 20, 72, 18);
         widgets::keep_panel_picture(*e);
         e->setLiveText("0.00");
         return e;
       },
       [](QWidget& w, int step) {
         static_cast<TEdit&>(w).setLiveText(QString::number(wander(step, -25, 25), 'f', 2));
       },
       16},
      {"a reading edit on a tab's page",
       [](QWidget& host) {
         auto* tabs = new QTabWidget(&host);
         tabs->setGeometry(0, 0, host.width(), host.height());
         auto* page = new QWidget;
         tabs->addTab(page, "OBD");
         auto* e = new TReadingEdit(page);
         e->setReadOnly(true);
         e->setAlignment(Qt::AlignCenter);
         e->setFocusPolicy(Qt::NoFocus);
         e->setGeometry(28, 10, 72, 18);
         widgets::keep_panel_picture(*e);
         e->setLiveText("0.0");
         return e;
       },
       [](QWidget& w, int step) {
         static_cast<TEdit&>(w).setLiveText(QString::number(wander(step, -25, 25), 'f', 1));
       },
       16},
      {"a graph painted from its picture",
       [](QWidget& host) {
         auto* graph = new graph_box_t(panel_on(host, false));
         graph->box->setProperty("graph", QVariant::fromValue(static_cast<void*>(graph)));
         QObject::connect(graph->box, &QObject::destroyed, [graph] { delete graph; });
         return graph->box;
       },
       [](QWidget& w, int step) {
         static_cast<graph_box_t*>(w.property("graph").value<void*>())->set(wander(step, 0, 1));
       },
       // A dotted line moved changes every other pixel of its rows.
       1, 3},
      {"a round dial",
       [](QWidget& host) {
         host.resize(260, 260);
         auto* d = new TAb270Meter(panel_on(host, false));
         d->setGeometry(5, 5, 250, 250);
         d->setRange(0, 8);
         d->setFormat("0.00");
         d->setUnit("x1000 rpm");
         return d;
       },
       [](QWidget& w, int step) { static_cast<TAb270Meter&>(w).setValue(wander(step, 0, 8)); }, 1, 4},
      {"a half dial",
       [](QWidget& host) {
         host.resize(280, 170);
         auto* d = new TAb180Meter(panel_on(host, false));
         d->setGeometry(5, 5, 270, 160);
         d->setRange(0, 2);
         d->setFormat("#0.000");
         return d;
       },
       [](QWidget& w, int step) { static_cast<TAb180Meter&>(w).setValue(wander(step, 0, 2)); }, 1, 4},
  };
}

}  // namespace

TEST(LiveRepaintArea, ANewReadingRepaintsAboutThePixelsItChanges) {
  widgets_test_app();
  for (const kind_t& kind : kinds()) {
    SCOPED_TRACE(kind.what);
    QWidget host;
    host.resize(260, 70);
    QWidget* control = kind.make(host);
    paint_counter_t counter;
    qApp->installEventFilter(&counter);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
    ASSERT_TRUE(settled(counter));
    const QRect at(control->mapTo(&host, QPoint(0, 0)), control->size());
    long long asked_all = 0, changed_all = 0;
    for (int step = 0; step < kind.warm_steps + 32; ++step) {
      const QImage before = shown_by(host);
      painted_region_t painted(control);
      qApp->installEventFilter(&painted);
      kind.set(*control, step);
      ASSERT_TRUE(settled(counter));
      qApp->removeEventFilter(&painted);
      const std::string diff = first_difference(host);
      EXPECT_EQ(diff, "") << "step " << step;
      if (!diff.empty()) break;
      if (step < kind.warm_steps) continue;
      const long long changed = changed_pixels(before, shown_by(host), at);
      const long long asked = area(painted.region);
      // A few pixels of slack for a change of a pixel or two.
      EXPECT_LE(asked, kind.most * changed + 24) << "step " << step << ": " << asked << " asked for " << changed;
      if (changed == 0) {
        EXPECT_EQ(asked, 0) << "step " << step << ": a paint that changed nothing";
      }
      asked_all += asked;
      changed_all += changed;
    }
    RecordProperty(std::string(kind.what) + " asked", static_cast<int>(asked_all));
    RecordProperty(std::string(kind.what) + " changed", static_cast<int>(changed_all));
    std::printf("%s: %lld pixels asked for, %lld changed, of %d a repaint\n", kind.what, asked_all, changed_all,
                control->width() * control->height());
    qApp->removeEventFilter(&counter);
  }
}
