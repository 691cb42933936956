// The live cell's frame: as wide as asked where the cell leaves room round
// its text, narrowed on a side the text comes near, left out where the text
// reaches the edge; the text's pixels are never touched.
#include "widgets/cell_mark.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "tests/widgets/test_app.h"

namespace {

constexpr QRgb white = 0xFFFFFFFF;

// The frame drawn round `ink` in a 40 x 20 cell: how many pixels of the
// mark's colour each side's band holds, counted inward from the middle of
// that side.
struct bands_t {
  int left, right, top, bottom;
  bool ink_touched;
};

bands_t frame_round(const QRect& ink, int width) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(white);
  {
    QPainter p(&img);
    TCanvas c;
    c.begin(&p);
    c.setBrushColor(clYellow);
    draw_cell_mark(c, TRect{0, 0, 40, 20}, ink, width, clLime);
    c.end();
  }
  const QRgb lime = to_qcolor(clLime).rgb();
  const auto run = [&](int x, int y, int dx, int dy) {
    int n = 0;
    while (x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixel(x, y) == lime) {
      ++n;
      x += dx;
      y += dy;
    }
    return n;
  };
  bool touched = false;
  if (ink.isValid())
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      for (int x = ink.left(); x <= ink.right(); ++x) touched = touched || img.pixel(x, y) != white;
  return {run(0, 10, 1, 0), run(39, 10, -1, 0), run(20, 0, 0, 1), run(20, 19, 0, -1), touched};
}

TEST(CellMark, BandsKeepClearOfTheText) {
  widgets_test_app();
  struct case_t {
    QRect ink;
    int width;
    bands_t want;
  };
  const case_t cases[] = {
      {QRect(), 5, {5, 5, 5, 5, false}},                                  // no text: the whole frame
      {QRect(QPoint(10, 6), QPoint(29, 13)), 5, {5, 5, 5, 5, false}},    // room all round
      {QRect(QPoint(3, 6), QPoint(36, 13)), 5, {2, 2, 5, 5, false}},     // narrow sides
      {QRect(QPoint(0, 4), QPoint(39, 15)), 5, {0, 0, 3, 3, false}},     // the text fills the width
      {QRect(QPoint(1, 1), QPoint(38, 18)), 3, {0, 0, 0, 0, false}},     // and the height: nothing
      {QRect(QPoint(10, 6), QPoint(29, 13)), 1, {1, 1, 1, 1, false}},    // a thin frame stays thin
  };
  for (const case_t& c : cases) {
    const bands_t got = frame_round(c.ink, c.width);
    SCOPED_TRACE(std::to_string(c.ink.left()) + "," + std::to_string(c.ink.top()) + " width " +
                 std::to_string(c.width));
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.bottom, c.want.bottom);
    EXPECT_FALSE(got.ink_touched);
  }
}

// The ink box holds every pixel the text changes.
TEST(CellMark, TextInkHoldsEveryPixelOfTheText) {
  widgets_test_app();
  for (const int px : {11, 14, 17, 23}) {
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(white);
    QRect ink;
    {
      QPainter p(&img);
      TCanvas c;
      c.begin(&p);
      c.setFontPixelSize(px);
      c.setBrushStyle(TBrushStyle::bsClear);
      c.setFontColor(clBlack);
      c.textOut(7, 9, QStringLiteral("+1.19 -0.09"));
      ink = text_ink(c, 7, 9, QStringLiteral("+1.19 -0.09"));
      c.end();
    }
    int outside = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != white) ++(ink.contains(x, y) ? inside : outside);
    EXPECT_EQ(outside, 0) << px;
    EXPECT_GT(inside, 20) << px;
  }
  TCanvas c;
  EXPECT_FALSE(text_ink(c, 0, 0, QString()).isValid());
}

}  // namespace
