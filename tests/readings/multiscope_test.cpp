#include "readings/multiscope.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "gui_app.h"
#include "tests/widgets/image_difference.h"
#include "readings/scope_pixels.h"
#include "widgets/paint_box.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <tuple>
#include <iterator>

namespace {

const int combo[4] = {0, 0, 0, 0};  // stand-ins for the four selectors

std::string english(std::uint32_t id) {
  if (id == 100286) return "V";
  if (id == 100280) return "ms";
  if (id == 100288) return "\xC2\xB0" "C";
  return "x";
}

QRgb rgb(std::uint32_t tc) { return to_qcolor(tc).rgb() | 0xFF000000u; }

// The page's scope at a given paint box size: legends 18 high above and
// below, as the resize handler sets it.
struct page {
  QApplication* app = gui_app();  // before any font
  multiscope_t scope;
  std::array<scope_data_t*, 12> ch{};
  scope_picture_t picture;
  QFont font;
  int w, h;
  static constexpr int legend = 18;

  page(int width, int height) : w(width), h(height) {
    scope_setup(scope, ch);
    scope_apply_language(scope, english);
    font.setPixelSize(13);
    picture.set_font(font);
    geometry(width, height);
  }
  void geometry(int width, int height) {
    w = width;
    h = height;
    scope.set_size({w, h - 2 * legend - 3});
    scope.set_origin({0, legend}, true);
  }
  int top() const { return legend; }
  int bottom() const { return legend + scope.size.y(); }
  int y_at(long double n) const { return static_cast<int>(scope.size.y() * n + legend); }
  const QImage& paint(std::uint32_t selected = 0) { return picture.paint(scope, w, h, font, selected); }
};

int count_colour(const QImage& img, QRect r, QRgb c) {
  int n = 0;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == c;
  return n;
}

TEST(MultiscopePicture, FourTracesInTheirColours) {
  page p(400, 300);
  // ComboBoxOsc1 .. 4 show P1, RPM, GT and VDC.
  p.ch[1]->bind(&combo[0], scope_trace_colours[0]);
  p.ch[3]->bind(&combo[1], scope_trace_colours[1]);
  p.ch[7]->bind(&combo[2], scope_trace_colours[2]);
  p.ch[9]->bind(&combo[3], scope_trace_colours[3]);
  p.paint();  // first paint: 400 columns
  EXPECT_EQ(p.scope.column_count(), 400);
  for (int i = 0; i < 300; ++i) {
    p.ch[1]->push(17.5);  // middle of 0 .. 35
    p.ch[3]->push(6000);  // a quarter down
    p.ch[7]->push(-10);   // bottom
    p.ch[9]->push(15);    // a quarter down... of 0 .. 20: 0.25
  }
  p.ch[3]->push(4000);  // newest RPM: the middle, at column 0
  const QImage& img = p.paint();
  // TALVOR_SCOPE_PNG=file.png keeps the picture for a look.
  if (const char* out = std::getenv("TALVOR_SCOPE_PNG")) img.save(out);
  ASSERT_EQ(img.format(), QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(400, 300));
  const int x = 150;
  EXPECT_EQ(img.pixel(x, p.y_at(0.5)), rgb(0x008000)) << "P1 green in the middle";
  EXPECT_EQ(img.pixel(x, p.y_at(0.25)), rgb(0xFF0000)) << "VDC blue (drawn over RPM)";
  EXPECT_EQ(img.pixel(x, p.bottom()), rgb(0x000000)) << "GT black at the bottom";
  // Past the oldest sample (column 299) no trace.
  for (int y = 0; y < 300; ++y) {
    const QRgb c = img.pixel(350, y);
    EXPECT_TRUE(c == 0xFFFFFFFFu || c == rgb(0xC0C0C0)) << y;
  }
  // RPM: newest at the middle (column 0), then a quarter down; red.
  EXPECT_EQ(img.pixel(x, p.y_at(0.25)) == rgb(0x0000FF), false);
  EXPECT_GT(count_colour(img, QRect(0, p.top(), 3, p.scope.size.y()), rgb(0x0000FF)), 0);
  EXPECT_EQ(count_colour(img, QRect(5, p.y_at(0.25), 200, 1), rgb(0x0000FF)), 0);  // VDC over it
  // VDC's boxes at column 0: the maximum box (green) above, minimum (red) below.
  const int yv = p.y_at(0.25);
  EXPECT_EQ(img.pixel(1, yv + 2), rgb(0x0000FF));
  EXPECT_EQ(img.pixel(1, yv - 3), rgb(0x008000));
  // Grid: dotted silver on the first row of the trace area, white gaps.
  EXPECT_EQ(img.pixel(200, p.top()) == rgb(0xC0C0C0) || img.pixel(201, p.top()) == rgb(0xC0C0C0), true);
  EXPECT_EQ(img.pixel(39, 2), rgb(0xC0C0C0));
  EXPECT_EQ(img.pixel(39, 4), 0xFFFFFFFFu);
  // Labels: bluish text above VDC's maximum box.
  int bluish = 0;
  for (int y = yv - 3 - 16; y < yv - 3; ++y)
    for (int xx = 0; xx < 120; ++xx) {
      const QColor c = img.pixelColor(xx, y);
      bluish += c.blue() > 128 && c.red() < 100 && c.green() < 100;
    }
  EXPECT_GT(bluish, 5);
}

TEST(MultiscopePicture, TheSelectedTraceIsThreePixelsWide) {
  page p(200, 150);
  p.ch[1]->bind(&combo[0], scope_trace_colours[3]);
  p.paint();
  for (int i = 0; i < 150; ++i) p.ch[1]->push(17.5);
  const int y = p.y_at(0.5);
  QImage thin = p.paint(0);
  EXPECT_EQ(thin.pixel(100, y), rgb(0xFF0000));
  EXPECT_NE(thin.pixel(100, y + 1), rgb(0xFF0000));
  QImage thick = p.paint(1);
  EXPECT_EQ(thick.pixel(100, y), rgb(0xFF0000));
  EXPECT_EQ(thick.pixel(100, y + 1), rgb(0xFF0000));
  EXPECT_EQ(thick.pixel(100, y - 1), rgb(0xFF0000));
}

TEST(MultiscopePicture, OutOfRangeReadingsStayAtTheEdges) {
  page p(200, 150);
  p.ch[3]->bind(&combo[0], 0x000000);
  p.ch[9]->bind(&combo[1], 0xFF0000);
  p.paint();
  for (int i = 0; i < 100; ++i) {
    p.ch[3]->push(i % 2 ? 1e12L : 9000.0L);        // above 8000
    p.ch[9]->push(i % 2 ? -1e12L : -4.0L);         // below 0
  }
  const QImage& img = p.paint();
  for (int x = 10; x < 95; ++x) {
    EXPECT_EQ(img.pixel(x, p.top()), rgb(0x000000)) << x;
    EXPECT_EQ(img.pixel(x, p.bottom()), rgb(0xFF0000)) << x;
  }
  // Nothing of either trace wrapped into the middle of the band.
  EXPECT_EQ(count_colour(img, QRect(10, p.top() + 20, 80, p.scope.size.y() - 40), rgb(0x000000)), 0);
  EXPECT_EQ(count_colour(img, QRect(10, p.top() + 20, 80, p.scope.size.y() - 40), rgb(0xFF0000)), 0);
}

TEST(MultiscopePicture, ANarrowerPaintBoxBeforeTheNextAppend) {
  page p(600, 200);
  p.ch[1]->bind(&combo[0], 0x0000FF);
  p.paint();
  for (int i = 0; i < 1500; ++i) p.ch[1]->push(i % 2 ? 35 : 0);
  EXPECT_EQ(p.ch[1]->window_count, 600);
  // The window becomes narrower; the next paint lowers the columns to 150
  // before any append: only the newest 150 samples are drawn.
  p.geometry(150, 200);
  const QImage& img = p.paint();
  EXPECT_EQ(p.scope.column_count(), 150);
  EXPECT_EQ(img.width(), 150);
  EXPECT_GT(count_colour(img, QRect(0, p.top(), 150, p.scope.size.y() + 1), rgb(0x0000FF)), 150);
  p.ch[1]->push(0);
  EXPECT_EQ(p.ch[1]->window_count, 150);
  p.paint();
  // And wider again.
  p.geometry(800, 200);
  p.paint();
  EXPECT_EQ(p.scope.column_count(), 800);
  p.ch[1]->push(10);
  p.paint();
}

// Drawn straight into the window's pixels, with the traces kept and moved
// along, the picture is the one painted apart with every trace drawn anew
// and copied (each painted as often: the canvas keeps its font's style from
// one paint to the next); a widget standing over the box (as the selectors
// do) keeps its pixels; where the painter's pixels are out of reach nothing
// is drawn.
TEST(MultiscopePicture, DrawnInPlaceAsCopiedAroundWhatStandsOverIt) {
  page p(400, 300);
  p.ch[1]->bind(&combo[0], scope_trace_colours[0]);
  p.ch[9]->bind(&combo[1], scope_trace_colours[3]);
  for (int i = 0; i < 500; ++i) {
    p.ch[1]->push(i % 40);
    p.ch[9]->push(i % 7 * 3);
  }
  p.picture.keep_traces(false);
  scope_picture_t in_place;
  in_place.set_font(p.font);
  QWidget window;
  window.resize(430, 330);
  TPaintBox box(&window);
  box.setGeometry(12, 9, 400, 300);
  box.setAttribute(Qt::WA_OpaquePaintEvent);
  QWidget cover(&window);
  cover.setGeometry(60, 11, 120, 21);
  cover.setAutoFillBackground(true);
  QPalette red = cover.palette();
  red.setColor(QPalette::Window, QColor(250, 10, 20));
  cover.setPalette(red);
  QImage copied;
  int drawn = 0, paints = 0;
  bool own_clip = false;
  box.on_paint = [&](TPaintBox& b) {
    ++paints;
    copied = p.paint(1).copy();
    QPainter bp(&b);
    if (own_clip) bp.setClipRect(0, 0, 10, 10);
    drawn += in_place.paint_in_place(bp, p.scope, b.width(), b.height(), p.font, 1);
  };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  for (int round = 0; round < 12; ++round) {
    paints = drawn = 0;
    box.repaint();
    ASSERT_EQ(paints, 1);
    ASSERT_EQ(drawn, 1);
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(store, nullptr);
    int wrong = 0, covered = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        const QPoint at = box.mapTo(&window, QPoint(x, y));
        const QRgb got = store->pixel(at) | 0xFF000000u;
        if (cover.geometry().contains(at))
          covered += got == qRgb(250, 10, 20);
        else
          wrong += got != copied.pixel(x, y);
      }
    EXPECT_EQ(wrong, 0) << "round " << round;
    EXPECT_EQ(covered, 120 * 21) << "round " << round;
    // The next frame draws over the last one.
    p.ch[1]->push(20 + round * 7 % 23);
    p.ch[9]->push(9 - round % 5);
  }

