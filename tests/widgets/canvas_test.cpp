/*
 * Checks TCanvas pixel by pixel: which edges a shape fills, where a pen and a text land, and
 * whether a text copied from a kept picture equals one drawn afresh. The fixture opens a painter
 * on a white 40 x 40 image and begins the canvas on it with a black pen and a red brush. A test
 * then draws, calls finish(), and reads colours back through at(). The colour conversions are
 * checked without any drawing. The last test works in a real window instead, where two widgets
 * paint the same texts side by side and the two halves of the shown picture are compared.
 */
#include "widgets/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <utility>
#include <vector>

#include "tests/widgets/screen_compare.h"
#include "tests/widgets/test_app.h"
#include "widgets/colors.h"

namespace {

constexpr QRgb white = 0xFFFFFFFF;

class CanvasGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets_test_app();
    img = QImage(40, 40, QImage::Format_RGB32);
    img.fill(white);
    painter = std::make_unique<QPainter>(&img);
    canvas.begin(painter.get());
    canvas.setPenColor(clBlack);
    canvas.setBrushColor(clRed);
  }
  // The canvas draws through the painter, so it ends first; both are done before a pixel is read.
  void finish() {
    canvas.end();
    painter->end();
  }
  // Sets the top byte, which an RGB32 image does not use, so that the result compares equal to
  // qRgb() values and to white.
  QRgb at(int x, int y) const { return img.pixel(x, y) | 0xFF000000; }

  // Members are built in declaration order and before SetUp() runs, so the call in SetUp() alone
  // would come too late for the canvas.
  struct app_first {
    app_first() { widgets_test_app(); }
  } app_;  // before the canvas makes its font
  // Declared before the painter and so destroyed after it: a QPainter must not outlive the image
  // it paints on.
  QImage img;
  std::unique_ptr<QPainter> painter;
  TCanvas canvas;
};

TEST_F(CanvasGeometry, FillRectLeavesOutRightAndBottom) {
  // Fills columns 2 to 5 and rows 3 to 4; the checks take the first and last pixel inside and the
  // neighbours just outside.
  canvas.fillRect(2, 3, 6, 5);
  finish();
  EXPECT_EQ(at(2, 3), qRgb(255, 0, 0));
  EXPECT_EQ(at(5, 4), qRgb(255, 0, 0));
  EXPECT_EQ(at(6, 4), white);
  EXPECT_EQ(at(5, 5), white);
  EXPECT_EQ(at(1, 3), white);
}

TEST_F(CanvasGeometry, OnePixelRectangleOutlineRunsInsideTheEdges) {
  // The outline lies on columns 1 and 4 and rows 1 and 3, which leaves columns 2 and 3 of row 2 to
  // the brush.
  canvas.rectangle(1, 1, 5, 4);
  finish();
  for (int x = 1; x <= 4; ++x) {
    EXPECT_EQ(at(x, 1), qRgb(0, 0, 0)) << x;
    EXPECT_EQ(at(x, 3), qRgb(0, 0, 0)) << x;
  }
  EXPECT_EQ(at(1, 2), qRgb(0, 0, 0));
  EXPECT_EQ(at(4, 2), qRgb(0, 0, 0));
  EXPECT_EQ(at(2, 2), qRgb(255, 0, 0));  // inside: the brush
  EXPECT_EQ(at(5, 2), white);
  EXPECT_EQ(at(2, 4), white);
}

