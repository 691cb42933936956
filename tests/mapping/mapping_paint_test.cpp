// The two mapping painters rendered at their design sizes from a fixed data
// set: the pictures are saved beside the build for a look, and a few pixels
// are checked where each element must show.
#include "mapping/mapping_paint.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mapping/graph_logic.h"
#include "mapping/paint_util.h"
#include "tests/mapping/graph_sample_data.h"
#include "tests/widgets/image_difference.h"

namespace {

QGuiApplication* gui_app() {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "mapping_paint_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  return qobject_cast<QGuiApplication*>(QGuiApplication::instance());
}

// The program's own face (Carlito, with Calibri's metrics) when installed.
QFont graph_font() {
  static const QFont font = [] {
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QGuiApplication::font() : QFont(families.first());
  }();
  return font;
}

void save(const QImage& img, const char* name) {
  EXPECT_TRUE(img.save(QString(TALVOR_SHOT_DIR) + "/" + name)) << name;
}

bool close_to(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Some pixel within `radius` of `at` has colour `c`.
bool colour_near(const QImage& img, QPoint at, QRgb c, int radius = 3, int tolerance = 24) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint q = at + QPoint(dx, dy);
      if (img.rect().contains(q) && close_to(img.pixel(q), c, tolerance)) return true;
    }
  }
  return false;
}

int count_colour(const QImage& img, const QRect& area, QRgb c, int tolerance = 24) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (img.rect().contains(x, y) && close_to(img.pixel(x, y), c, tolerance)) ++n;
    }
  }
  return n;
}

QPoint screen(plot2d_t& plot, long double x, long double y) {
  const spoint2d_t s = plot.to_screen(rpoint2d_t(x, y));
  return QPoint(s.x(), s.y());
}

struct MappingGraphs : ::testing::Test {
  map_2d_t d;
  mapping_texts_t texts;
  void SetUp() override {
    gui_app();
    graph_sample::fill(d);
  }
  QRegion paint(const mapping_view_t& v, QSize size) {
    return paint_mapping_graphs(d, v, mapping_settings_metrics(size.width(), size.height()),
                                mapping_legend_metrics(size.width(), size.height()), texts, graph_font(), size);
  }
};

// The picture with `region` blacked out.
QImage outside(const QImage& picture, const QRegion& region) {
  QImage out = picture.copy();
  QPainter p(&out);
  for (const QRect& r : region) p.fillRect(r, Qt::black);
  return out;
}

double area(const QRegion& region) {
  double a = 0;
  for (const QRect& r : region) a += static_cast<double>(r.width()) * r.height();
  return a;
}

TEST_F(MappingGraphs, DesignSizeLive) {
  const mapping_view_t v = graph_sample::view();
  d.mouse_pos = spoint2d_t(420, 200);
  paint(v, QSize(722, 422));
  const QImage& img = d.graph_bitmap;
  save(img, "mapping_graphs_722x422.png");
  ASSERT_EQ(img.size(), QSize(722, 422));
  const mapping_colors_t& c = d.colors;

  // The fitted curves where the fits put them.
  for (long double ms : {4.0L, 8.0L}) {
    const long double pp = measure_table_t::eval_polynomial(d.petrol_coeffs, 4, ms);
    EXPECT_TRUE(colour_near(img, screen(d.samples_plot, ms, pp), bgr_to_qrgb(c.petrol_curve_color)))
        << static_cast<double>(ms);
    const long double pg = measure_table_t::eval_polynomial(d.gas_coeffs, 4, ms);
    EXPECT_TRUE(colour_near(img, screen(d.samples_plot, ms, pg), bgr_to_qrgb(c.gas_curve_color)))
        << static_cast<double>(ms);
  }
  // Petrol squares (the car runs on petrol), no gas circles' green fill.
  EXPECT_GT(count_colour(img, img.rect(), bgr_to_qrgb(c.petrol_brush_color), 8), 50);
  EXPECT_EQ(count_colour(img, img.rect(), bgr_to_qrgb(c.gas_brush_color), 8), 0);
  // The map line through its cell points, the proposal line beside it.
  EXPECT_TRUE(colour_near(img, QPoint(d.correction_plot.screen_point(8).x(), d.correction_plot.screen_point(8).y()),
                          bgr_to_qrgb(c.correction_line_color), 1));
  const QPoint pr((d.correction_plot.screen_point(18 + 10).x() + d.correction_plot.screen_point(18 + 11).x()) / 2,
                  (d.correction_plot.screen_point(18 + 10).y() + d.correction_plot.screen_point(18 + 11).y()) / 2);
  EXPECT_TRUE(colour_near(img, pr, bgr_to_qrgb(c.proposal_line_color), 2, 8));
  // Live colours on the labels bounding the band (0.4 and 0.5 bar) and the live cell's time labels.
  const QPoint band = screen(d.samples_plot, v.inj_axis[17], 0.45L);
  EXPECT_GT(count_colour(img, QRect(band.x() + 4, band.y() - 40, 40, 80), bgr_to_qrgb(c.current_label_color), 30), 10);
  const QPoint cell = screen(d.correction_plot, 5.5L, -45);
  EXPECT_GT(count_colour(img, QRect(cell.x() - 40, cell.y() + 2, 80, 30), bgr_to_qrgb(c.current_label_color), 30), 10);
  // The live marker, red at 30 % over the white: its centre 2 px right of and below the live point.
  const QPoint live = screen(d.samples_plot, v.ref_inj_time, v.manifold_pressure) + QPoint(2, 2);
  EXPECT_TRUE(colour_near(img, live, qRgb(255, 178, 178), 2, 12));
  // The pointer readout in the top margin.
  EXPECT_GT(count_colour(img, QRect(300, 0, 380, 20), qRgb(0, 0, 0), 60), 20);
}

TEST_F(MappingGraphs, OfflineGasTurboWithoutProposalOrPointer) {
  d.proposal_ready = false;
  const mapping_view_t v = graph_sample::view(false, true, true);
  paint(v, QSize(722, 422));
  const QImage& img = d.graph_bitmap;
  save(img, "mapping_graphs_offline_gas_turbo.png");
  const mapping_colors_t& c = d.colors;
  EXPECT_GT(count_colour(img, img.rect(), bgr_to_qrgb(c.gas_brush_color), 8), 50);
  EXPECT_EQ(count_colour(img, img.rect(), bgr_to_qrgb(c.petrol_brush_color), 8), 0);
  // No readout: the top margin right of the legend holds only the unit texts.
  EXPECT_EQ(count_colour(img, QRect(250, 0, 380, 16), qRgb(0, 0, 0), 60), 0);
  // Offline the marker sits at the sample graph's lower-left corner.
  const QPoint corner = screen(d.samples_plot, 0, 0.05L) + QPoint(2, 2);
  EXPECT_TRUE(colour_near(img, corner, qRgb(255, 178, 178), 4, 12));
  // No proposal line anywhere.
  const QPoint pr = QPoint(d.correction_plot.screen_point(18 + 8).x(), d.correction_plot.screen_point(18 + 8).y());
  EXPECT_FALSE(colour_near(img, pr + QPoint(0, 0), bgr_to_qrgb(c.proposal_line_color), 0, 4));
}