  // A painter with a clip of its own, or one that scales: out of reach.
  own_clip = true;
  paints = drawn = 0;
  box.repaint();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(drawn, 0);
  QImage elsewhere(400, 300, QImage::Format_RGB32);
  elsewhere.fill(Qt::black);
  QPainter scaled(&elsewhere);
  scaled.scale(2, 2);
  EXPECT_FALSE(in_place.paint_in_place(scaled, p.scope, 200, 150, p.font, 0));
  scaled.end();
  EXPECT_EQ(elsewhere.pixel(5, 5), qRgb(0, 0, 0));
}

// The kept traces, moved along with their samples, give the pixels of
// drawing every trace anew, poll after poll, through whatever changes the
// scope meets: samples in and beyond the ranges, a poll without a sample or
// with a few, the selected trace (three pixels wide), traces bound and
// unbound, a trace cleared, a group's range, the box's size. In the steady
// run the picture is moved a column and only a few columns drawn again.
TEST(MultiscopePicture, KeptTracesDrawAsDrawnAnew) {
  page p(300, 200);
  scope_picture_t plain;
  plain.set_font(p.font);
  plain.keep_traces(false);
  const int ids[] = {1, 3, 5, 7, 9, 10, 11};
  const long double lows[] = {0, 0, 0, -10, 0, 0, 0}, highs[] = {35, 8000, 3, 90, 20, 1, 5};
  p.ch[1]->bind(&combo[0], scope_trace_colours[0]);
  p.ch[3]->bind(&combo[1], scope_trace_colours[1]);
  p.ch[7]->bind(&combo[2], scope_trace_colours[2]);
  p.ch[9]->bind(&combo[3], scope_trace_colours[3]);
  std::uint32_t selected = 0;
  unsigned seed = 12345;
  const auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const auto push_all = [&] {
    for (std::size_t k = 0; k < std::size(ids); ++k) {
      scope_data_t& c = *p.ch[static_cast<std::size_t>(ids[k])];
      if (!c.is_shown()) continue;
      const long double span = highs[k] - lows[k];
      // Now and then calm (the same value), else anywhere, a little past
      // the range both ways.
      const long double v = next(4) == 0 && !c.raw.empty() ? c.raw.back()
                                                         : lows[k] - span / 10 + span * 1.2L * next(1000) / 999;
      c.push(v);
    }
  };
  int moved = 0, steady = 0;
  for (int poll = 0; poll < 700; ++poll) {
    const unsigned event = next(40);
    if (poll < 350 || event > 7) {
      push_all();
    } else if (event == 0) {
      // no sample
    } else if (event == 1) {
      for (unsigned n = 2 + next(4); n > 0; --n) push_all();
    } else if (event == 2) {
      selected = selected ? 0 : ids[next(7)];
    } else if (event == 3) {
      const int id = ids[next(7)];
      scope_data_t& c = *p.ch[static_cast<std::size_t>(id)];
      if (c.is_shown())
        c.bind(nullptr);
      else
        c.bind(&combo[next(4)], scope_trace_colours[next(4)]);
    } else if (event == 4) {
      p.ch[static_cast<std::size_t>(ids[next(7)])]->clear();
    } else if (event == 5) {
      p.scope.group("LAM").set_range({0.1L * next(3), 0.9L + 0.1L * next(3)});
      push_all();
    } else if (event == 6) {
      p.geometry(250 + static_cast<int>(next(100)), 150 + static_cast<int>(next(100)));
      p.scope.layout_columns();
    } else {
      for (unsigned n = 1 + next(3); n > 0; --n) push_all();
      selected = 0;
    }
    const QImage want = plain.paint(p.scope, p.w, p.h, p.font, selected).copy();
    const QImage& got = p.paint(selected);
    ASSERT_EQ(got.size(), want.size()) << "poll " << poll;
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
      wrong += std::memcmp(got.constScanLine(y), want.constScanLine(y), static_cast<std::size_t>(want.width()) * 4) != 0;
    ASSERT_EQ(wrong, 0) << "rows differ at poll " << poll << " (event " << event << ")";
    const scope_traces_t& kept = p.picture.kept_traces();
    moved += kept.moved() > 0;
    if (poll > 5 && poll < 350) {
      EXPECT_EQ(kept.moved(), 1) << "poll " << poll;
      EXPECT_LE(kept.redrawn_columns(), 16) << "poll " << poll;
      ++steady;
    }
  }
  EXPECT_EQ(steady, 344);
  EXPECT_GT(moved, 400);
}