TEST_F(CanvasGeometry, WidePenFrameInsetByHalfItsWidthFillsTheCell) {
  // A cell [10, 30) x [10, 25) framed as the map grids frame their live cell.
  canvas.setBrushStyle(TBrushStyle::bsClear);
  canvas.setPenColor(clLime);
  canvas.setPenWidth(5);
  // The outline runs along columns 12 and 27 and rows 12 and 22. A pen of 5 reaches two pixels to
  // either side, so the bands are columns 10 to 14 and 25 to 29, and rows 10 to 14 and 20 to 24:
  // flush with the cell and never past it.
  canvas.rectangle(10 + 2, 10 + 2, 30 - 2, 25 - 2);
  finish();
  const QRgb lime = qRgb(0, 255, 0);
  EXPECT_EQ(at(10, 17), lime);
  EXPECT_EQ(at(14, 17), lime);
  EXPECT_EQ(at(15, 17), white);
  EXPECT_EQ(at(29, 17), lime);
  EXPECT_EQ(at(25, 17), lime);
  EXPECT_EQ(at(24, 17), white);
  EXPECT_EQ(at(9, 17), white);
  EXPECT_EQ(at(30, 17), white);
  EXPECT_EQ(at(20, 10), lime);
  EXPECT_EQ(at(20, 24), lime);
  EXPECT_EQ(at(20, 25), white);
}

TEST_F(CanvasGeometry, LinesLeaveOutTheirEndPixel) {
  canvas.moveTo(0, 0);
  canvas.lineTo(5, 0);
  canvas.moveTo(0, 2);
  // Paints (0, 2), (1, 3) and (2, 4), and stops short of (3, 5).
  canvas.lineTo(3, 5);
  const QPoint poly[3] = {{10, 10}, {14, 10}, {14, 14}};
  canvas.polyline(poly, 3);
  finish();
  const QRgb black = qRgb(0, 0, 0);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(at(x, 0), black) << x;
  EXPECT_EQ(at(5, 0), white);
  EXPECT_EQ(at(1, 3), black);
  EXPECT_EQ(at(2, 4), black);
  EXPECT_EQ(at(3, 5), white);
  EXPECT_EQ(at(14, 10), black);  // the corner belongs to the next segment
  EXPECT_EQ(at(14, 13), black);
  EXPECT_EQ(at(14, 14), white);
  EXPECT_EQ(canvas.penPos(), QPoint(14, 14));
}

TEST_F(CanvasGeometry, ThinAndIgnoredPenWidths) {
  canvas.setPenWidth(3);
  canvas.setPenWidth(-1);  // ignored: stays 3
  EXPECT_EQ(canvas.penWidth(), 3);
  canvas.setPenWidth(0);
  EXPECT_EQ(canvas.penWidth(), 0);
  canvas.moveTo(0, 5);
  canvas.lineTo(10, 5);
  finish();
  EXPECT_EQ(at(4, 5), qRgb(0, 0, 0));  // width 0 draws one pixel
  EXPECT_EQ(at(4, 4), white);
  EXPECT_EQ(at(4, 6), white);
}

TEST_F(CanvasGeometry, DottedPenThreeOnThreeOffGapsInTheBrush) {
  canvas.setPenStyle(TPenStyle::psDot);
  canvas.setBrushColor(clGreen);
  canvas.moveTo(0, 0);
  // Reaches column 12; the first twelve columns hold two whole periods of three on and three off.
  canvas.lineTo(13, 0);
  // Without a brush the gaps keep the white ground.
  canvas.setBrushStyle(TBrushStyle::bsClear);
  canvas.moveTo(0, 2);
  canvas.lineTo(13, 2);
  finish();
  const QRgb black = qRgb(0, 0, 0), green = qRgb(0, 128, 0);
  const QRgb pattern[12] = {black, black, black, green, green, green, black, black, black, green, green, green};
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(at(x, 0), pattern[x]) << x;
    EXPECT_EQ(at(x, 2), pattern[x] == black ? black : white) << x;
  }
}

