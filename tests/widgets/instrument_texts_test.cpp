// Texts a language puts on the instruments: a bar's name only where it fits
// beside the value, a dial's unit in another typeface at the size it had and
// clear of the scale's numbers; and the halo round a bar's texts, which sits
// on the text wherever it is drawn.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/float_format.h"
#include "test_app.h"
#include "tests/widgets/image_difference.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"

namespace {

QImage picture(QWidget& w) {
  w.ensurePolished();
  return w.grab().toImage();
}

struct bar_case_t {
  int width;
  const char* name;
  bool name_drawn;
};

class BarName : public ::testing::TestWithParam<bar_case_t> {};

TEST_P(BarName, IsDrawnOnlyWhereItFitsBesideTheValue) {
  widgets_test_app();
  const bar_case_t c = GetParam();
  TAbBar bar;
  bar.resize(c.width, 22);
  bar.setRange(0, 35);
  bar.setValue(12.5);
  bar.setScaleVisible(false);
  const QImage without = picture(bar);
  bar.setName(c.name);
  EXPECT_EQ(picture(bar) != without, c.name_drawn) << c.width << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Widths, BarName,
                         ::testing::Values(bar_case_t{60, "petrol injector 1 [ms]", false},
                                           bar_case_t{400, "petrol injector 1 [ms]", true},
                                           bar_case_t{200, "rpm", true}));

// A bar keeps the boxes and pictures of the texts it showed. A value shown
// again must look as on a bar that shows it for the first time, also once
// the decimal separator, the unit, the format, the name, the bar's font or
// the control's font changed.
TEST(BarTexts, AValueShownAgainLooksAsOnABarNewlyShowingIt) {
  widgets_test_app();
  struct separator_back_t {
    ~separator_back_t() { platform::set_decimal_separator('.'); }
  } separator_back;
  const std::vector<std::pair<const char*, std::function<void(TAbBar&)>>> changes = {
      {"nothing", [](TAbBar&) {}},
      {"separator", [](TAbBar&) { platform::set_decimal_separator(','); }},
      {"unit", [](TAbBar& b) { b.setUnit("mV"); }},
      {"format", [](TAbBar& b) { b.setFormat("#0.0"); }},
      {"name", [](TAbBar& b) { b.setName("lambda probe voltage"); }},
      {"font", [](TAbBar& b) { b.setBarFontHeight(15); }},
      // The bar's font takes what it leaves open from the control's own.
      {"control's font", [](TAbBar& b) {
         QFont f = b.font();
         f.setItalic(true);
         b.setFont(f);
       }},
  };
  const auto set_up = [](TAbBar& b) {
    b.resize(220, 22);
    b.setRange(0, 10);
    b.setFormat("#0.00");
    b.setUnit("V");
    b.setName("lambda");
  };
  TAbBar kept;
  set_up(kept);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i].second(kept);
    TAbBar fresh;
    set_up(fresh);
    for (std::size_t j = 1; j <= i; ++j) changes[j].second(fresh);
    fresh.setValue(2.5);
    kept.setValue(2.5);
    picture(kept);
    kept.setValue(7.25);
    picture(kept);
    kept.setValue(2.5);
    EXPECT_EQ(picture(kept), picture(fresh)) << "after a change of " << changes[i].first;
  }
}