TEST(MultiscopePicture, EmptyOrTinyBoxes) {
  page p(0, 0);
  EXPECT_TRUE(p.paint().isNull());
  p.geometry(1, 1);  // the trace area has a negative height
  p.ch[2]->bind(&combo[0], 0xFF);
  p.ch[2]->push(3);
  EXPECT_EQ(p.paint().size(), QSize(1, 1));
}

TEST(MultiscopePicture, AxisBoxes) {
  page p(400, 300);
  p.ch[2]->bind(&combo[1], 0x0000FF);  // INJ
  p.ch[3]->bind(&combo[0], 0x008000);  // RPM
  QImage box(80, 300, QImage::Format_RGB32);
  box.fill(Qt::black);
  scope_paint_axis(box, p.font, p.scope, false);
  if (const char* out = std::getenv("TALVOR_SCOPE_PNG")) box.save(QString::fromUtf8(out) + ".axis.png");
  // INJ's axis line (3 wide) at x = 38, RPM's at x = 42, over the trace area.
  EXPECT_EQ(box.pixel(38, 150), rgb(0x0000FF));
  EXPECT_EQ(box.pixel(42, 150), rgb(0x008000));
  EXPECT_EQ(box.pixel(20, 5), 0xFFFFFFFFu);  // cleared white
  EXPECT_EQ(box.pixel(0, 0), 0xFFFFFFFFu);
  // Ticks: INJ's point left from x = 39, RPM's right from x = 41.
  EXPECT_EQ(box.pixel(35, p.bottom()), rgb(0x0000FF));
  EXPECT_EQ(box.pixel(45, p.top()), rgb(0x008000));
  QImage box34(80, 300, QImage::Format_RGB32);
  box34.fill(Qt::black);
  scope_paint_axis(box34, p.font, p.scope, true);
  EXPECT_EQ(count_colour(box34, box34.rect(), 0xFFFFFFFFu), 80 * 300);
}