TEST_F(CanvasGeometry, TextFromItsTopLeftCorner) {
  QFont f("DejaVu Sans");
  f.setPixelSize(16);
  canvas.setFont(f);
  canvas.setFontColor(clBlue);
  canvas.setBrushStyle(TBrushStyle::bsClear);
  canvas.textOut(10, 12, QString("H"));
  const int w = canvas.textWidth(QString("H"));
  const int h = canvas.textHeight(QString("H"));
  // Text moves the pen right by its width and leaves its height alone.
  EXPECT_EQ(canvas.penPos(), QPoint(10 + w, 12));
  finish();
  // Start values outside the image: if nothing were drawn, top would stay 99 and fail its upper
  // bound.
  int top = 99, left = 99, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (at(x, y) != white) {
        top = std::min(top, y);
        left = std::min(left, x);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(top, 12);
  EXPECT_LT(top, 12 + h / 2);
  EXPECT_GE(left, 10);
  EXPECT_LT(bottom, 12 + h);
}

// A value wider than its box shows as the mark, never as a piece of itself
// that reads as another value ("12000000" of "120000000").
TEST_F(CanvasGeometry, AValueTooWideForItsBoxShowsTheMark) {
  QFont f("DejaVu Sans");
  f.setPixelSize(12);
  canvas.setFont(f);
  const QString value = "120000000";
  // Widths are measured, not written down, so the cases sit exactly on the limits whatever the
  // font's metrics are.
  const int whole = canvas.textWidth(value), two = canvas.textWidth(QString("##"));
  const struct {
    int width;
    const char* shown;
  } cases[] = {{whole + 5, "120000000"}, {whole, "120000000"}, {whole - 1, "###"}, {two, "##"}, {two - 1, "#"}, {0, "#"}};
  // A box of exactly the text's width still shows it, and one pixel less gives three signs.
  // Narrower boxes drop signs, but one remains even at width 0, so a value never vanishes
  // unnoticed.
  for (const auto& c : cases)
    EXPECT_EQ(canvas.fittingText(value, c.width).toStdString(), c.shown) << c.width;
  finish();
}

TEST_F(CanvasGeometry, PolylineOfAnyPointsAndTextsOfAnyString) {
  // Offers nothing but x() and y() as functions, so polyline has to accept any point type with
  // these two.
  struct pt {
    int px, py;
    int x() const { return px; }
    int y() const { return py; }
  };
  canvas.polyline(std::vector<pt>{{0, 30}, {6, 30}});
  EXPECT_EQ(canvas.textWidth("abc"), canvas.textWidth(QString("abc")));
  EXPECT_EQ(canvas.textWidth(std::string("abc")), canvas.textWidth(QString("abc")));
  finish();
  EXPECT_EQ(at(5, 30), qRgb(0, 0, 0));
  EXPECT_EQ(at(6, 30), white);
}

TEST_F(CanvasGeometry, SolidBrushTextHasItsBackground) {
  canvas.setBrushColor(clYellow);
  canvas.textOut(5, 5, QString("x"));
  finish();
  // The corner of the text's box, which the low letter x leaves free, so the background shows
  // there.
  EXPECT_EQ(at(5, 5), qRgb(255, 255, 0));
}

TEST_F(CanvasGeometry, EllipseStaysInsideItsBox) {
  canvas.ellipse(0, 0, 11, 11);
  finish();
  // Guards against an ellipse drawn too small: it must touch row 0 somewhere, while row and column
  // 11 stay white.
  bool on_top_row = false;
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(at(11, i), white);
    EXPECT_EQ(at(i, 11), white);
    on_top_row = on_top_row || at(i, 0) != white;
  }
  EXPECT_TRUE(on_top_row);
  EXPECT_EQ(at(5, 5), qRgb(255, 0, 0));
}