TEST_F(MappingGraphs, CurveRangeIsHeldToTheCurvesOwnPoints) {
  // Samples up to 35 ms on a long axis: the curve stops at its last point, 30 ms.
  d.petrol_table.clear();
  for (int i = 0; i < 30; ++i) d.petrol_table.add(0.1L + 0.03L * (20 + 0.5L * i), 20 + 0.5L * i);
  ASSERT_TRUE(d.petrol_table.fit_polynomial(d.petrol_coeffs));
  ASSERT_GT(d.petrol_table.y_high(), 30);
  mapping_view_t v = graph_sample::view();
  v.inj_axis[16] = 36;
  v.inj_axis[17] = 39.6L;
  paint(v, QSize(722, 422));
  save(d.graph_bitmap, "mapping_graphs_long_axis.png");
  const long double p25 = measure_table_t::eval_polynomial(d.petrol_coeffs, 4, 25);
  EXPECT_TRUE(colour_near(d.graph_bitmap, screen(d.samples_plot, 25, p25), bgr_to_qrgb(d.colors.petrol_curve_color)));
}

TEST_F(MappingGraphs, BenchmarkSizeAndASmallWindow) {
  paint(graph_sample::view(), QSize(900, 520));
  save(d.graph_bitmap, "mapping_graphs_900x520.png");
  EXPECT_EQ(d.graph_bitmap.size(), QSize(900, 520));
  paint(graph_sample::view(), QSize(500, 300));
  save(d.graph_bitmap, "mapping_graphs_500x300.png");
  EXPECT_EQ(d.graph_bitmap.size(), QSize(500, 300));
  paint(graph_sample::view(), QSize(1440, 690));
  save(d.graph_bitmap, "mapping_graphs_1440x690.png");
  EXPECT_EQ(d.graph_bitmap.size(), QSize(1440, 690));
}

// A language whose texts run past the designed legend box widens the box:
// every text stays whole inside its frame.
TEST_F(MappingGraphs, LegendGrowsWithLongTexts) {
  texts.calculated_correction = "berechnete Korrektur (Vorschlag, noch nicht geschrieben)";
  paint(graph_sample::view(), QSize(722, 422));
  const graph_metrics_t legend = mapping_legend_metrics(722, 422);
  const QImage& l = d.legend_bitmap;
  EXPECT_GT(l.width(), static_cast<int>(legend.hk(2)));
  // The darkest column of text ends left of the frame's right edge.
  int last_text = -1;
  for (int x = 0; x < l.width(); ++x) {
    for (int y = 0; y < l.height(); ++y) {
      if (qGray(l.pixel(x, y)) < 60) last_text = x;
    }
  }
  EXPECT_LT(last_text, l.width() - l.height() / 20 - 2);
  save(d.graph_bitmap, "mapping_graphs_long_legend.png");
}

TEST_F(MappingGraphs, AnEmptyAxisLeavesABlankPicture) {
  mapping_view_t v = graph_sample::view();
  v.inj_axis.fill(0);
  paint(v, QSize(200, 100));
  EXPECT_EQ(count_colour(d.graph_bitmap, d.graph_bitmap.rect(), qRgb(255, 255, 255), 0), 200 * 100);
}

// A damaged time axis (a replayed sample, an erased or all-FF controller)
// draws the map, its dots, the proposal and the live point inside the plot,
// and no more time labels than the plot's width holds.
TEST_F(MappingGraphs, ADamagedAxisDrawsInsideThePlot) {
  const struct {
    const char* name;
    std::array<long double, 18> axis;
  } cases[] = {
      {"falling", {0, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 1, 1.1L}},
      {"wild", {0, 900, -50, 3, 700, 1e6L, 0.5L, 40, 2, 650, 1, 9, 300, 7, 1e9L, 5, 20, 22}},
      {"long", {0, 65, 130, 195, 260, 325, 390, 455, 520, 585, 650, 715, 780, 845, 910, 975, 1040, 1144}},
      {"all FF", {0, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 131, 144.1L}},
  };
  const QSize size(722, 422);
  const graph_metrics_t m = mapping_settings_metrics(size.width(), size.height());
  // The plot's area with the pens' and dots' reach, and the legend laid over its corner.
  const QRect plot(static_cast<int>(m.hk(0)), static_cast<int>(m.vk(0)), static_cast<int>(m.hk(1)) + 1,
                   static_cast<int>(m.vk(1)) + 1);
  const QRect legend(50, 0, 260, 110);
  for (const auto& c : cases) {
    mapping_view_t v = graph_sample::view();
    v.inj_axis = c.axis;
    v.ref_inj_time = 5000;  // the live point far past the axis too
    v.manifold_pressure = -3;
    paint(v, size);
    const QImage& img = d.graph_bitmap;
    save(img, (std::string("mapping_graphs_damaged_") + (c.name[0] == 'a' ? "ff" : c.name) + ".png").c_str());
    const mapping_colors_t& col = d.colors;
    for (const std::uint32_t colour : {col.correction_line_color, col.dot_brush_color}) {
      int outside = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (!plot.contains(x, y) && !legend.contains(x, y) && close_to(img.pixel(x, y), bgr_to_qrgb(colour), 8)) ++outside;
      EXPECT_EQ(outside, 0) << c.name << " colour " << std::hex << colour;
    }
    // The live marker's pink stays on the plot: at most its radius past an edge.
    const int reach = static_cast<int>(m.hk(9));
    EXPECT_EQ(count_colour(img, QRect(0, 0, img.width(), plot.top() - reach), qRgb(255, 178, 178), 12) +
                  count_colour(img, QRect(plot.right() + reach, 0, img.width(), img.height()), qRgb(255, 178, 178), 12),
              0)
        << c.name;
    const std::vector<std::int32_t> ticks = time_ticks(v.inj_axis[17]);
    EXPECT_LE(ticks.size(), max_axis_marks) << c.name;
  }
}