// The labels' kept pictures blend to what QPainter::drawText draws, in the
// labels' fonts and colours, at whole-pixel baselines, over white, the grid's
// dots and traces, again and again. Where two glyphs' ink overlaps ("fj",
// "inj") the two round at most a step apart.
TEST(MultiscopePicture, KeptLabelPicturesDrawAsDrawTextDoes) {
  QApplication* app = gui_app();
  scope_label_pictures_t kept;
  const char* texts[] = {"RPM 1675", "+18 \xC2\xB0" "C", "P1 11.06 ms", "VDC 14.15 V", "4.59 ms",
                         "825", "-10", "0.00", "t. inj petrol 1 [ms]", "\xCE\xBB: 0.85 V", "fj/W"};
  QImage ground(220, 40, QImage::Format_RGB32);
  ground.fill(Qt::white);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x) {
      if ((x * 7 + y * 13) % 5 == 0) ground.setPixel(x, y, qRgb(192, 192, 192));
      if ((x + 3 * y) % 11 == 0) ground.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
    }
  const QColor pens[] = {QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 255)};
  for (int variant = 0; variant < 4; ++variant) {
    QFont f = app->font();
    if (variant & 1) f.setBold(true);
    if (variant & 2) f.setPixelSize(11);
    for (int round = 0; round < 2; ++round)  // drawn, then kept
      for (const char* t8 : texts) {
        const QString t = QString::fromUtf8(t8);
        for (int dx = 0; dx < 3; ++dx) {
          const QColor& pen = pens[(dx + variant) % 4];
          const QPoint at(3 + dx, 2 + dx + QFontMetrics(f).ascent());
          QImage ref = ground.copy();
          QImage got = ground.copy();
          {
            QPainter rp(&ref);
            rp.setFont(f);
            rp.setPen(pen);
            rp.drawText(at, t);
          }
          {
            QPainter gp(&got);
            gp.setFont(f);
            gp.setPen(pen);
            kept.draw(gp, at, t, f);
          }
          EXPECT_LE(image_difference(ref, got).most, 1) << t.toStdString() << " variant " << variant << " at " << dx;
        }
      }
  }
}