// A bar whose texts over the track can be drawn on their own.
class texts_bar_t : public TAbBar {
 public:
  QImage texts(const QSizeF& track) {
    QImage img(track.toSize() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paint_track_live(p, QRectF(QPointF(1, 1), track), true);
    return img;
  }
};

// A new size moves a bar's texts while its font measures them the same: at
// every size they sit where a bar measuring them for the first time puts
// them, the value too narrow to show whole and the name that no longer fits
// beside it included.
TEST(BarTexts, ANewSizeMovesTheTextsWhereAFirstMeasureDoes) {
  widgets_test_app();
  const auto set_up = [](TAbBar& b) {
    b.setRange(0, 10);
    b.setFormat("#0.00");
    b.setUnit("V");
    b.setName("lambda");
    b.setScaleVisible(false);
  };
  texts_bar_t kept;
  set_up(kept);
  for (const QSizeF s : {QSizeF(220, 21), QSizeF(120, 19), QSizeF(34, 19), QSizeF(260, 25), QSizeF(261, 25.5),
                         QSizeF(90, 16), QSizeF(220, 21)}) {
    for (const double v : {2.5, 7.25, 10.0, 2.5}) {
      texts_bar_t first;
      set_up(first);
      for (TAbBar* b : {static_cast<TAbBar*>(&kept), static_cast<TAbBar*>(&first)}) {
        b->resize(s.toSize() + QSize(2, 2));
        b->setValue(v);
      }
      EXPECT_EQ(kept.texts(s), first.texts(s)) << s.width() << "x" << s.height() << " showing " << v;
    }
  }
}

TEST(DialUnit, TakesAnotherTypefaceAtItsSize) {
  widgets_test_app();
  TAb180Meter dial;
  dial.setUnitFontHeight(-11);
  dial.setUnitFontFamily("Calibri");
  EXPECT_EQ(dial.unitFont().family(), "Calibri");
  EXPECT_EQ(dial.unitFont().pixelSize(), 11);
}

// A unit too long for the space above the pivot is drawn on two lines in a
// font of at least 9 pixels, not over the scale: the picture's left and
// right thirds do not change with it.
TEST(DialUnit, ALongUnitStaysOffTheScale) {
  widgets_test_app();
  TAb180Meter dial;
  dial.resize(230, 130);
  dial.setRange(0, 3);
  dial.setUnit("x");
  const QImage short_unit = picture(dial);
  dial.setUnit("pressure of gas [Bar]");
  const QImage long_unit = picture(dial);
  const int third = short_unit.width() / 3;
  EXPECT_EQ(short_unit.copy(0, 0, third, short_unit.height()), long_unit.copy(0, 0, third, long_unit.height()));
  EXPECT_EQ(short_unit.copy(2 * third, 0, third, short_unit.height()),
            long_unit.copy(2 * third, 0, third, long_unit.height()));
  EXPECT_GE(QFontInfo(dial.shownUnitFont()).pixelSize(), 9);
}

// A dial's unit keeps clear of the scale's numbers: no pixel the unit adds
// lies within two pixels of the numbers' (or of anything else dark the face
// shows without a unit), at the readings page's sizes and others, with the
// fonts sized to the dial and set by the program.
struct unit_case_t {
  bool round;  // the 270-degree dial, else the 180-degree one
  int width, height;
  double from, to;
  const char* unit;
};

class DialUnitClear : public ::testing::TestWithParam<unit_case_t> {};

TEST_P(DialUnitClear, OfTheScalesNumbers) {
  widgets_test_app();
  const unit_case_t c = GetParam();
  // 0: sized to the dial; 18/22 and 24/16 are the readings page's dials at
  // their design size.
  for (const auto& [unit_px, scale_px] : {std::pair{0, 0}, {11, 13}, {14, 17}, {18, 22}, {24, 16}}) {
    std::unique_ptr<ab_dial_base_t> dial;
    if (c.round)
      dial = std::make_unique<TAb270Meter>();
    else
      dial = std::make_unique<TAb180Meter>();
    dial->resize(c.width, c.height);
    dial->setRange(c.from, c.to);
    if (unit_px) dial->setUnitFontHeight(-unit_px);
    if (scale_px) dial->setScaleFontHeight(-scale_px);
    dial->setUnit("");
    const QImage bare = picture(*dial);
    dial->setUnit(c.unit);
    const QImage with = picture(*dial);
    const auto ink = [&](int x, int y) {
      const QRgb p = bare.pixel(x, y);
      const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
      return hi < 110 && hi - std::min({qRed(p), qGreen(p), qBlue(p)}) < 30;
    };
    int added = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x) {
        if (with.pixel(x, y) == bare.pixel(x, y)) continue;
        ++added;
        for (int qy = std::max(0, y - 2); qy <= std::min(with.height() - 1, y + 2); ++qy)
          for (int qx = std::max(0, x - 2); qx <= std::min(with.width() - 1, x + 2); ++qx)
            ASSERT_FALSE(ink(qx, qy)) << c.unit << " in fonts " << unit_px << "/" << scale_px << " at " << x << ","
                                      << y << ", near " << qx << "," << qy;
      }
    EXPECT_GT(added, 20) << c.unit << " in fonts " << unit_px << "/" << scale_px << " is drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(Dials, DialUnitClear,
                         ::testing::Values(unit_case_t{true, 236, 215, 0, 8, "revolutions x 1000"},
                                           unit_case_t{true, 400, 400, 0, 8, "revolutions x 1000"},
                                           unit_case_t{true, 236, 215, 0, 8, "RPMx1000"},
                                           unit_case_t{false, 232, 132, 0.001, 3, "pressure [Bar]"},
                                           unit_case_t{false, 400, 220, 0.001, 3, "pressure [Bar]"}));

// A dial keeps its reading's window, drawn over its face, for the window's
// widths of late: it must look as the window drawn anew does (Qt's shading
// may round a step or two apart where it is drawn at another place).
TEST(DialReading, KeptWindowLooksAsOneDrawnAnew) {
  widgets_test_app();
  struct keep_back_t {
    ~keep_back_t() { ab_dial_base_t::keep_reading_windows = true; }
  } keep_back;
  TAb270Meter round;
  round.resize(230, 210);
  TAb180Meter half;
  half.resize(260, 150);
  TAb270Meter small;  // its window reaches the bezel
  small.resize(40, 40);
  for (ab_dial_base_t* dial : std::initializer_list<ab_dial_base_t*>{&round, &half, &small}) {
    dial->setRange(0, 1000);
    dial->setFormat("#0.0#");
    // Widths come and go, more of them than are kept.
    for (const double v : {5.0, 12.5, 999.25, 5.5, 77.0, 0.25, 1000.0, 12.5, 5.0}) {
      dial->setValue(v);
      ab_dial_base_t::keep_reading_windows = true;
      const QImage kept = picture(*dial).convertToFormat(QImage::Format_RGB32);
      ab_dial_base_t::keep_reading_windows = false;
      const QImage anew = picture(*dial).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(kept.size(), anew.size());
      EXPECT_LE(image_difference(kept, anew).most, 2) << dial->metaObject()->className() << " " << v;
    }
  }
}

// The halo text's letters are the plain text's own at the same place: where
// the plain text covers a pixel fully, the halo text's pixel is that white
// too; the halo darkens round the letters and nowhere far from them. Each
// text drawn twice: made, then as kept.
TEST(HaloText, SitsOnThePlainTextWhereverItIsDrawn) {
  widgets_test_app();
  const QColor grey(128, 128, 128);
  for (const int px : {11, 15}) {
    QFont font("Liberation Sans");
    font.setPixelSize(px);
    const QFontMetricsF fm(font);
    const double reach = std::max(1.5, fm.height() / 9.0) / 2 + 2;
    for (const char* text : {"0.00", "12.84", "1500", "-3.5 [ms]", "9.80 ms"}) {
      for (const QPoint at : {QPoint(5, 4), QPoint(12, 9), QPoint(7, 13)}) {
        QImage plain(120, 40, QImage::Format_RGB32);
        plain.fill(grey);
        {
          QPainter p(&plain);
          p.setFont(font);
          p.setPen(Qt::white);
          p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
        }
        for (int pass = 0; pass < 2; ++pass) {
          QImage haloed(plain.size(), plain.format());
          haloed.fill(grey);
          {
            QPainter p(&haloed);
            p.setFont(font);
            ab_paint::halo_text_at(p, QRectF(at, QSizeF(100, fm.height())), text, Qt::white, QColor(0, 0, 0, 120));
          }
          int darkened = 0;
          for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
              const QRgb h = haloed.pixel(x, y);
              if (plain.pixel(x, y) == qRgb(255, 255, 255)) {
                ASSERT_EQ(h, qRgb(255, 255, 255)) << px << " " << text << " (" << x << "," << y << ") pass " << pass;
              }
              if (h == grey.rgb()) continue;
              if (qRed(h) < 128) ++darkened;
              bool near = false;  // some pixel the plain text touched lies within the halo's reach
              for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                  const int nx = x + dx, ny = y + dy;
                  near = std::hypot(dx, dy) <= reach && plain.rect().contains(nx, ny) && plain.pixel(nx, ny) != grey.rgb();
                }
              ASSERT_TRUE(near) << px << " " << text << " (" << x << "," << y << ") pass " << pass;
            }
          EXPECT_GT(darkened, 10) << px << " " << text;
        }
      }
    }
    // A text of spaces has no halo: nothing changes, made or kept.
    for (int pass = 0; pass < 2; ++pass) {
      QImage blank(60, 30, QImage::Format_RGB32);
      blank.fill(grey);
      const QImage before = blank;
      {
        QPainter p(&blank);
        p.setFont(font);
        ab_paint::halo_text_at(p, QRectF(4, 4, 50, fm.height()), "   ", Qt::white, QColor(0, 0, 0, 120));
      }
      EXPECT_EQ(blank, before) << px << " pass " << pass;
    }
  }
}

}  // namespace