// A line cut to what the painter shows before it is stroked draws the very
// pixels the whole line drew there, at every pen width the graphs use.
TEST_F(MappingGraphs, ClippedLinesDrawAsTheWholeLine) {
  const std::array<long double, 18> axes[] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17.6L},            // all inside: nothing cut
      {0, 900, -50, 3, 700, 1e6L, 0.5L, 40, 2, 650, 1, 9, 300, 7, 1e9L, 5, 20, 22},  // far off and back
      {0, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 1, 1.1L},          // falling
  };
  const QSize size(722, 422);
  const graph_metrics_t m = mapping_settings_metrics(size.width(), size.height());
  const QRect plot(static_cast<int>(m.hk(0)), static_cast<int>(m.vk(0)), static_cast<int>(m.hk(1)) + 1,
                   static_cast<int>(m.vk(1)) + 1);
  int case_no = 0;
  for (const auto& axis : axes) {
    mapping_view_t v = graph_sample::view();
    v.inj_axis = axis;
    paint(v, size);  // places the map's points on the screen
    for (const int width : {1, 3, 6}) {
      QImage whole(size, QImage::Format_RGB32), cut(size, QImage::Format_RGB32);
      for (QImage* img : {&whole, &cut}) {
        img->fill(Qt::white);
        QPainter p(img);
        p.setClipRect(plot);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(mapping_paint::solid_pen(0x2060C0, width));
        if (img == &whole) p.drawPolyline(mapping_paint::polyline(d.correction_plot, 0, 17));
        else mapping_paint::stroke_polyline(p, d.correction_plot, 0, 17);
      }
      // Nothing cut: the same pixels. Where a line was cut, its edges'
      // shading may round a few steps of 255 apart.
      const image_difference_t diff = image_difference(whole, cut);
      if (case_no == 0) {
        EXPECT_EQ(diff.pixels, 0) << "width " << width;
      }
      EXPECT_LE(diff.most, 4) << "axis " << case_no << " width " << width;
    }
    ++case_no;
  }
}

// Fitted curves and the map's line stroked only where they can reach the
// part of the picture drawn again draw there the very pixels the whole lines
// draw: their joins at every cut, at every pen width, over level, upright
// and small parts, two parts at once, and with the lines running off the
// plot (cut to it first).
TEST_F(MappingGraphs, CurvesStrokedWhereTheyReachDrawAsTheWholeCurves) {
  const QSize size(722, 422);
  const graph_metrics_t m = mapping_settings_metrics(size.width(), size.height());
  const QRect plot(static_cast<int>(m.hk(0)), static_cast<int>(m.vk(0)), static_cast<int>(m.hk(1)) + 1,
                   static_cast<int>(m.vk(1)) + 1);
  std::vector<QRegion> parts;
  for (int y = plot.top() - 3; y < plot.bottom(); y += 7) {
    parts.emplace_back(QRect(0, y, size.width(), 1 + y % 5));
    parts.emplace_back(QRect(0, y, size.width(), 13));
  }
  for (int x = plot.left() - 3; x < plot.right(); x += 11) {
    parts.emplace_back(QRect(x, 0, 1 + x % 4, size.height()));
    parts.emplace_back(QRect(x, 0, 17, size.height()));
  }
  for (int k = 0; k < 40; ++k) {
    const QRect small(plot.left() + (k * 97) % plot.width(), plot.top() + (k * 61) % plot.height(), 3 + k % 9,
                      2 + k % 7);
    parts.emplace_back(small);
    parts.emplace_back(QRegion(small) + small.translated(plot.width() / 3, plot.height() / 4));
  }
  const auto expect_same = [&](const char* curves) {
    for (const int width : {1, 2, 3, 5}) {
      int differ = 0;
      for (const QRegion& part : parts) {
        QImage whole(size, QImage::Format_RGB32), reached(size, QImage::Format_RGB32);
        for (QImage* img : {&whole, &reached}) {
          img->fill(Qt::white);
          QPainter p(img);
          p.setClipRect(plot);
          p.setClipRegion(part, Qt::IntersectClip);
          p.setRenderHint(QPainter::Antialiasing, true);
          const QRegion drawn = img == &reached ? part : QRegion();
          mapping_paint::draw_fitted_curves(p, d, d.samples_plot, width, plot, drawn);
          p.setPen(mapping_paint::solid_pen(0x2060C0, width + 1));
          mapping_paint::stroke_polyline(p, d.correction_plot, 0, 17, plot, drawn);
        }
        if (whole != reached) ++differ;
      }
      EXPECT_EQ(differ, 0) << curves << ", width " << width;
    }
  };
  paint(graph_sample::view(), size);  // places the curves' points
  expect_same("in the plot");
  // Steep fits and a damaged axis: up out of the plot and back.
  d.petrol_coeffs[2] += 0.02L;
  d.gas_coeffs[3] -= 0.004L;
  mapping_view_t damaged = graph_sample::view();
  damaged.inj_axis = {0, 900, -50, 3, 700, 1e6L, 0.5L, 40, 2, 650, 1, 9, 300, 7, 1e9L, 5, 20, 22};
  paint(damaged, size);
  expect_same("off the plot and back");
}

// Lines set straight into a picture show the pixels the painter's pens
// draw: dotted, and solid of every width the graphs use; level and upright,
// either way, of every length up to a few dots, at the picture's edges, and
// (drawn by the painter) where they leave the picture, slant or meet a clip
// or antialiasing. The painter draws on over them.
TEST(StraightLines, DrawWhatThePensDraw) {
  gui_app();
  struct case_t {
    QPoint a, b;
    int setting;  // 0 plain, 1 clipped, 2 antialiased
  };
  std::vector<case_t> cases;
  const QSize size(40, 30);
  for (int length = 0; length <= 13; ++length) {
    for (const QPoint a : {QPoint(0, 0), QPoint(17, 11), QPoint(39, 29), QPoint(2, 28)}) {
      for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        cases.push_back({a, a + step * length, 0});
    }
  }
  cases.push_back({QPoint(-3, 4), QPoint(45, 4), 0});
  cases.push_back({QPoint(6, 35), QPoint(6, 2), 0});
  cases.push_back({QPoint(2, 3), QPoint(30, 20), 0});
  cases.push_back({QPoint(1, 8), QPoint(38, 8), 1});
  cases.push_back({QPoint(9, 28), QPoint(9, 1), 2});
  const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
  for (int width = 0; width <= 6; ++width) {  // 0: dotted
    for (const QImage::Format format : formats) {
      for (const case_t& c : cases) {
        QImage by_pen(size, format), straight(size, format);
        for (QImage* img : {&by_pen, &straight}) {
          img->fill(Qt::white);
          QPainter p(img);
          p.fillRect(QRect(10, 5, 12, 9), QColor(0x30, 0x90, 0x40));
          if (c.setting == 1) p.setClipRect(QRect(5, 0, 20, 30));
          p.setRenderHint(QPainter::Antialiasing, c.setting == 2);
          if (img == &by_pen) {
            p.setPen(width ? mapping_paint::solid_pen(0x8040C0, width) : mapping_paint::dotted_pen(0x8040C0));
            p.drawLine(c.a, c.b);
          } else if (width) {
            mapping_paint::solid_line(p, c.a, c.b, 0x8040C0, width);
          } else {
            mapping_paint::dotted_line(p, c.a, c.b, 0x8040C0);
          }
          p.setPen(QColor(0x20, 0x20, 0x20));
          p.drawLine(QPoint(0, 15), QPoint(39, 15));
        }
        EXPECT_TRUE(by_pen == straight) << c.a.x() << "," << c.a.y() << " to " << c.b.x() << "," << c.b.y()
                                        << " width " << width << " setting " << c.setting << " format " << format;
      }
    }
  }
}