// Where two frames' sketches say their pixels may differ covers every pixel
// that differs between the frames drawn from them, and asks for at most
// about twice those: a trace sweeping on, scrolling, made bold, changing
// colour, taken away from under others, a label moved, nothing changed.
TEST(MultiscopePicture, SketchChangesCoverTheChangedPixelsAndLittleMore) {
  constexpr int width = 96, height = 60;
  using trace_t = std::tuple<QRgb, int, std::vector<int>>;  // colour, pen, a point per column from x = 0
  const auto wave = [](int n, int shift, int amp, int mid) {
    std::vector<int> ys;
    for (int i = 0; i < n; ++i) ys.push_back(mid + static_cast<int>(amp * std::sin((i + shift) * 0.37)));
    return ys;
  };
  const auto sketch = [&](const std::vector<trace_t>& traces, const std::vector<QRect>& labels) {
    scope_sketch_t s;
    s.whole = false;
    s.width = width;
    s.height = height;
    for (const auto& [colour, pen, ys] : traces) {
      scope_trace_t t;
      t.colour = colour;
      t.pen = pen;
      t.ys = ys;
      for (int i = 0; i < static_cast<int>(ys.size()); ++i) t.xs.push_back(i);
      s.traces.push_back(t);
    }
    for (const QRect& r : labels) s.items.push_back({r, 0xFF000000u, 7});
    return s;
  };
  // The pixels a sketch stands for, drawn as the scope draws its traces.
  const auto drawn = [&](const scope_sketch_t& s) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    const scope_pixels_t px(img);
    for (const scope_trace_t& t : s.traces) {
      const int w = std::max(t.pen, 1), lo = (w - 1) / 2, n = static_cast<int>(t.ys.size());
      for (int i = 0; i + 1 < n; ++i) px.line(t.xs[i], t.ys[i], t.xs[i + 1], t.ys[i + 1], t.colour, w);
      if (w > 1 && n > 0) px.fill(t.xs[n - 1] - lo, t.ys[n - 1] - lo, t.xs[n - 1] - lo + w, t.ys[n - 1] - lo + w, t.colour);
    }
    for (const scope_sketch_t::item_t& it : s.items) px.fill(it.box.left(), it.box.top(), it.box.right() + 1, it.box.bottom() + 1, it.colour);
    return img;
  };
  const QRgb red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF008000u;
  struct case_t {
    const char* what;
    scope_sketch_t before, now;
  };
  const std::vector<case_t> cases = {
      {"nothing changed", sketch({{red, 1, wave(80, 0, 20, 30)}}, {QRect(3, 3, 20, 9)}),
       sketch({{red, 1, wave(80, 0, 20, 30)}}, {QRect(3, 3, 20, 9)})},
      {"sweeping on a column", sketch({{red, 1, wave(40, 0, 20, 30)}, {blue, 3, wave(40, 5, 25, 30)}}, {}),
       sketch({{red, 1, wave(41, 0, 20, 30)}, {blue, 3, wave(41, 5, 25, 30)}}, {})},
      {"scrolling a column", sketch({{red, 1, wave(96, 0, 20, 30)}, {blue, 3, wave(96, 5, 25, 30)}}, {}),
       sketch({{red, 1, wave(96, 1, 20, 30)}, {blue, 3, wave(96, 6, 25, 30)}}, {})},
      {"steep and scrolling", sketch({{green, 1, wave(96, 0, 29, 30)}}, {}), sketch({{green, 1, wave(96, 3, 29, 30)}}, {})},
      {"made bold", sketch({{red, 1, wave(96, 0, 20, 30)}, {blue, 1, wave(96, 5, 25, 30)}}, {}),
       sketch({{red, 1, wave(96, 0, 20, 30)}, {blue, 3, wave(96, 5, 25, 30)}}, {})},
      {"another colour", sketch({{red, 1, wave(96, 0, 20, 30)}}, {}), sketch({{green, 1, wave(96, 0, 20, 30)}}, {})},
      {"the first of three taken away",
       sketch({{red, 1, wave(96, 0, 20, 30)}, {blue, 1, wave(96, 5, 25, 30)}, {green, 3, wave(96, 9, 10, 40)}}, {}),
       sketch({{blue, 1, wave(96, 5, 25, 30)}, {green, 3, wave(96, 9, 10, 40)}}, {})},
      {"two swapped", sketch({{red, 3, wave(96, 0, 20, 30)}, {blue, 3, wave(96, 5, 25, 30)}}, {}),
       sketch({{blue, 3, wave(96, 5, 25, 30)}, {red, 3, wave(96, 0, 20, 30)}}, {})},
      {"a label moved", sketch({{red, 1, wave(96, 0, 20, 30)}}, {QRect(3, 3, 20, 9)}),
       sketch({{red, 1, wave(96, 0, 20, 30)}}, {QRect(3, 40, 20, 9)})},
  };
  for (const case_t& c : cases) {
    const QImage a = drawn(c.before), b = drawn(c.now);
    const QRegion got = scope_changes(c.before, c.now);
    long changed = 0, asked = 0;
    for (const QRect& r : got) asked += static_cast<long>(r.width()) * r.height();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) {
          ++changed;
          EXPECT_TRUE(got.contains(QPoint(x, y))) << c.what << ": " << x << "," << y;
        }
    EXPECT_LE(asked, 2 * changed + 16) << c.what;
  }
  // Frames of another size, or with things the sketch cannot follow: all.
  scope_sketch_t small = sketch({}, {}), odd = sketch({}, {});
  small.width = 50;
  odd.whole = true;
  EXPECT_EQ(scope_changes(small, sketch({}, {})), QRegion(0, 0, width, height));
  EXPECT_EQ(scope_changes(sketch({}, {}), odd), QRegion(0, 0, width, height));
}