TEST(Colors, ClassLibraryValuesConvertInOnePlace) {
  widgets_test_app();
  EXPECT_EQ(to_qcolor(0x0000FF), QColor(255, 0, 0));
  // The lowest byte is red and the highest blue, so 0xCDC5BE has red 0xBE, green 0xC5 and blue
  // 0xCD.
  EXPECT_EQ(to_qcolor(0xCDC5BE), QColor(0xBE, 0xC5, 0xCD));
  EXPECT_EQ(to_tcolor(QColor(0xBE, 0xC5, 0xCD)), 0xCDC5BEu);
  EXPECT_EQ(rgb_color(0, 0, 255), 0xFF0000u);
  // System colours are looked up in the application's palette, not read as colour bytes.
  EXPECT_EQ(to_qcolor(clWindowText), QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
  EXPECT_EQ(to_qcolor(clActiveCaption), QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace

namespace {

// Here font and brush are the colours of the text and its background; pixels is the font's pixel
// size.
struct text_case_t {
  int x, y;
  QString text;
  tcolor font, brush;
  int pixels;
  bool italic;
};

// Draws the texts through a canvas on itself, on a ground of stripes:
// `kept` through textOut, which copies the texts it has drawn before, else
// through a drawer of its own, which always draws.
class texts_widget_t : public QWidget {
 public:
  texts_widget_t(std::vector<text_case_t> cases, bool kept) : cases_(std::move(cases)), kept_(kept) {}
  // Counts finished paints, since update() only schedules one and the test has to wait for it.
  int rounds = 0;
  // Where the pen stood after each text of the last paint.
  std::vector<QPoint> pen_after;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Stripes that change colour down the widget would reveal a copy that brings along or wipes
    // out ground outside its text.
    for (int y = 0; y < height(); y += 3) p.fillRect(0, y, width(), 1, QColor(40 + y % 200, 90, 160));
    canvas_.begin(&p);
    pen_after.clear();
    for (const text_case_t& c : cases_) {
      QFont f = font();
      f.setPixelSize(c.pixels);
      f.setItalic(c.italic);
      canvas_.setFont(f);
      canvas_.setFontColor(c.font);
      canvas_.setBrushColor(c.brush);
      if (kept_) {
        canvas_.textOut(c.x, c.y, c.text);
      } else {
        canvas_.textOut(c.x, c.y, c.text, [](QPainter& q, QPoint at, const QString& t, const QFont&) { q.drawText(at, t); });
      }
      pen_after.push_back(canvas_.penPos());
    }
    canvas_.end();
    ++rounds;
  }

 private:
  std::vector<text_case_t> cases_;
  bool kept_;
  // A member, not a local of paintEvent, so that what the canvas keeps lasts from one paint to the
  // next.
  TCanvas canvas_;
};

}  // namespace

// A grid draws the same figures again at every live reading: copied from the
// pictures the canvas keeps, they leave the pixels drawing them leaves, in
// the window itself, wherever they stand and whatever lies around them.
TEST(CanvasTexts, TextsCopiedFromKeptPicturesLeaveThePixelsOfTheTextsDrawn) {
  widgets_test_app();
  // The same text comes twice with equal font and colours at different places, so one picture can
  // serve both. The maroon "12.5" must not get the black one's picture, and the empty text must
  // leave the pen where drawing it would.
  const std::vector<text_case_t> cases{
      {3, 2, "12.5", clBlack, clWhite, 12, false},      {40, 2, "12.5", clBlack, clWhite, 12, false},
      {80, 5, "12.5", clMaroon, clSilver, 12, false},   {3, 30, "-0.75", clWhite, clNavy, 15, false},
      {60, 31, "-0.75", clWhite, clNavy, 15, false},    {3, 60, "fjord", clBlack, clAqua, 19, true},
      {90, 58, "fjord", clBlack, clAqua, 19, true},     {120, 2, QString::fromUtf8("\u0e20\u0e32\u0e29\u0e32"), clBlack, clWhite, 13, false},
      {150, 70, "", clBlack, clWhite, 12, false},
  };
  QWidget window;
  window.resize(420, 100);
  auto* kept = new texts_widget_t(cases, true);
  auto* drawn = new texts_widget_t(cases, false);
  kept->setParent(&window);
  drawn->setParent(&window);
  // Both widgets have the same size and so the same stripes; only their left edges differ, 0 and
  // 210.
  kept->setGeometry(0, 0, 200, 100);
  drawn->setGeometry(210, 0, 200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
  // Drawn, then copied on the repaints.
  for (int round = 0; round < 3; ++round) {
    // Showing the window may already have painted, so the wait is for a count above this one, not
    // for a fixed number.
    const int before = kept->rounds;
    kept->update();
    drawn->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept->rounds > before && drawn->rounds > before; }, 60000));
    QCoreApplication::sendPostedEvents();
    const QImage shown = shown_by(window).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.copy(0, 0, 200, 100), shown.copy(210, 0, 200, 100)) << "round " << round;
    EXPECT_EQ(kept->pen_after, drawn->pen_after) << "round " << round;
  }
}