// The legend's frame filled side by side, and rings and discs drawn in bands
// of rows, against what the pen and one whole run draw: on the pictures'
// formats, moved by whole and by part pixels, under a clip, partly off the
// picture.
TEST(FramesAndRings, DrawWhatOneWholeRunDraws) {
  gui_app();
  const QSize size(90, 70);
  const QImage::Format formats[] = {QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
  const QPointF moves[] = {QPointF(0, 0), QPointF(3, -2), QPointF(0.5, 1.25)};
  struct setting_t {
    bool clipped, antialiased;
  };
  const setting_t settings[] = {{false, false}, {true, false}, {false, true}};
  const auto picture = [&](QImage::Format format, QPointF move, setting_t s,
                           const std::function<void(QPainter&)>& draw) {
    QImage img(size, format);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(20, 10, 30, 25), QColor(0x30, 0x90, 0x40));
    p.translate(move);
    if (s.clipped) p.setClipRect(QRect(7, 3, 51, 44));
    p.setRenderHint(QPainter::Antialiasing, s.antialiased);
    draw(p);
    return img;
  };
  const QRect frames[] = {QRect(4, 5, 30, 20), QRect(0, 0, 1, 1),  QRect(10, 10, 1, 40), QRect(10, 10, 40, 1),
                          QRect(10, 10, 0, 0), QRect(-5, 60, 120, 30), QRect(2, 3, 86, 66)};
  for (const QImage::Format format : formats) {
    for (const QPointF move : moves) {
      for (const setting_t s : settings) {
        for (const QRect& r : frames) {
          const QImage by_pen = picture(format, move, s, [&](QPainter& p) {
            p.setPen(mapping_paint::solid_pen(0x808080, 1));
            p.drawRect(r);
          });
          const QImage filled =
              picture(format, move, s, [&](QPainter& p) { mapping_paint::frame_rect(p, r, 0x808080); });
          EXPECT_TRUE(by_pen == filled) << "frame " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                        << " format " << format << " move " << move.x() << "," << move.y()
                                        << " clip " << s.clipped << " aa " << s.antialiased;
        }
        for (const int radius : {1, 3, 8, 17, 30, 44}) {
          for (const int pen_width : {1, 2, 5, 9}) {
            const QRect box(QPoint(45 - radius, 33 - radius), QPoint(45 + radius, 33 + radius));
            const auto ring = [&](QPainter& p) {
              p.setPen(mapping_paint::solid_pen(0x2040E0, pen_width));
              p.setBrush(QColor(0xF0, 0xC0, 0x20));
            };
            const QImage whole = picture(format, move, s, [&](QPainter& p) {
              ring(p);
              p.drawEllipse(box);
            });
            const int out = pen_width / 2 + 2;
            const QImage banded = picture(format, move, s, [&](QPainter& p) {
              ring(p);
              mapping_paint::draw_in_rows(p, box.adjusted(-out, -out, out, out), [&] { p.drawEllipse(box); });
            });
            EXPECT_TRUE(whole == banded) << "ring radius " << radius << " pen " << pen_width << " format " << format
                                         << " move " << move.x() << "," << move.y() << " clip " << s.clipped
                                         << " aa " << s.antialiased;
          }
        }
      }
    }
  }
}

struct AdvGraph : MappingGraphs {
  map_23d_t a;
  void paint_adv(const mapping_view_t& v, QSize size = QSize(329, 89)) {
    paint_adv_map_graph(a, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
  }
};

TEST_F(AdvGraph, DesignSizeLive) {
  const mapping_view_t v = graph_sample::view();
  graph_sample::fill_trace(a, v);
  paint_adv(v);
  const QImage& img = a.graph_bitmap;
  save(img, "adv_map_graph_329x89.png");
  save(img.scaled(img.size() * 4), "adv_map_graph_329x89_x4.png");
  // The window follows the live trace.
  EXPECT_GT(a.live_mark.x(), 4);
  EXPECT_LT(a.live_mark.x(), 6);
  const mapping_colors_t& c = d.colors;
  const long double pp = measure_table_t::eval_polynomial(d.petrol_coeffs, 4, 5.0L);
  EXPECT_TRUE(colour_near(img, screen(a.adv_plot, 5.0L, pp), bgr_to_qrgb(c.petrol_curve_color), 2, 30));
  // The live dot, half transparent red near the live point.
  const QPoint live = screen(a.adv_plot, v.ref_inj_time, v.manifold_pressure) + QPoint(2, 2);
  EXPECT_TRUE(colour_near(img, live, qRgb(255, 178, 178), 3, 30));
  // The maroon frame.
  EXPECT_EQ(img.pixel(0, 0), qRgb(0x80, 0, 0));
  // Live-band labels in the live colour on the right.
  EXPECT_GT(count_colour(img, QRect(283, 0, 46, 89), bgr_to_qrgb(c.current_label_color), 40), 5);
}

// A damaged time axis and readings off every scale: the live dot stays on
// the window and the whole-ms labels do not pile up.
TEST_F(AdvGraph, ADamagedAxisKeepsTheLiveDotOnThePlot) {
  mapping_view_t v = graph_sample::view();
  v.inj_axis = {0, 65, 130, 195, 260, 325, 390, 455, 520, 585, 650, 715, 780, 845, 910, 975, 1040, 1144};
  v.ref_inj_time = 5000;
  v.manifold_pressure = -3;
  const QSize size(329, 89);
  paint_adv(v, size);
  const QImage& img = a.graph_bitmap;
  save(img, "adv_graph_damaged.png");
  const graph_metrics_t m = adv_settings_metrics(size.width(), size.height());
  const int reach = static_cast<int>(m.hk(9)) + 2;
  const QRect plot = QRect(static_cast<int>(m.hk(0)), static_cast<int>(m.vk(0)), static_cast<int>(m.hk(1)) + 1,
                           static_cast<int>(m.vk(1)) + 1)
                         .adjusted(-reach, -reach, reach, reach);
  int outside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!plot.contains(x, y) && close_to(img.pixel(x, y), qRgb(255, 178, 178), 12)) ++outside;
  EXPECT_EQ(outside, 0);
  EXPECT_GT(count_colour(img, plot, qRgb(255, 178, 178), 12), 0);  // the dot is drawn
}