// The rows kept from one call for the next give the same region as working
// them out anew, along frames that scroll, change a trace, drop one, change
// size or draw what the sketch cannot follow.
TEST(MultiscopePicture, SketchChangesWithKeptRowsAsWithout) {
  const auto sketch = [](int width, std::vector<std::pair<QRgb, int>> traces, int shift, bool whole = false) {
    scope_sketch_t s;
    s.whole = whole;
    s.width = width;
    s.height = 60;
    for (const auto& [colour, pen] : traces) {
      scope_trace_t t;
      t.colour = colour;
      t.pen = pen;
      for (int i = 0; i < width - 10; ++i) {
        t.xs.push_back(i);
        t.ys.push_back(30 + static_cast<int>((10 + pen * 5) * std::sin((i + shift) * 0.41 + colour % 7)));
      }
      s.traces.push_back(t);
    }
    return s;
  };
  const QRgb red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF008000u;
  const std::vector<scope_sketch_t> frames = {
      sketch(96, {{red, 1}, {blue, 3}}, 0),         sketch(96, {{red, 1}, {blue, 3}}, 1),
      sketch(96, {{red, 1}, {blue, 3}}, 2),         sketch(96, {{red, 1}, {blue, 1}}, 2),
      sketch(96, {{red, 1}, {blue, 1}}, 2),         sketch(96, {{blue, 1}, {red, 1}}, 3),
      sketch(96, {{blue, 1}}, 4),                   sketch(96, {{blue, 1}, {green, 3}}, 5),
      sketch(80, {{blue, 1}, {green, 3}}, 6),       sketch(80, {{blue, 1}, {green, 3}}, 7),
      sketch(80, {{blue, 1}, {green, 3}}, 8, true), sketch(80, {{blue, 1}, {green, 3}}, 9),
      sketch(80, {{blue, 1}, {green, 3}}, 10),
  };
  scope_trace_rows_t kept;
  for (std::size_t k = 1; k < frames.size(); ++k)
    EXPECT_EQ(scope_changes(frames[k - 1], frames[k], &kept), scope_changes(frames[k - 1], frames[k])) << "frame " << k;
}