TEST_F(AdvGraph, OfflineGasTurboAndLongCurves) {
  mapping_view_t v = graph_sample::view(false, true, true);
  a.init();
  paint_adv(v);
  save(a.graph_bitmap, "adv_map_graph_offline_gas_turbo.png");
  // Offline the window sits at the range's low corner and the dot at its lower-left.
  EXPECT_NEAR(static_cast<double>(a.adv_plot.world_min().x()), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(a.adv_plot.world_min().y()), 0.05, 1e-12);
  // Curves past 30 ms are held to the curve's own points here too.
  d.gas_table.clear();
  for (int i = 0; i < 30; ++i) d.gas_table.add(0.1L + 0.03L * (20 + 0.5L * i), 20 + 0.5L * i);
  ASSERT_TRUE(d.gas_table.fit_polynomial(d.gas_coeffs));
  v.live = true;
  v.inj_axis[16] = 36;
  v.inj_axis[17] = 39.6L;
  v.ref_inj_time = 28;
  v.manifold_pressure = measure_table_t::eval_polynomial(d.gas_coeffs, 4, 28);
  a.init();
  for (int i = 0; i < 10; ++i) a.push_live(rpoint2d_t(v.ref_inj_time, v.manifold_pressure));
  paint_adv(v);
  save(a.graph_bitmap, "adv_map_graph_long_axis.png");
  const long double pg = measure_table_t::eval_polynomial(d.gas_coeffs, 4, 27);
  EXPECT_TRUE(colour_near(a.graph_bitmap, screen(a.adv_plot, 27, pg), bgr_to_qrgb(d.colors.gas_curve_color), 2, 30));
}

// The legend is laid over the graph through its kept non-white runs: the
// same pixels as blending the whole picture, wherever it stands (partly off
// the graph too), at both weights the graphs use, and anew once the legend
// is drawn again.
TEST_F(MappingGraphs, KeptLegendRunsBlendAsTheWholePicture) {
  paint(graph_sample::view(), QSize(722, 422));
  QImage legend = d.legend_bitmap;
  ASSERT_FALSE(legend.isNull());
  ASSERT_EQ(legend.format(), QImage::Format_BGR888);
  // A changing ground: the graph itself and a picture of every byte value.
  QImage noise(300, 200, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
    }
  const std::array<QImage, 2> grounds = {d.graph_bitmap, noise};
  blend_runs_t runs;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      // Drawn again: other runs.
      QPainter p(&legend);
      p.fillRect(QRect(3, 3, 20, 9), QColor(10, 200, 30));
    }
    for (const QImage& ground : grounds) {
      for (const float factor : {0.6f, d.colors.live_blend}) {
        for (const QPoint at : {QPoint(50, 0), QPoint(-17, -5), QPoint(ground.width() - 40, ground.height() - 9),
                                QPoint(7, 3), QPoint(ground.width() + 5, 0)}) {
          QImage whole = ground.copy();
          QImage kept = ground.copy();
          mapping_paint::blend_onto(whole, legend, factor, at.x(), at.y());
          mapping_paint::blend_onto(kept, legend, runs, factor, at.x(), at.y());
          EXPECT_EQ(whole, kept) << "at " << at.x() << "," << at.y() << " factor " << factor << " round " << round;
        }
      }
    }
  }
  // The graph laid over on the next frame with the kept legend is the first frame's.
  const QImage first = d.graph_bitmap.copy();
  paint(graph_sample::view(), QSize(722, 422));
  EXPECT_EQ(d.graph_bitmap, first);
}

// Frame after frame, the graph drawn from its kept scales, plots and legend
// is the graph drawn whole from the same data: as the live point moves, the
// pointer comes and goes, samples are learned, forgotten or moved (over the
// fitted curve and the map line too), the proposal comes and goes, the fuel,
// the map and the size change. Outside the part it says changed, each
// frame's picture is the frame's before; where only the live point and cell
// moved, or only samples within the span already learned, that part is a
// small share of the graph.
TEST_F(MappingGraphs, KeptLayersDrawAsTheWholeGraph) {
  mapping_view_t v = graph_sample::view();
  QSize size(722, 422);
  // A sample of the shown fuel at `ms` on its fitted curve, `off` bar above it.
  const auto on_curve = [&](long double ms, long double off) {
    const bool gas = v.gas_mode;
    measure_table_t& t = gas ? d.gas_table : d.petrol_table;
    const long double bar = measure_table_t::eval_polynomial(gas ? d.gas_coeffs : d.petrol_coeffs,
                                                             t.fit_term_count, ms);
    t.add(bar + off, ms);
  };
  const auto check = [&](const char* step, bool live_only = false) {
    const QImage before = d.graph_bitmap.copy();
    const QRegion changed = paint(v, size);
    if (before.size() == size)
      EXPECT_EQ(outside(d.graph_bitmap, changed), outside(before, changed)) << step;
    else
      EXPECT_EQ(changed, QRegion(QRect(QPoint(0, 0), size))) << step;
    if (live_only) {
      EXPECT_LT(area(changed), 0.2 * size.width() * size.height()) << step;
    }
    map_2d_t whole = d;
    whole.scales_from = {};
    whole.plots_from = {};
    whole.legend_from = {};
    whole.legend_runs = {};
    whole.live_marker_from = {};
    whole.live_marker_runs = {};
    whole.graph_key = 0;
    paint_mapping_graphs(whole, v, mapping_settings_metrics(size.width(), size.height()),
                         mapping_legend_metrics(size.width(), size.height()), texts, graph_font(), size);
    EXPECT_EQ(d.graph_bitmap, whole.graph_bitmap) << step;
  };
  check("first");
  check("again", true);
  v.ref_inj_time = 7.1L;
  v.manifold_pressure = 0.62L;
  check("live point moved", true);
  d.mouse_pos = spoint2d_t(420, 200);
  check("pointer over the graph");
  d.mouse_pos = spoint2d_t(300, 150);
  check("pointer moved");
  d.petrol_table.add(0.55L, 6.2L);
  check("a sample learned");
  d.petrol_fit_ok = d.petrol_table.fit_polynomial(d.petrol_coeffs);
  check("fitted anew");
  on_curve(5.5L, 0);
  check("a sample learned on the curve", true);
  on_curve(3.2L, 0.01L);
  on_curve(3.3L, -0.02L);
  on_curve(7.4L, 0.2L);
  check("three samples learned in a frame", true);
  d.petrol_table.samples.erase(d.petrol_table.samples.begin() + 2);
  check("a sample forgotten", true);
  d.petrol_table.samples.back().x += 0.03L;
  check("a sample moved", true);
  std::swap(d.petrol_table.samples.front(), d.petrol_table.samples.back());
  check("two samples swapped");
  d.proposal_ready = false;
  check("no proposal");
  d.proposal_ready = true;
  d.proposal[7] += 3;
  check("another proposal");
  v.gas_mode = true;
  check("on gas");
  on_curve(4.1L, 0);
  on_curve(6.6L, 0.05L);
  check("gas samples learned", true);
  v.map[4] = 20;
  check("the map edited");
  v.live_inj_cell = 9;
  check("another live cell", true);
  v.manifold_pressure = 0.35L;
  check("another live band", true);
  d.mouse_pos = spoint2d_t(-1, -1);
  check("pointer gone");
  size = QSize(600, 380);
  check("smaller");
}