// The marks' rectangles, for sets of marked boxes: they do not overlap,
// cover every marked pixel and beside them only gaps of a row no wider than
// `join`, keep a region's order (bands from the top, a band's rectangles of
// one top and height, left to right, not touching), and a row with the same
// runs as the row above shares its rectangles.
TEST(MultiscopePicture, MarkedPixelsMakeRegionRectangles) {
  struct case_t {
    const char* what;
    int width, height;
    std::vector<QRect> marked;  // left, top, width, height
  };
  const std::vector<case_t> cases = {
      {"nothing", 70, 9, {}},
      {"one pixel at each corner", 130, 9, {{0, 0, 1, 1}, {129, 0, 1, 1}, {0, 8, 1, 1}, {129, 8, 1, 1}}},
      {"runs across words, gaps of each width", 200, 4,
       {{60, 0, 10, 1}, {71, 0, 5, 1}, {78, 0, 3, 1}, {84, 0, 40, 1}, {128, 0, 2, 1}, {135, 0, 65, 1}}},
      {"a column and a box beside it", 96, 30, {{10, 2, 1, 25}, {12, 5, 20, 7}, {40, 0, 3, 30}}},
      {"boxes past the edges", 64, 20, {{-5, -3, 10, 6}, {60, 15, 10, 10}}},
      {"a staircase", 150, 40, {{0, 0, 3, 2}, {2, 2, 3, 2}, {4, 4, 3, 2}, {7, 6, 1, 30}, {8, 36, 140, 1}}},
  };
  for (const case_t& c : cases) {
    scope_marks_t marks;
    marks.reset(c.width, c.height);
    // Pixel grids, row by row.
    std::vector<std::uint8_t> want(static_cast<std::size_t>(c.width * c.height), 0), seen(want.size(), 0);
    const auto at = [&](std::vector<std::uint8_t>& g, int x, int y) -> std::uint8_t& {
      return g[static_cast<std::size_t>(y * c.width + x)];
    };
    for (const QRect& r : c.marked) {
      marks.mark(r.left(), r.left() + r.width(), r.top(), r.top() + r.height());
      for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), c.height - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), c.width - 1); ++x) at(want, x, y) = 1;
    }
    std::vector<QRect> got{QRect(-9, -9, 1, 1)};  // given back after what the list held
    marks.rects(got);
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got.front(), QRect(-9, -9, 1, 1)) << c.what;
    got.erase(got.begin());
    for (std::size_t k = 0; k < got.size(); ++k) {
      const QRect& r = got[k];
      ASSERT_TRUE(QRect(0, 0, c.width, c.height).contains(r)) << c.what << ": " << k;
      if (k > 0) {
        const QRect& p = got[k - 1];
        if (p.top() == r.top()) {
          EXPECT_EQ(p.height(), r.height()) << c.what << ": " << k;
          EXPECT_GT(r.left(), p.right() + 1) << c.what << ": " << k;
        } else {
          EXPECT_GT(r.top(), p.bottom()) << c.what << ": " << k;
        }
      }
      for (int y = r.top(); y <= r.bottom(); ++y) {
        // Each end is marked, and a row's bare columns inside come in gaps
        // no wider than `join`.
        EXPECT_TRUE(at(want, r.left(), y)) << c.what << ": " << k;
        EXPECT_TRUE(at(want, r.right(), y)) << c.what << ": " << k;
        int gap = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
          EXPECT_EQ(at(seen, x, y), 0) << c.what << ": overlap at " << x << "," << y;
          at(seen, x, y) = 1;
          gap = at(want, x, y) ? 0 : gap + 1;
          EXPECT_LE(gap, scope_marks_t::join) << c.what << ": " << x << "," << y;
        }
      }
    }
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (at(want, x, y)) EXPECT_TRUE(at(seen, x, y)) << c.what << ": missed " << x << "," << y;
    // Rows with the same runs are one band: no two bands in a row with the
    // same runs.
    for (std::size_t k = 0; k + 1 < got.size(); ++k) {
      if (got[k + 1].top() != got[k].bottom() + 1) continue;
      std::vector<std::pair<int, int>> upper, lower;
      for (const QRect& r : got)
        if (r.top() == got[k].top()) upper.emplace_back(r.left(), r.width());
        else if (r.top() == got[k + 1].top()) lower.emplace_back(r.left(), r.width());
      EXPECT_NE(upper, lower) << c.what << ": bands at " << got[k].top() << " and " << got[k + 1].top();
    }
    // A region takes them as they are.
    QRegion region;
    if (!got.empty()) region.setRects(got.data(), static_cast<int>(got.size()));
    QRegion united;
    for (const QRect& r : got) united += r;
    EXPECT_EQ(region, united) << c.what;
  }
}

}  // namespace