// While the window is dragged, each step's graph is drawn at its new size as
// the graph drawn whole, with no picture of the scales or the plots made for
// that size; once the size holds, the first frames (the live point moved, a
// sample learned, nothing changed at all) are the graph drawn whole again,
// say changed only what differs from the last step's picture, and the
// frames after them start from kept scales and plots.
TEST_F(MappingGraphs, ADraggedGraphIsDrawnStraightAndKeepsItsLayersOnceTheSizeHolds) {
  mapping_view_t v = graph_sample::view();
  d.mouse_pos = spoint2d_t(420, 200);
  const QSize held(722, 422);
  const auto whole_of = [&](QSize size) {
    map_2d_t whole = d;
    whole.let_pictures_go();
    paint_mapping_graphs(whole, v, mapping_settings_metrics(size.width(), size.height()),
                         mapping_legend_metrics(size.width(), size.height()), texts, graph_font(), size);
    return whole.graph_bitmap;
  };
  paint(v, QSize(640, 400));
  v.ref_inj_time = 7.3L;
  paint(v, QSize(640, 400));  // the layers made at the size before the drag
  const QSize layers_before = d.plots_bitmap.size();
  ASSERT_EQ(layers_before, QSize(640, 400));
  for (int step = 1; step <= 5; ++step) {
    const QSize size(640 + 16 * step + step % 2, 400 + 5 * step);
    v.manifold_pressure += 0.03L;  // polls come in between
    EXPECT_EQ(paint(v, size), QRegion(QRect(QPoint(0, 0), size))) << step;
    EXPECT_EQ(d.graph_bitmap, whole_of(size)) << step;
    EXPECT_EQ(d.plots_bitmap.size(), layers_before) << step;
    EXPECT_EQ(d.scales_bitmap.size(), layers_before) << step;
  }
  paint(v, held);
  struct frame_t {
    const char* what;
    std::function<void()> make;
    bool small;  // under a fifth of the graph said changed
    bool draws = true;
  };
  const frame_t frames[] = {
      {"nothing changed", [] {}, true, false},
      {"a sub-pixel move", [&] { v.manifold_pressure += 1e-7L; }, true},
      {"the live point moved within its cell and band", [&] {
         v.ref_inj_time += 0.04L;
         v.manifold_pressure += 0.004L;
       }, true},
      {"the live point moved", [&] { v.ref_inj_time = 5.1L; }, true},
      {"a sample learned", [&] { d.petrol_table.add(0.55L, 6.2L); }, true},
      {"another live cell and band", [&] {
         v.live_inj_cell = 9;
         v.manifold_pressure = 0.35L;
       }, true},
      {"the map edited", [&] { v.map[4] = 20; }, false},
  };
  for (const frame_t& f : frames) {
    for (const bool after_drag : {true, false}) {
      const std::string what = std::string(f.what) + (after_drag ? " after the drag" : " later");
      if (after_drag) {
        paint(v, QSize(700, 410));
        paint(v, held);
      }
      f.make();
      const QImage before = d.graph_bitmap.copy();
      const QRegion changed = paint(v, held);
      EXPECT_EQ(d.graph_bitmap, whole_of(held)) << what;
      EXPECT_EQ(outside(d.graph_bitmap, changed), outside(before, changed)) << what;
      if (f.small) {
        EXPECT_LT(area(changed), 0.2 * held.width() * held.height()) << what;
      }
      // A compose that finds nothing changed does nothing at all.
      if (f.draws) {
        EXPECT_EQ(d.plots_bitmap.size(), held) << what;
      }
    }
  }
}

// As the live point walks over the graph from cell to cell and band to band
// (with and without a turbo, the pointer over the graph, onto the axes'
// ends and off them), while samples are learned in the same frames (on
// either fuel, stretching a fitted curve's span), each frame is the graph
// drawn whole, the part said changed holds every pixel that changed and is
// about what the moved marks and samples cover (their labels, ticks and
// stretches of the axes and curves, not whole strips), and a move within the
// live point's pixel repaints nothing.
TEST_F(MappingGraphs, LiveMarksMoveOverTheGraphAsTheWholeGraphDrawsThem) {
  const QSize size(722, 422);
  struct walk_t {
    bool turbo;
    bool pointer;
  };
  for (const walk_t walk : {walk_t{false, false}, walk_t{true, false}, walk_t{false, true}}) {
    graph_sample::fill(d, walk.turbo);
    d.let_pictures_go();
    d.mouse_pos = walk.pointer ? spoint2d_t(400, 180) : spoint2d_t(-1, -1);
    mapping_view_t v = graph_sample::view(true, false, walk.turbo);
    paint(v, size);
    // The live point, the time of a sample learned on each fuel's curve in
    // the same frame (none at 0), and whether both are fitted anew then.
    struct point_t {
      long double ms, bar, petrol, gas;
      bool fit;
    };
    const point_t points[] = {
        {5.3L, 0.47L, 0, 0, false},     {5.6L, 0.52L, 4.4L, 0, false},  {6.4L, 0.52L, 0, 7.7L, false},
        {7.9L, 0.61L, 0, 0, false},     {7.9L, 0.38L, 0, 0, false},     {1.2L, 0.12L, 0, 24.5L, false},
        {0.0L, 0.0L, 1.5L, 0, false},   {19.5L, 1.1L, 26.2L, 0, false}, {25.0L, 3.0L, 0, 0, false},
        {12.2L, 0.83L, 0, 0.6L, false}, {12.4L, 0.91L, 0, 0, false},    {3.1L, 2.2L, 9.1L, 9.3L, false},
        {10.0L, 0.2L, 0, 0, false},     {6.1L, 0.55L, 7.2L, 0, true},   {6.2L, 0.56L, 0, 0, true}};
    const auto learn = [&](bool gas, long double ms) {
      if (ms == 0) return;
      measure_table_t& t = gas ? d.gas_table : d.petrol_table;
      t.add(measure_table_t::eval_polynomial(gas ? d.gas_coeffs : d.petrol_coeffs, t.fit_term_count, ms), ms);
    };
    for (const point_t& at : points) {
      learn(false, at.petrol);
      learn(true, at.gas);
      if (at.fit) {
        d.petrol_table.samples.back().x += 0.05L;  // off the curve: the fit moves it
        d.petrol_fit_ok = d.petrol_table.fit_polynomial(d.petrol_coeffs);
        d.gas_fit_ok = d.gas_table.fit_polynomial(d.gas_coeffs);
      }
      const std::string step = std::to_string(static_cast<double>(at.ms)) + " ms " +
                               std::to_string(static_cast<double>(at.bar)) + " bar" + (walk.turbo ? " turbo" : "") +
                               (walk.pointer ? " pointer" : "");
      v.ref_inj_time = at.ms;
      v.manifold_pressure = at.bar;
      std::int32_t cell = 1;
      while (cell < 17 && v.inj_axis[cell] < at.ms) ++cell;
      v.live_inj_cell = cell;
      const QImage before = d.graph_bitmap.copy();
      const QRegion changed = paint(v, size);
      map_2d_t whole = d;
      whole.let_pictures_go();
      paint_mapping_graphs(whole, v, mapping_settings_metrics(size.width(), size.height()),
                           mapping_legend_metrics(size.width(), size.height()), texts, graph_font(), size);
      EXPECT_EQ(d.graph_bitmap, whole.graph_bitmap) << step;
      EXPECT_EQ(outside(d.graph_bitmap, changed), outside(before, changed)) << step;
      EXPECT_LT(area(changed), 0.08 * size.width() * size.height()) << step;
      // Less than a pixel further: nothing to draw, nothing to repaint.
      v.manifold_pressure += 1e-7L;
      const QImage now = d.graph_bitmap.copy();
      EXPECT_TRUE(paint(v, size).isEmpty()) << step;
      EXPECT_EQ(d.graph_bitmap, now) << step;
    }
  }
}

// A compose leaves the picture as it is, with nothing to repaint, only when
// nothing it draws from changed: after any one change of what the graph
// shows, the picture is the graph drawn whole, and only a second compose
// with nothing changed in between leaves it untouched.
TEST_F(MappingGraphs, AComposeSkipsOnlyWhenNothingItDrawsFromChanged) {
  mapping_view_t v = graph_sample::view();
  QSize size(722, 422);
  graph_metrics_t settings = mapping_settings_metrics(size.width(), size.height());
  graph_metrics_t legend = mapping_legend_metrics(size.width(), size.height());
  QFont font = graph_font();
  d.mouse_pos = spoint2d_t(420, 200);
  const auto compose = [&](map_2d_t& m) { return paint_mapping_graphs(m, v, settings, legend, texts, font, size); };
  const auto resize = [&](QSize s) {
    size = s;
    settings = mapping_settings_metrics(s.width(), s.height());
    legend = mapping_legend_metrics(s.width(), s.height());
  };
  struct change_t {
    const char* what;
    std::function<void()> make;
  };
  std::array<long double, 18> axis_away{};
  const change_t changes[] = {
      {"the live reading", [&] { v.manifold_pressure = 0.62L; }},
      {"the live time", [&] { v.ref_inj_time = 8.4L; }},
      {"the live cell", [&] { v.live_inj_cell = 9; }},
      {"offline", [&] { v.live = false; }},
      {"the map", [&] { v.map[3] = 20; }},
      {"the map's range", [&] { v.map_max = 100; }},
      {"an axis breakpoint", [&] { v.inj_axis[8] += 0.3L; }},
      {"no time axis: nothing to map", [&] { std::swap(v.inj_axis, axis_away); }},
      {"still none, the pointer moved", [&] { d.mouse_pos = spoint2d_t(410, 190); }},
      {"the time axis back as it was, the pointer too", [&] {
         std::swap(v.inj_axis, axis_away);
         d.mouse_pos = spoint2d_t(420, 200);
       }},
      {"turbo", [&] { v.turbo = true; }},
      {"on gas", [&] { v.gas_mode = true; }},
      {"the pointer", [&] { d.mouse_pos = spoint2d_t(300, 150); }},
      {"the pointer gone", [&] { d.mouse_pos = spoint2d_t(-1, -1); }},
      {"a gas sample learned", [&] { d.gas_table.add(0.58L, 6.9L); }},
      {"a gas sample moved", [&] { d.gas_table.samples.front().y += 0.2L; }},
      {"the petrol samples forgotten", [&] {
         d.petrol_table.clear();
         d.petrol_fit_ok = false;
       }},
      {"a fit's coefficient", [&] { d.gas_coeffs[2] += 0.01L; }},
      {"the proposal", [&] { d.proposal[6] += 4; }},
      {"no proposal", [&] { d.proposal_ready = false; }},
      {"a colour", [&] { d.colors.gas_curve_color = 0x00FFFF; }},
      {"the live point's colour", [&] { d.colors.live_brush_color = 0xFF0000; }},
      {"the live point's blend", [&] { d.colors.live_blend = 0.5f; }},
      {"the legend's blend", [&] { d.legend_blend = 0.4L; }},
      {"the plots' frames set anew", [&] { d.init_plots(-60); }},
      {"the legend's title", [&] { texts.legend = "key"; }},
      {"a unit", [&] { texts.ms = "msec"; }},
      {"the font", [&] { font.setPixelSize(15); }},
      {"the live point's size", [&] { settings.h[9] += 3; }},
      {"the legend's place", [&] { legend.h[0] -= 40; }},
      {"the size", [&] { resize(QSize(600, 380)); }},
      {"a pixel drawn over", [&] { d.graph_bitmap.setPixel(5, 5, 0xFF00FF); }},
      {"the pictures let go", [&] { d.let_pictures_go(); }},
  };
  compose(d);
  for (const change_t& c : changes) {
    const QImage before = d.graph_bitmap.copy();
    c.make();
    const QRegion changed = compose(d);
    map_2d_t whole = d;
    whole.let_pictures_go();
    compose(whole);
    EXPECT_EQ(d.graph_bitmap, whole.graph_bitmap) << c.what;
    if (before.size() == size && !d.graph_bitmap.isNull()) {
      EXPECT_EQ(outside(d.graph_bitmap, changed), outside(before, changed)) << c.what;
    }
    // Nothing changed since: nothing is drawn, nothing to repaint.
    const qint64 key = d.graph_bitmap.cacheKey();
    EXPECT_TRUE(compose(d).isEmpty()) << c.what;
    EXPECT_EQ(d.graph_bitmap.cacheKey(), key) << c.what;
  }
}

// A graph out of sight lets its pictures go; painted again (for the same
// view, a changed one, at another size), it draws what a graph never painted
// draws. The advanced map graph the same.
TEST_F(AdvGraph, PicturesLetGoAreDrawnAnew) {
  mapping_view_t v = graph_sample::view();
  d.mouse_pos = spoint2d_t(420, 200);
  a.init();
  graph_sample::fill_trace(a, v);
  paint(v, QSize(722, 422));
  paint_adv(v);
  struct step_t {
    const char* what;
    QSize size, adv_size;
    long double ref_inj_time;
  };
  const step_t steps[] = {{"the same", {722, 422}, {329, 89}, v.ref_inj_time},
                          {"the live point moved", {722, 422}, {329, 89}, 7.1L},
                          {"resized", {600, 380}, {400, 120}, 6.3L}};
  for (const step_t& s : steps) {
    d.let_pictures_go();
    a.let_pictures_go();
    for (const QImage* kept : {&d.graph_bitmap, &d.plots_bitmap, &d.scales_bitmap, &d.legend_bitmap,
                               &d.live_marker_bitmap, &d.graph_store, &d.scales_store, &d.plots_store,
                               &a.graph_bitmap, &a.scales_bitmap, &a.live_marker_bitmap, &a.graph_store,
                               &a.scales_store})
      EXPECT_TRUE(kept->isNull()) << s.what;
    // Never painted, with the same data and live trace.
    map_23d_t fresh_adv;
    fresh_adv.init();
    fresh_adv.live_trace = a.live_trace;
    fresh_adv.view_fraction = a.view_fraction;
    fresh_adv.live_mark = a.live_mark;
    v.ref_inj_time = s.ref_inj_time;
    paint(v, s.size);
    paint_adv(v, s.adv_size);
    map_2d_t fresh;
    graph_sample::fill(fresh);
    fresh.mouse_pos = d.mouse_pos;
    paint_mapping_graphs(fresh, v, mapping_settings_metrics(s.size.width(), s.size.height()),
                         mapping_legend_metrics(s.size.width(), s.size.height()), texts, graph_font(), s.size);
    EXPECT_EQ(d.graph_bitmap, fresh.graph_bitmap) << s.what;
    paint_adv_map_graph(fresh_adv, d, v, adv_settings_metrics(s.adv_size.width(), s.adv_size.height()), texts,
                        graph_font(), s.adv_size);
    EXPECT_EQ(a.graph_bitmap, fresh_adv.graph_bitmap) << s.what;
  }
}

// The advanced map graph as a graph never painted draws it from the same data.
QImage adv_drawn_whole(const map_23d_t& a, const map_2d_t& d, const mapping_view_t& v, const mapping_texts_t& texts,
                       QSize size) {
  map_23d_t whole = a;
  whole.let_pictures_go();
  paint_adv_map_graph(whole, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
  return whole.graph_bitmap;
}

// Frame after frame, the advanced map graph with its kept scales and live dot
// is the graph drawn whole, as the live point moves and the window follows,
// as the window holds still for a few paints (the scales kept, then taken as
// kept) and as only the dot moves over it; and what changed lies where the
// graph says it changed.
TEST_F(AdvGraph, KeptLayersDrawAsTheWholeGraph) {
  mapping_view_t v = graph_sample::view();
  a.init();
  QSize size(329, 89);
  QImage shown;
  for (int frame = 0; frame < 24; ++frame) {
    // The first frames drive the window along; from frame 12 on the trace
    // stands and only the live point wanders about it.
    const bool driving = frame < 12;
    // Standing, the point keeps to its live band and cell.
    v.ref_inj_time = driving ? 3.0L + 0.7L * frame : 10.7L + 0.1L * ((frame * 7) % 5);
    v.manifold_pressure = graph_sample::petrol_line(driving ? v.ref_inj_time : 10.7L) + 0.003L * (frame % 3);
    if (frame == 6) v.gas_mode = true;
    if (frame == 9) size = QSize(400, 120);
    if (frame == 17) d.colors.live_brush_color = 0x00FF00;
    if (frame == 20) d.colors.gas_curve_color = d.colors.gas_brush_color = 0xFF0000;
    if (frame == 22) v.live = false;
    if (driving) a.push_live(rpoint2d_t(v.ref_inj_time, v.manifold_pressure));
    for (int paint = 0; paint < (frame % 4 == 2 ? 3 : 1); ++paint) {
      const QRegion changed =
          paint_adv_map_graph(a, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
      EXPECT_EQ(a.graph_bitmap, adv_drawn_whole(a, d, v, texts, size)) << "frame " << frame << " paint " << paint;
      if (shown.size() == size) {
        // What the screen showed, with the changed part copied in, is the graph.
        QPainter p(&shown);
        for (const QRect& r : changed) p.drawImage(r.topLeft(), a.graph_bitmap, r);
        p.end();
        EXPECT_EQ(shown, a.graph_bitmap) << "frame " << frame << " paint " << paint;
        if (paint > 0) {
          EXPECT_TRUE(changed.isEmpty()) << "frame " << frame << " paint " << paint;
        }
      }
      shown = a.graph_bitmap.copy();
    }
  }
  // While the trace stands, the moves of the live point leave the rest of the
  // graph as it was.
  v.live = true;
  v.ref_inj_time = 10.9L;
  paint_adv_map_graph(a, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
  v.ref_inj_time = 11.0L;
  const QRegion moved =
      paint_adv_map_graph(a, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
  EXPECT_FALSE(moved.isEmpty());
  EXPECT_LT(moved.boundingRect().width(), size.width() / 4);
}

// The window follows the live trace in steps of a fraction of a pixel. A
// step that moves none of the graph's lines, labels, curves or markers
// leaves the graph as it is but for the live dot; any step leaves it as the
// graph drawn whole at the new window: on a time axis of the usual length
// with the fitted curves (where most steps move something), and on a long
// one with the samples alone (where few do).
TEST_F(AdvGraph, AWindowMovedByLessThanAPixelRedrawsOnlyTheDot) {
  const QSize size(329, 89);
  const QRect all(QPoint(0, 0), size);
  for (const long double axis_end : {24.0L, 6000.0L}) {
    mapping_view_t v = graph_sample::view();
    for (std::size_t i = 1; i < v.inj_axis.size(); ++i) v.inj_axis[i] = axis_end * static_cast<long double>(i) / 17;
    a = map_23d_t();
    a.init();
    d.petrol_fit_ok = d.gas_fit_ok = axis_end < 100;
    int moves = 0, redrawn = 0;
    for (int frame = 0; frame < 40; ++frame) {
      // The whole trace a fiftieth of a ms one way and back: the window's
      // centre moves past its threshold at every frame.
      const long double ms = axis_end * 0.4L + 0.37L + 0.021L * (frame % 2);
      for (int k = 0; k < 10; ++k) a.push_live(rpoint2d_t(ms, graph_sample::petrol_line(9)));
      v.ref_inj_time = ms;
      v.manifold_pressure = graph_sample::petrol_line(9);
      const rpoint2d_t mark = a.live_mark;
      const QRegion changed =
          paint_adv_map_graph(a, d, v, adv_settings_metrics(size.width(), size.height()), texts, graph_font(), size);
      EXPECT_EQ(a.graph_bitmap, adv_drawn_whole(a, d, v, texts, size)) << "axis " << static_cast<double>(axis_end)
                                                                       << " frame " << frame;
      if (frame == 0 || a.live_mark.x() == mark.x()) continue;
      ++moves;
      if (changed.boundingRect() == all) ++redrawn;
    }
    EXPECT_GT(moves, 30) << static_cast<double>(axis_end);
    if (axis_end > 100) {
      EXPECT_LT(redrawn, moves / 4) << "steps of a four-hundredth of a pixel";
    } else {
      EXPECT_GT(redrawn, 0) << "steps of half a pixel";
    }
  }
}

}  // namespace
